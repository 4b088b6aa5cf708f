#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// Starting outside programs, waiting for them and ending them. Programs always get an argument
// list, never a shell string, and are ended by their process id, never by name. The programs
// started here are the user's (a browser through the desktop's opener, the picture editor): they
// are started apart (ApartProcess) and never ended by this program. This program's own helpers
// run under ContainedProcess and end with it.

// Starts a program that runs on its own, detached: it outlives this program. Only for the
// program's own new copy, which takes this one's place. Returns its process id, or 0 when it
// could not start.
qint64 StartProgram(const QString &program, const QStringList &arguments,
                    const QString &workingFolder = QString());

// Ends the process with this id, when it is still one of ours or runs the program named by
// expectedExe (a file name compared without case; empty accepts any).
bool EndProcess(qint64 pid, const QString &expectedExe = QString());

// True when a running process has exeName as its program file's name (case ignored).
bool IsProcessRunning(const QString &exeName);

// True when the process with this id is alive.
bool IsProcessAlive(qint64 pid);

// The file name of the program that process pid runs; empty when unknown.
QString ProcessExeName(qint64 pid);

// The file of a program to start: a path as it is, a name (quotes around it taken off) looked up
// in PATH; empty when none can run.
QString ProgramFile(const QString &program);

// Opens a file or an address with the program the desktop associates with it, the way the desktop
// does: through its opener (xdg-open), started apart from this program and never ended by it, so
// the browser it reaches lives on when this program closes or is killed. False when the desktop
// has no opener, or it could not be started.
bool ShellOpen(const QString &target);
// Replaces the opener (tests): it gets the address or the file's URL. An empty function restores
// the desktop's.
void SetShellOpener(std::function<void(const QUrl &)> opener);

// The full path of the running program's file.
QString GetExePath();

// True in a run from the build tree under a debugger session of the developer (set by the
// environment variable QUENDAL_DEVELOPMENT_RUN=1); such a run never restarts itself.
bool IsDevelopmentRun();

// Numbers are written and read with "." as the decimal separator whatever the user's locale.
void SetDecimalPoint();
