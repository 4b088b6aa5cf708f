#include "grouphooks.h"

GroupHooks &groupHooks()
{
    static GroupHooks hooks;
    return hooks;
}
