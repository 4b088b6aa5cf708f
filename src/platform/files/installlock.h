#pragma once

#include <QString>

#include <sys/types.h>

// The lock of a folder that exports install into and that starts and exports settle killed
// exports in: a file in the folder itself (Name), so that copies of the program with data folders
// of their own (two users, two installs) that export onto one stick or share keep apart. It is
// held (flock) for as long as the holder moves or judges files there, and its file goes when it
// is let go; a holder killed lets go with the process, and its file is taken over by the next.
// Held once per thread: a holder that reaches the same folder again (a folder inside that leads
// back) holds it already.
class InstallLock
{
public:
    static constexpr const char *Name = ".exporting-lock";
    // How long an export waits for another copy's install or settling in the folder.
    static constexpr int WaitMs = 15000;

    enum class Wait { No, Bounded };

    // While one stands on a thread, the bounded waits of the locks the thread takes share one
    // deadline (WaitMs from when it was made), and a folder found held by another process after
    // a wait is not waited for again, only tried: one export waits WaitMs at most in all, however
    // many folders it locks. Where one stands already, another made on the thread adds nothing.
    class SharedWait
    {
    public:
        SharedWait();
        ~SharedWait();
        SharedWait(const SharedWait &) = delete;
        SharedWait &operator=(const SharedWait &) = delete;
    };

    InstallLock() = default;
    InstallLock(const QString &folder, Wait wait);
    ~InstallLock();
    InstallLock(const InstallLock &) = delete;
    InstallLock &operator=(const InstallLock &) = delete;

    // False where another process holds the folder (or it cannot be locked): the caller leaves
    // the folder alone.
    bool isHeld() const { return m_held; }
    // Why it is not held: EBUSY where another process holds it, else the system's error number.
    int error() const { return m_error; }

private:
    void letGo();

    int m_fd = -1; // while it is being taken
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_held = false;
    int m_error = 0;
};
