#pragma once

// Another program that holds the X clipboard, played by a copy of the test or benchmark itself
// (started with ClipboardOwner::Flag first) through Xlib, in the ways other programs hand over
// their data, well or badly. It writes to its log how many bytes it has handed over.
//
//   program --own-clipboard <mode> <target> <announced> <actual> <log> [source]
//
// target: "text" offers UTF8_STRING and text/plain;charset=utf-8, anything else that target
// alone. The data is the source file's bytes, or else `actual` bytes of text in lines of 80.
// Modes:
//   whole    the data in one property
//   slow     the data in one property, a second after it was asked for: longer than a paste
//            takes before it is said to be under way
//   pieces   a transfer in pieces of 64 KB (INCR) that announces `announced` bytes
//   trickle  a transfer in pieces of one byte, each a second after the last was taken
//   late     leaves the first request for the data unanswered, then hands it over whole
//   silent   answers nothing, not even what it offers
//   broken   a transfer in pieces that ends after its first piece: the owner goes away
//   refusing offers its targets and refuses each when it is asked for
//   wronglist answers the question what it offers with a string instead of a list of targets
//   manyforms whole, offering 1,100 made-up targets before its own
// target may name several targets, separated by commas, each offered with the same data.
// It holds the selection named by the environment's CLIPBOARD_OWNER_SELECTION ("PRIMARY", the
// selection a middle click pastes), else the clipboard. Holding "XdndSelection", it is also a drag
// source that another program's drag brings: it reads commands from its standard input, one a line,
// and sends a window what the drag protocol (XDND) sends, answering "sent" on its standard output
// once it has gone to the X server:
//   enter <window> <x> <y>   the drag comes over the window, at the screen's x, y
//   move <x> <y>             the drag moves there
//   drop                     the drag is dropped where it is
//   leave                    the drag leaves the window
// The targets are announced in the drag's enter, the first three of them. With the environment's
// CLIPBOARD_OWNER_REQUESTS naming a file, it writes there a line with the target of each request
// for its data, when it comes.
//
// A copy started with ManagerFlag first plays the desktop's clipboard manager instead:
//
//   program --clipboard-manager <mode> <log>
//
// It writes to its log a line "asked <property>" for each request to save the clipboard, naming
// the property the asker gave for the answer. Modes:
//   silent   never answers
//   saving   reads the clipboard's text, writes "saved <text>" to its log, then answers

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <poll.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ClipboardOwner {

inline const char *const Flag = "--own-clipboard";
constexpr qint64 Piece = 64 * 1024;

// Text of size bytes from position from of an endless text in lines of 80.
inline QByteArray lines(qint64 from, qint64 size)
{
    QByteArray text(size, 'a');
    for (qint64 i = 0; i < size; ++i) {
        if ((from + i) % 80 == 79)
            text[i] = '\n';
    }
    return text;
}

inline int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// The answer to a request for a selection, in the property it names (the target where it names
// none); its property set to 0 says the request is refused.
inline XSelectionEvent answerTo(const XSelectionRequestEvent &r)
{
    XSelectionEvent n = {};
    n.type = SelectionNotify;
    n.display = r.display;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = r.property ? r.property : r.target;
    n.time = r.time;
    return n;
}

// Sends what a drag source sends for one command (see above) to the window the drag is over, which
// it returns.
inline Window dragCommand(Display *d, Window source, const QList<QByteArray> &command,
                          const std::vector<Atom> &offered, Window target)
{
    XClientMessageEvent m = {};
    m.type = ClientMessage;
    m.display = d;
    m.format = 32;
    m.data.l[0] = long(source);
    const QByteArray what = command.value(0);
    if (what == "enter" && command.size() >= 4) {
        target = Window(command.at(1).toULong());
        m.message_type = XInternAtom(d, "XdndEnter", False);
        m.data.l[1] = 5L << 24; // the protocol's version; the types follow
        for (size_t i = 0; i < 3 && i < offered.size(); ++i)
            m.data.l[2 + i] = long(offered.at(i));
    }
    const QList<QByteArray> at = what == "enter" ? command.mid(2) : command.mid(1);
    if (target && (what == "enter" || what == "move") && at.size() >= 2) {
        m.window = target;
        if (what == "enter")
            XSendEvent(d, target, False, NoEventMask, reinterpret_cast<XEvent *>(&m));
        m.message_type = XInternAtom(d, "XdndPosition", False);
        m.data.l[1] = 0;
        m.data.l[2] = (at.at(0).toLong() << 16) | at.at(1).toLong();
        m.data.l[3] = CurrentTime;
        m.data.l[4] = long(XInternAtom(d, "XdndActionCopy", False));
    } else if (target && what == "drop") {
        m.message_type = XInternAtom(d, "XdndDrop", False);
        m.data.l[2] = CurrentTime;
    } else if (target && what == "leave") {
        m.message_type = XInternAtom(d, "XdndLeave", False);
    } else {
        return target;
    }
    m.window = target;
    XSendEvent(d, target, False, NoEventMask, reinterpret_cast<XEvent *>(&m));
    XSync(d, False);
    return what == "drop" || what == "leave" ? Window(0) : target;
}

// For the program that started the owner: has it send what the drag protocol sends for command,
// and waits until it has; false when it does not answer within waitMs.
inline bool drag(QProcess &owner, const QString &command, int waitMs = 60000)
{
    owner.write(command.toLatin1() + '\n');
    if (!owner.waitForBytesWritten(waitMs))
        return false;
    for (QByteArray line; line != "sent\n"; line = owner.readLine()) {
        while (!owner.canReadLine()) {
            if (!owner.waitForReadyRead(waitMs))
                return false;
        }
    }
    return true;
}

// The owner's main: argv as above. Returns only when it could not take the clipboard, or after
// a broken transfer.
inline int serve(int argc, char **argv)
{
    if (argc < 7)
        return 1;
    const QByteArray mode = argv[2];
    const QByteArray target = argv[3];
    const qint64 announced = QByteArray(argv[4]).toLongLong();
    const QByteArray logPath = argv[6];
    QByteArray data;
    if (argc >= 8) {
        QFile source(QString::fromLocal8Bit(argv[7]));
        if (!source.open(QIODevice::ReadOnly))
            return 4;
        data = source.readAll();
    } else {
        data = lines(0, QByteArray(argv[5]).toLongLong());
    }
    const qint64 actual = data.size();
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    XSetErrorHandler(ignoreError);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const char *selection = std::getenv("CLIPBOARD_OWNER_SELECTION");
    const Atom clipboard = XInternAtom(d, selection && *selection ? selection : "CLIPBOARD", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom incremental = XInternAtom(d, "INCR", False);
    std::vector<Atom> offered;
    if (mode == "manyforms") {
        for (int i = 0; i < 1100; ++i)
            offered.push_back(
                XInternAtom(d, QByteArray("x-made-up-" + QByteArray::number(i)).constData(), False));
    }
    for (const QByteArray &one : target.split(',')) {
        if (one == "text") {
            offered.push_back(XInternAtom(d, "UTF8_STRING", False));
            offered.push_back(XInternAtom(d, "text/plain;charset=utf-8", False));
        } else {
            offered.push_back(XInternAtom(d, one.constData(), False));
        }
    }
    const char *requestLog = std::getenv("CLIPBOARD_OWNER_REQUESTS");
    const auto logRequest = [&](Atom requested) {
        if (!requestLog || !*requestLog)
            return;
        char *name = XGetAtomName(d, requested);
        QFile f(QString::fromLocal8Bit(requestLog));
        if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            f.write(QByteArray(name ? name : "?") + '\n');
        if (name)
            XFree(name);
    };
    const bool dragging = qstrcmp(selection, "XdndSelection") == 0;
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    if (XGetSelectionOwner(d, clipboard) != w)
        return 3;
    qint64 handedOver = 0;
    const auto tell = [&](qint64 bytes) {
        handedOver += bytes;
        QFile f(QString::fromLocal8Bit(logPath));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray::number(handedOver));
    };
    tell(0);
    std::printf("owned\n");
    std::fflush(stdout);

    struct Transfer
    {
        Window requestor;
        Atom property;
        Atom type;
        qint64 sent;
        bool due; // the requestor took the last piece: the next one may go
    };
    std::vector<Transfer> transfers;
    const bool piecewise = mode == "pieces" || mode == "trickle" || mode == "broken";
    const qint64 piece = mode == "trickle" ? 1 : Piece;
    const int delayMs = mode == "trickle" ? 1000 : 0;
    bool answer = mode != "late";
    const auto sendPiece = [&](Transfer &t) {
        const qint64 size = qMin(piece, actual - t.sent);
        const QByteArray bytes = data.mid(t.sent, size);
        XChangeProperty(d, t.requestor, t.property, t.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
        XFlush(d);
        tell(size);
        t.sent = size > 0 ? t.sent + size : -1; // an empty piece ends the transfer
        t.due = false;
        if (mode == "broken") {
            XDestroyWindow(d, w);
            XCloseDisplay(d);
            std::_Exit(0);
        }
    };
    Window dragTarget = 0;
    QByteArray commands; // what came on the standard input and was not done yet
    for (;;) {
        if (!XPending(d)) {
            pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {0, POLLIN, 0}};
            bool due = false;
            for (const Transfer &t : transfers)
                due = due || (t.due && t.sent >= 0);
            if (::poll(p, dragging ? 2 : 1, due ? delayMs : -1) == 0) {
                for (Transfer &t : transfers) {
                    if (t.due && t.sent >= 0)
                        sendPiece(t);
                }
            }
            if (dragging && (p[1].revents & (POLLIN | POLLHUP))) {
                char buffer[256];
                const ssize_t n = ::read(0, buffer, sizeof buffer);
                if (n <= 0)
                    return 0; // the test has ended
                commands.append(buffer, n);
                for (qsizetype end = commands.indexOf('\n'); end >= 0; end = commands.indexOf('\n')) {
                    dragTarget = dragCommand(d, w, commands.left(end).split(' '), offered, dragTarget);
                    commands.remove(0, end + 1);
                    std::printf("sent\n");
                    std::fflush(stdout);
                }
            }
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) {
            logRequest(e.xselectionrequest.target);
            if (mode == "silent")
                continue;
            const XSelectionRequestEvent &r = e.xselectionrequest;
            const bool isData = std::find(offered.begin(), offered.end(), r.target) != offered.end();
            if (isData && !answer) {
                answer = true;
                continue;
            }
            if (isData && mode == "slow")
                ::poll(nullptr, 0, 1000);
            XSelectionEvent n = answerTo(r);
            if (r.target == targets && mode == "wronglist") {
                const char list[] = "UTF8_STRING";
                XChangeProperty(d, r.requestor, n.property, XA_STRING, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(list), int(sizeof list - 1));
            } else if (isData && mode == "refusing") {
                n.property = 0;
            } else if (r.target == targets) {
                std::vector<Atom> list{targets};
                list.insert(list.end(), offered.begin(), offered.end());
                XChangeProperty(d, r.requestor, n.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(list.data()), int(list.size()));
            } else if (isData && piecewise) {
                XSelectInput(d, r.requestor, PropertyChangeMask);
                const long size = long(announced);
                XChangeProperty(d, r.requestor, n.property, incremental, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(&size), 1);
                transfers.push_back({r.requestor, n.property, r.target, 0, false});
            } else if (isData) {
                XChangeProperty(d, r.requestor, n.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
                tell(data.size());
            } else {
                n.property = 0;
            }
            XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent *>(&n));
            XFlush(d);
        } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
            for (Transfer &t : transfers) {
                if (t.requestor != e.xproperty.window || t.property != e.xproperty.atom || t.sent < 0)
                    continue;
                t.due = true;
                if (delayMs == 0)
                    sendPiece(t);
            }
        }
    }
}

