#pragma once

// Connects the shell to the parts built on top of it (views, imports, speech, ...).
void wireProgram();

// SIGTERM and SIGHUP end the program as its close box does, every question asked (a shutdown
// sends both together: one request). The same signal again while that close still waits for an
// answer (its sender insists) ends it without asking more, the data shut down.
void followEndSignals();
