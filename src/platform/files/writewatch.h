#pragma once

#include <QString>

// Catches the first write that failed while it is kept, from whatever depth of a long operation
// and from any thread (pictures are saved by helper threads), so that the window that started the
// operation can say which file failed and why. Watches nest: a failure goes to the innermost one.
class WriteWatch
{
public:
    WriteWatch();
    ~WriteWatch();
    WriteWatch(const WriteWatch &) = delete;
    WriteWatch &operator=(const WriteWatch &) = delete;

    bool failed() const;
    // The file that could not be written, and the system's error number.
    QString path() const;
    int error() const;

    // Called where a write fails: kept by the innermost watch unless it holds a failure already.
    static void report(const QString &path, int error);
    // Hands this watch's failure, under the given path, to the watch around it (once).
    void passOn(const QString &path);

private:
    void keep(const QString &path, int error);

    WriteWatch *m_outer = nullptr;
    QString m_path;
    int m_error = 0;
    bool m_passed = false;
};
