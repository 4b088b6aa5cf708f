#include "studyhooks.h"

StudyHooks &studyHooks()
{
    static StudyHooks hooks;
    return hooks;
}
