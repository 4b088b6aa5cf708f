#include "selectionreader.h"

#include "platform/processes/asidework.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

// Xlib's macros (None, Bool, Status, KeyPress, ...) clash with Qt's names: included last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Result = SelectionReader::Result;

// How soon the worker sees that it is to stop.
constexpr int SliceMs = 50;
// How long the window's thread waits for a read without letting events run: the time a program
// that is not stuck takes to hand over its data, and far less than a hold the user notices.
constexpr auto QuietWait = std::chrono::milliseconds(100);
constexpr long MaxTargets = SelectionReader::MaxTargets;

// Xlib reports errors through the process-wide handler, swapped in while a read runs: a window the
// owner lost on the way, or a key another program grabbed first, is no reason to end the program.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// One read on the worker, through a connection, a window and a property of its own. While it
// lives, Esc pressed in one of the program's windows comes to it rather than to the window.
class Transfer
{
public:
    Transfer(const QList<unsigned long> &windows, QDeadlineTimer deadline, const std::atomic<bool> &stop)
        : m_deadline(deadline), m_stop(stop)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        Display *d = m_display;
        m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, m_window, PropertyChangeMask);
        m_property = XInternAtom(d, "QUENDAL_PASTE", False);
        m_incremental = XInternAtom(d, "INCR", False);
        m_escape = XKeysymToKeycode(d, XK_Escape);
        if (m_escape) {
            for (const unsigned long w : windows)
                XGrabKey(d, m_escape, AnyModifier, Window(w), False, GrabModeAsync, GrabModeAsync);
        }
        XFlush(d);
    }

    ~Transfer()
    {
        if (!m_display)
            return;
        // An owner still sending pieces meets a window that is gone and stops; the grab goes with
        // the connection.
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }

    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    bool connected() const { return m_display != nullptr; }

    Result targets(const QByteArray &selection)
    {
        Result r;
        Atom type = 0;
        int format = 0;
        if (!ask(selection, "TARGETS", &r))
            return r;
        r.outcome = SelectionReader::Refused;
        if (m_refused)
            return r;
        unsigned long items = 0, after = 0;
        unsigned char *value = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_property, 0, MaxTargets, True, AnyPropertyType, &type,
                               &format, &items, &after, &value) == Success &&
            value && format == 32 && type != m_incremental) {
            r.outcome = SelectionReader::Read;
            // The rest of a longer list is counted, not read: 4 bytes a target.
            r.size = qint64(items) + qint64(after / 4);
            // An atom that names nothing leaves its place empty; the others are named all the same.
            std::vector<char *> names(items, nullptr);
            if (items > 0)
                XGetAtomNames(m_display, reinterpret_cast<Atom *>(value), int(items), names.data());
            for (char *name : names) {
                if (!name)
                    continue;
                r.targets << QByteArray(name);
                XFree(name);
            }
        }
        if (value)
            XFree(value);
        return r;
    }

    Result read(const QByteArray &selection, const QList<QByteArray> &targets, qint64 maxBytes,
                const SelectionReader::Give &give)
    {
        Result r;
        r.outcome = targets.isEmpty() ? SelectionReader::Missing : SelectionReader::Refused;
        for (const QByteArray &target : targets) {
            if (!ask(selection, target, &r))
                return r;
            if (m_refused) {
                r.outcome = SelectionReader::Refused;
                continue;
            }
            r.target = target;
            take(maxBytes, &r, give);
            return r;
        }
        return r;
    }

