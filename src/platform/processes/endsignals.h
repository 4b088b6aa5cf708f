#pragma once

#include <functional>

// The signals by which the desktop or a user asks the program to end: SIGTERM (a shutdown or
// logout without a session manager, kill) and SIGHUP (the terminal it was started from closed).
// Their default would end the process where it stands, with what the user typed and the data's
// log lost. Here a signal is only noted (its handler writes a byte to a socket) and handed to the
// window's thread, from whose event loop the program ends as its close box ends it.
//
// A process whose window's thread cannot take them (stuck) is still not kept from ending: while
// two of one signal wait for it, the third has its default effect.
namespace EndSignals {

// A signal taken, by its number.
using Handler = std::function<void(int signal)>;

// Installs the handlers and hands each signal to handler on the calling thread's event loop,
// which must run. Once per process; a second call only replaces the handler.
void install(Handler handler);

// The signals have their default effect again (a test's end).
void uninstall();

} // namespace EndSignals
