#pragma once

#include <QString>
#include <QStringList>

// A program the user works in (a browser through the desktop's opener, the picture editor),
// started apart from this program the way the desktop starts one: not its child (a double fork),
// in a session of its own, its standard input and output on /dev/null, none of this program's
// files open, in the home folder, and without what in this program's environment would bind it to
// this program (its own settings, the desktop's start-up token of this program's window). Nothing
// here ever ends it: it lives on when this program closes or is killed, and what the user did in
// it is the user's. This program may only watch for its end.
class ApartProcess
{
public:
    ApartProcess() = default;
    ~ApartProcess(); // stops watching; the program runs on
    ApartProcess(const ApartProcess &) = delete;
    ApartProcess &operator=(const ApartProcess &) = delete;

    // Starts program (a path) with its arguments (each one argument, never through a shell).
    // False when it could not be run.
    bool start(const QString &program, const QStringList &arguments);
    // Its process id once started; 0 otherwise.
    qint64 processId() const { return m_pid; }
    // True once the started program has ended (not this program's child: how it ended is not
    // known), and when none was started.
    bool hasEnded();

private:
    qint64 m_pid = 0;
    int m_pidFd = -1; // the program's process, which no other can take while it is held
};