inline const char *const ManagerFlag = "--clipboard-manager";

// The clipboard manager's main: argv as above. Returns only when it could not take the manager's
// selection.
inline int serveManager(int argc, char **argv)
{
    if (argc < 4)
        return 1;
    const QByteArray mode = argv[2];
    QFile log(QString::fromLocal8Bit(argv[3]));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return 4;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    XSetErrorHandler(ignoreError);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
    const Atom save = XInternAtom(d, "SAVE_TARGETS", False);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom saved = XInternAtom(d, "STAND_IN_SAVED", False);
    XSetSelectionOwner(d, manager, w, CurrentTime);
    if (XGetSelectionOwner(d, manager) != w)
        return 3;
    std::printf("managing\n");
    std::fflush(stdout);
    std::vector<XSelectionRequestEvent> waiting; // requests to save, answered once the text came
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest && e.xselectionrequest.target == save) {
            const XSelectionRequestEvent &r = e.xselectionrequest;
            char *name = r.property ? XGetAtomName(d, r.property) : nullptr;
            log.write(QByteArray("asked ") + (name ? name : "") + '\n');
            if (name)
                XFree(name);
            if (mode == "saving") {
                waiting.push_back(r);
                XConvertSelection(d, clipboard, utf8, saved, w, CurrentTime);
                XFlush(d);
            }
        } else if (e.type == SelectionNotify && e.xselection.requestor == w) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char *text = nullptr;
            if (e.xselection.property &&
                XGetWindowProperty(d, w, saved, 0, 1024, True, AnyPropertyType, &type, &format, &count,
                                   &after, &text) == Success &&
                text) {
                log.write(QByteArray("saved ") +
                          QByteArray(reinterpret_cast<const char *>(text), long(count)) + '\n');
                XFree(text);
            }
            for (const XSelectionRequestEvent &r : waiting) {
                XSelectionEvent n = answerTo(r);
                XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent *>(&n));
            }
            waiting.clear();
            XFlush(d);
        }
    }
}

} // namespace ClipboardOwner
