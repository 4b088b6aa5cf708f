#include "clipboardhandover.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <poll.h>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include <X11/Xlib.h>

namespace {

// How long one wait for the manager's answer lets the program's events wait.
constexpr int SliceMs = 10;

int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// Asks the clipboard manager, if there is one, to take the clipboard's data over, through a
// connection of its own, and runs the program's events (the manager reads the data from its
// windows) until the manager says it is done or the deadline passes.
void askManager(QDeadlineTimer deadline)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
    if (XGetSelectionOwner(d, manager) != 0) {
        const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(d, manager, XInternAtom(d, "SAVE_TARGETS", False),
                          XInternAtom(d, "QUENDAL_CLIPBOARD_SAVED", False), window, CurrentTime);
        XFlush(d);
        bool answered = false;
        while (!answered && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            while (XPending(d)) {
                XEvent event;
                XNextEvent(d, &event);
                answered =
                    answered || (event.type == SelectionNotify && event.xselection.requestor == window);
            }
            if (answered)
                break;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), SliceMs)));
        }
        XDestroyWindow(d, window);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
}

} // namespace

void ClipboardHandover::atProgramEnd(std::chrono::milliseconds bound)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard())
        return;
    askManager(QDeadlineTimer(bound));
    // A manager that took the data over owns the clipboard now; whatever is still the program's
    // goes with it, and the toolkit finds nothing to hand over.
    if (clipboard->ownsClipboard())
        clipboard->clear(QClipboard::Clipboard);
}
