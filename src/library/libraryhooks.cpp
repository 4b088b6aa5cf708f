#include "libraryhooks.h"

LibraryHooks &libraryHooks()
{
    static LibraryHooks hooks;
    return hooks;
}
