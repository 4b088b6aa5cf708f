#include "inputonlyarea.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSocketNotifier>

// Xlib's macros (None, Bool, KeyPress, ...) clash with Qt's names: included last.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

namespace {
Display *asDisplay(void *d)
{
    return static_cast<Display *>(d);
}

Qt::KeyboardModifiers modifiersOf(unsigned int state)
{
    Qt::KeyboardModifiers m;
    if (state & ShiftMask)
        m |= Qt::ShiftModifier;
    if (state & ControlMask)
        m |= Qt::ControlModifier;
    if (state & Mod1Mask)
        m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons buttonsOf(unsigned int state)
{
    Qt::MouseButtons b;
    if (state & Button1Mask)
        b |= Qt::LeftButton;
    if (state & Button2Mask)
        b |= Qt::MiddleButton;
    if (state & Button3Mask)
        b |= Qt::RightButton;
    return b;
}

Qt::MouseButton buttonOf(unsigned int button)
{
    switch (button) {
    case Button1:
        return Qt::LeftButton;
    case Button2:
        return Qt::MiddleButton;
    case Button3:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}
} // namespace

InputOnlyArea::InputOnlyArea(QWidget *target) : QObject(target), m_target(target)
{
    if (!target || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // A connection of its own: the area's events come to it alone, whatever the toolkit reads.
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    m_display = d;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // no window manager frames or moves it
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    m_window = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    if (target->cursor().shape() == Qt::SizeAllCursor) {
        m_cursor = XCreateFontCursor(d, XC_fleur);
        XDefineCursor(d, m_window, m_cursor);
    }
    XFlush(d);
    m_notifier = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InputOnlyArea::readEvents);
    target->installEventFilter(this);
    if (QWidget *window = target->window(); window != target)
        window->installEventFilter(this);
    follow();
}

InputOnlyArea::~InputOnlyArea()
{
    if (!m_display)
        return;
    Display *d = asDisplay(m_display);
    if (m_window)
        XDestroyWindow(d, m_window);
    if (m_cursor)
        XFreeCursor(d, m_cursor);
    XCloseDisplay(d);
}

bool InputOnlyArea::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowStateChange:
        follow();
        break;
    default:
        break;
    }
    return false;
}

void InputOnlyArea::follow()
{
    if (!m_window)
        return;
    Display *d = asDisplay(m_display);
    const bool shown = m_target && m_target->isVisible() && !m_target->window()->isMinimized() &&
                       m_target->width() > 0 && m_target->height() > 0;
    if (!shown) {
        if (m_mapped)
            XUnmapWindow(d, m_window);
        m_mapped = false;
        XFlush(d);
        return;
    }
    const QPoint at = m_target->mapToGlobal(QPoint(0, 0));
    XMoveResizeWindow(d, m_window, at.x(), at.y(), unsigned(m_target->width()), unsigned(m_target->height()));
    XMapRaised(d, m_window); // over the window whose hole it fills
    m_mapped = true;
    XFlush(d);
}

void InputOnlyArea::readEvents()
{
    Display *d = asDisplay(m_display);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (!m_target || e.xany.window != m_window)
            continue;
        QEvent::Type type;
        QPoint root;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers keys;
        if (e.type == ButtonPress || e.type == ButtonRelease) {
            type = e.type == ButtonPress ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
            root = QPoint(e.xbutton.x_root, e.xbutton.y_root);
            button = buttonOf(e.xbutton.button);
            if (button == Qt::NoButton)
                continue; // a wheel's step
            // The state is the one before the event: the button pressed joins it, the one let go leaves it.
            buttons = buttonsOf(e.xbutton.state);
            buttons.setFlag(button, e.type == ButtonPress);
            keys = modifiersOf(e.xbutton.state);
        } else if (e.type == MotionNotify) {
            type = QEvent::MouseMove;
            root = QPoint(e.xmotion.x_root, e.xmotion.y_root);
            buttons = buttonsOf(e.xmotion.state);
            keys = modifiersOf(e.xmotion.state);
        } else {
            continue;
        }
        // The widget's own place now: the window may have moved since the display sent the event.
        const QPoint local = root - m_target->mapToGlobal(QPoint(0, 0));
        QMouseEvent mouse(type, local, root, button, buttons, keys);
        QApplication::sendEvent(m_target, &mouse);
    }
}
