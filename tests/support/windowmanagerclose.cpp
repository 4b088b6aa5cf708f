#include "windowmanagerclose.h"

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last, in a file of its own.
#include <X11/Xlib.h>

bool closeLikeWindowManager(WId window)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, Window(window), False, NoEventMask, &event) != 0;
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}
