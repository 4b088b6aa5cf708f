#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// Waiting for a program the user works in while this program's windows paint but take no input.

// While it lives, every shown window that was enabled is disabled, so that the event loop can run
// (windows paint, timers tick) without anything being typed or clicked; at its end those windows
// that still exist are enabled again. Windows shown meanwhile (a progress window) stay usable.
class WindowsLocked
{
public:
    WindowsLocked();
    ~WindowsLocked();
    WindowsLocked(const WindowsLocked &) = delete;
    WindowsLocked &operator=(const WindowsLocked &) = delete;

private:
    QList<QPointer<QWidget>> m_locked;
};

constexpr int SwHide = 0;
constexpr int SwShowNormal = 1;

// Starts a program the user works in (a path, or a name looked up in PATH) apart from this program,
// with arguments, and waits until it ends (0), timeoutSeconds pass (-1; the program keeps
// running), or this program's close or quit ends the wait (ProgramWaitEnded; the program keeps
// running, and nothing is to be said of it). timeoutSeconds <= 0 waits for ever. The wait runs the event
// loop, so the program's windows keep painting and its timers run, while every window is disabled: nothing is
// typed or clicked into the program until the outside program has ended. When this program quits or is killed
// meanwhile, the outside program runs on: it is the user's. Throws std::runtime_error when the program cannot
// be started.
constexpr int ProgramWaitEnded = -2;
int ShellAndWait(const QString &program, const QStringList &arguments, int windowStyle, int timeoutSeconds);
// The program's close: every ShellAndWait() under way stops waiting at once and returns
// ProgramWaitEnded, as when the program quits, so that its caller goes on while the data is still
// open. The outside programs run on, the user's.
void EndEveryProgramWait();