private:
    using Outcome = SelectionReader::Outcome;

    // Waits for an event of that type on the window (for PropertyNotify: a new value of the
    // property): Read when it came; NoAnswer at the deadline, Stopped on Esc or a stop, BrokenOff
    // when the owner went away.
    Outcome waitFor(int type, XEvent *event)
    {
        Display *d = m_display;
        for (;;) {
            while (XPending(d)) {
                XNextEvent(d, event);
                if (event->type == KeyPress && event->xkey.keycode == m_escape)
                    return SelectionReader::Stopped;
                if (event->type == DestroyNotify && event->xdestroywindow.window == m_owner)
                    return SelectionReader::BrokenOff;
                if (event->type != type || event->xany.window != m_window)
                    continue;
                if (type == PropertyNotify &&
                    (event->xproperty.atom != m_property || event->xproperty.state != PropertyNewValue))
                    continue;
                return SelectionReader::Read;
            }
            if (m_stop)
                return SelectionReader::Stopped;
            const qint64 left = m_deadline.remainingTime();
            if (left == 0)
                return SelectionReader::NoAnswer;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, int(left < 0 ? SliceMs : qMin<qint64>(left, SliceMs)));
        }
    }

    // Asks the owner to put target into the property; false, with r's outcome set, when the read
    // ends here. m_refused: the owner gave no property for it.
    bool ask(const QByteArray &selection, const QByteArray &target, Result *r)
    {
        Display *d = m_display;
        m_refused = false;
        const Atom atom = XInternAtom(d, selection.constData(), False);
        if (m_owner == 0) {
            m_owner = XGetSelectionOwner(d, atom);
            if (m_owner == 0) {
                r->outcome = SelectionReader::Missing;
                return false;
            }
            // Its going away (the program ended or closed its window) breaks the read off.
            XSelectInput(d, m_owner, StructureNotifyMask);
        }
        XConvertSelection(d, atom, XInternAtom(d, target.constData(), False), m_property, m_window,
                          CurrentTime);
        XFlush(d);
        XEvent event;
        if (const Outcome w = waitFor(SelectionNotify, &event); w != SelectionReader::Read) {
            r->outcome = w;
            return false;
        }
        m_refused = event.xselection.property == 0;
        return true;
    }

    // Up to `longs` 32-bit units of the property, deleting it when all is read (which asks the
    // owner of a transfer in pieces for the next one).
    bool get(long longs, bool remove, Atom *type, int *format, QByteArray *bytes, unsigned long *after)
    {
        unsigned long items = 0;
        unsigned char *value = nullptr;
        const bool ok = XGetWindowProperty(m_display, m_window, m_property, 0, longs, remove ? True : False,
                                           AnyPropertyType, type, format, &items, after, &value) == Success;
        if (ok && value && *format == 8)
            *bytes = QByteArray(reinterpret_cast<const char *>(value), qsizetype(items));
        else if (ok && value && *format == 16) // a dragged colour's channels, in the order of this machine
            *bytes = QByteArray(reinterpret_cast<const char *>(value), qsizetype(items * sizeof(short)));
        else if (ok && value && *format == 32 && items >= 1)
            *bytes = QByteArray::number(qint64(*reinterpret_cast<const long *>(value)));
        if (value)
            XFree(value);
        return ok;
    }

    // The data the owner put into the property: whole, or in pieces when it announced those. With
    // give, each piece is handed to it as it comes rather than kept (r->bytes stays empty); the
    // time give takes is not the owner's, and moves the deadline on.
    void take(qint64 maxBytes, Result *r, const SelectionReader::Give &give)
    {
        Display *d = m_display;
        Atom type = 0;
        int format = 0;
        unsigned long after = 0;
        QByteArray head;
        r->outcome = SelectionReader::BrokenOff;
        const auto hand = [&](const QByteArray &piece) {
            QElapsedTimer spent;
            spent.start();
            const bool more = give(QByteArrayView(piece));
            if (!m_deadline.isForever())
                m_deadline += spent.elapsed();
            return more;
        };
        if (!get(1, false, &type, &format, &head, &after)) {
            return;
        } else if (type == m_incremental) {
            const qint64 announced = head.toLongLong();
            if (announced > maxBytes) {
                r->outcome = SelectionReader::TooLarge;
                r->size = announced;
                return;
            }
            XDeleteProperty(d, m_window, m_property); // asks for the first piece
            XFlush(d);
            QByteArray whole;
            qint64 taken = 0;
            XEvent event;
            for (;;) {
                if (const Outcome w = waitFor(PropertyNotify, &event); w != SelectionReader::Read) {
                    r->outcome = w;
                    return;
                }
                QByteArray piece;
                const long room = long(qMin<qint64>((maxBytes - taken) / 4 + 1, LONG_MAX / 4));
                if (!get(room, true, &type, &format, &piece, &after) || format != 8)
                    return;
                if (piece.isEmpty() && after == 0) {
                    r->outcome = SelectionReader::Read;
                    r->bytes = whole;
                    r->size = taken;
                    return;
                }
                taken += piece.size();
                if (taken > maxBytes || after > 0) {
                    r->outcome = SelectionReader::TooLarge;
                    r->size = taken + qint64(after);
                    return;
                }
                if (!give) {
                    whole += piece;
                } else if (!hand(piece)) {
                    // Nothing more is wanted: the owner meets a window that is gone.
                    r->outcome = SelectionReader::Read;
                    r->size = taken;
                    return;
                }
            }
        } else if (format == 8 || format == 16) {
            const qint64 size = head.size() + qint64(after);
            if (size > maxBytes) {
                r->outcome = SelectionReader::TooLarge;
                r->size = size;
                XDeleteProperty(d, m_window, m_property);
            } else if (get(long(size / 4 + 1), true, &type, &format, &r->bytes, &after) && after == 0) {
                r->outcome = SelectionReader::Read;
                r->size = r->bytes.size();
                if (give) {
                    hand(r->bytes);
                    r->bytes.clear();
                }
            }
        } else {
            XDeleteProperty(d, m_window, m_property);
        }
    }

    Display *m_display = nullptr;
    Window m_window = 0;
    Window m_owner = 0;
    Atom m_property = 0;
    Atom m_incremental = 0;
    KeyCode m_escape = 0;
    bool m_refused = false;
    QDeadlineTimer m_deadline;
    const std::atomic<bool> &m_stop;
};

