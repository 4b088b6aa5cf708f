#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Restarting the program: a new copy is started with the command line and waits until this copy
// has ended, so it never meets the running copy's lock.

// Whether the language needs a locale tool to be shown: never, the program is Unicode.
bool NeedsAppLocale(const QString &language);

// Starts a new copy with this copy's command line and ends this one: at once with endNow, else
// by closing the main window (its shutdown runs). Does nothing in a development run. When the
// new copy cannot be started, this copy keeps running.
void RestartProgram(const QString &language, bool endNow);

namespace Restart {

// The option that tells a new copy which copy to wait for: "--after <process id>".
inline constexpr const char *AfterOption = "--after";
// How long a new copy waits at most for the old one to end.
inline constexpr int WaitLimitMs = 20000;

// The new copy's arguments: the current ones without "/App" and without an earlier wait
// option, behind a wait option naming pid.
QStringList argumentsFor(const QStringList &current, qint64 pid);

// Start-up of a restarted copy: when the arguments begin with the wait option, waits until that
// process has ended (or timeoutMs passed) and returns the arguments without the option. Other
// arguments come back unchanged at once.
QStringList awaitPreviousCopy(const QStringList &arguments, int timeoutMs = WaitLimitMs);

// Starts the program's file with arguments, to follow this copy; false when it could not start.
bool startNewCopy(const QStringList &arguments);

// Replaces how the new copy is started (tests); an empty function restores the real start.
using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
void setLauncher(Launcher launcher);

// Ends this copy: at once with endNow, else through the main window's shutdown (at once when
// there is none).
void endThisCopy(bool endNow);

// Replaces how this copy is ended (tests); an empty function restores the real end.
using Ender = std::function<void(bool endNow)>;
void setEnder(Ender ender);

} // namespace Restart
