#pragma once

#include "support/smalldisk.h"
#include "support/testpaths.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// The tests' FUSE file system (tests/platform/files/fusestandin.cpp) serving a backing folder at a
// mount point, in a mount namespace of the test process's own (enter() from initMain()).
namespace FuseMount {

inline QString &refusalText()
{
    static QString text = QStringLiteral("the test did not ask for a mount namespace");
    return text;
}

// Why this process cannot mount file systems of its own; empty when it can.
inline QString refusal()
{
    return refusalText();
}

// Whether files here can show another user as their owner: only where every user number is
// valid, outside a user namespace of one user.
inline bool &othersShown()
{
    static bool shown = false;
    return shown;
}

// The administrator mounts in a mount namespace of its own, where every user number is valid;
// anyone else in a user namespace of one user too (SmallDisk). Before anything else runs.
inline void enter()
{
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
        refusalText().clear();
        othersShown() = true;
        return;
    }
    SmallDisk::enter();
    refusalText() = SmallDisk::refusal();
}

class StandIn
{
public:
    StandIn(const QString &backing, const QString &at, const QStringList &options)
        : m_backing(backing), m_at(at), m_options(options)
    {
        mount();
    }
    ~StandIn()
    {
        answer();
        unmount();
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

    bool isMounted() const { return m_mounted; }
    // Taken away and served anew, as a disk plugged back in: its files are numbered anew.
    bool remount()
    {
        unmount();
        mount();
        return m_mounted;
    }
    // Stops answering, as a share whose server went away (true once it does); answer() serves
    // again, from the requests that waited meanwhile.
    bool hang()
    {
        signal(SIGUSR1);
        return m_server.waitForReadyRead(20000) && m_server.readAll().contains("hung");
    }
    void answer() { signal(SIGUSR2); }

private:
    void signal(int number)
    {
        if (m_mounted && m_server.processId() > 0)
            ::kill(pid_t(m_server.processId()), number);
    }
    void mount()
    {
        m_server.start(TestPaths::build() + QStringLiteral("/tests/fusestandin"),
                       m_options + QStringList{m_backing, m_at});
        m_mounted = m_server.waitForReadyRead(20000) && m_server.readAll().startsWith("ready");
        if (!m_mounted)
            qWarning("%s", m_server.readAllStandardError().constData());
    }
    void unmount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_at).constData(), 0) != 0)
            ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
        m_mounted = false;
        if (!m_server.waitForFinished(20000))
            m_server.kill();
        m_server.waitForFinished();
    }

    QString m_backing;
    QString m_at;
    QStringList m_options;
    QProcess m_server;
    bool m_mounted = false;
};

} // namespace FuseMount
