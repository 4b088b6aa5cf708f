#include "authoringhooks.h"

AuthoringHooks &authoringHooks()
{
    static AuthoringHooks hooks;
    return hooks;
}
