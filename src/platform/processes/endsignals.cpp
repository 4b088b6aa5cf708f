#include "endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int Signals[] = {SIGTERM, SIGHUP};
// How many of one signal may wait for the window's thread; the next has its default effect.
constexpr int MostWaiting = 2;

int wakeFds[2] = {-1, -1};
// Those not yet taken by the window's thread, by signal.
std::atomic<int> waiting[std::size(Signals)];

int slotOf(int signal)
{
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        if (Signals[i] == signal)
            return int(i);
    }
    return -1;
}

struct Receiver
{
    QSocketNotifier *notifier = nullptr;
    EndSignals::Handler handler;
};

Receiver &receiver()
{
    static Receiver r;
    return r;
}

void setDefault(int signal)
{
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
}

// Only what is safe in a signal handler: an atomic count, a write, sigaction and raise.
void noted(int signal)
{
    const int saved = errno;
    const int slot = slotOf(signal);
    if (slot < 0 || waiting[slot].fetch_add(1) >= MostWaiting) {
        setDefault(signal);
        ::raise(signal);
        errno = saved;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
    errno = saved;
}

void readSignals()
{
    // One at a time: the next is taken from the event loop again, also from the loop of a
    // question the one before opened, and so reaches the program as the question stands.
    Receiver &r = receiver();
    unsigned char byte = 0;
    if (::read(wakeFds[1], &byte, 1) != 1)
        return;
    const int slot = slotOf(byte);
    if (slot < 0)
        return;
    --waiting[slot];
    if (r.handler)
        r.handler(byte);
}
} // namespace

namespace EndSignals {

void install(Handler handler)
{
    Receiver &r = receiver();
    r.handler = std::move(handler);
    if (r.notifier)
        return;
    if (wakeFds[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) {
        wakeFds[0] = wakeFds[1] = -1;
        return; // the signals keep their default effect
    }
    r.notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(r.notifier, &QSocketNotifier::activated, r.notifier, [] { readSignals(); });
    for (std::atomic<int> &w : waiting)
        w = 0;
    struct sigaction follow = {};
    follow.sa_handler = noted;
    sigemptyset(&follow.sa_mask);
    for (const int s : Signals)
        sigaddset(&follow.sa_mask, s); // one handler at a time: the count stays whole
    follow.sa_flags = SA_RESTART;
    for (const int s : Signals)
        ::sigaction(s, &follow, nullptr);
}

void uninstall()
{
    for (const int s : Signals)
        setDefault(s);
    Receiver &r = receiver();
    delete r.notifier;
    r.notifier = nullptr;
    r.handler = nullptr;
}

} // namespace EndSignals
