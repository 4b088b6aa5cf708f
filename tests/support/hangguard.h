#pragma once

// How long a test waits for what must come before it takes the wait for a hang: far longer than
// anything takes on a loaded machine in the sanitizer build, and short enough that a few such
// waits in a row still fail within the suite's limit for one test (300 s), saying what did not
// come. A test waits for a condition (QTRY_*, qWaitFor) up to this, never for a fixed time before
// it checks what must have come.
constexpr int HangGuardMs = 60000;
