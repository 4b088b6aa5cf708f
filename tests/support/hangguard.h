#pragma once

#include <QtTest/qtestcase.h>

// How long a test waits for what must come before it takes the wait for a hang: far longer than
// anything takes on a loaded machine in the sanitizer build, and short enough that a few such
// waits in a row still fail within the suite's limit for one test (300 s), saying what did not
// come. A test waits for a condition (QTRY_*, qWaitFor) up to this, never for a fixed time before
// it checks what must have come.
constexpr int HangGuardMs = 60000;

// The toolkit's own waits give up after five seconds, which a loaded machine can take for a
// window to come up or a timer to fire: they wait up to the hang guard instead.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, HangGuardMs)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, HangGuardMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, HangGuardMs)