// Runs job on a worker while the window's thread paints and holds the user's input back.
Result run(QDeadlineTimer deadline, std::function<Result(Transfer &)> job)
{
    QList<unsigned long> windows;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->handle())
                windows << w->winId();
        }
    }
    struct Shared
    {
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::mutex mutex;
        std::condition_variable finished;
        Result result;
    };
    const auto shared = std::make_shared<Shared>();
    const XErrorHandler previous = XSetErrorHandler(ignoreError);
    std::thread worker([shared, windows, deadline, job = std::move(job)] {
        Transfer transfer(windows, deadline, shared->stop);
        if (transfer.connected())
            shared->result = job(transfer);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->finished.notify_all();
    });
    // Most owners answer at once: only a slow one has the window's events run meanwhile.
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        done = shared->finished.wait_for(lock, QuietWait, [&shared] { return shared->done.load(); });
    }
    // The program began to quit: the worker stops at its next look.
    if (!done && !AsideWork::waitUntil([&shared] { return shared->done.load(); }))
        shared->stop = true;
    worker.join();
    XSetErrorHandler(previous);
    return shared->result;
}

} // namespace

unsigned long SelectionReader::owner(const QByteArray &selection)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    const Window owner = XGetSelectionOwner(d, XInternAtom(d, selection.constData(), False));
    XCloseDisplay(d);
    return owner;
}

SelectionReader::Result SelectionReader::targets(const QByteArray &selection, QDeadlineTimer deadline)
{
    return run(deadline, [selection](Transfer &t) { return t.targets(selection); });
}

SelectionReader::Result SelectionReader::read(const QByteArray &selection, const QList<QByteArray> &targets,
                                              qint64 maxBytes, QDeadlineTimer deadline, const Give &give)
{
    return run(deadline, [selection, targets, maxBytes, give](Transfer &t) {
        return t.read(selection, targets, maxBytes, give);
    });
}
