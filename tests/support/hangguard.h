#pragma once

// How long a test waits for what must come before it takes the wait for a hang: far longer than
// anything takes on a loaded machine in the sanitizer build, and within the suite's limit for one
// test. A test waits for a condition (QTRY_*, qWaitFor) up to this, never for a fixed time before
// it checks what must have come.
constexpr int HangGuardMs = 120000;
