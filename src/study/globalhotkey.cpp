#include "globalhotkey.h"

#include <QGuiApplication>
#include <QSocketNotifier>

// Xlib's macros (None, Bool, KeyPress, ...) clash with Qt's names: included last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Display *asDisplay(void *d)
{
    return static_cast<Display *>(d);
}

// The grab's refusal comes back asynchronously; Xlib reports it through the process-wide error
// handler, which is swapped in only around the grab.
int s_grabError = 0;

int recordGrabError(Display *, XErrorEvent *e)
{
    s_grabError = e->error_code;
    return 0;
}

// Caps Lock and Num Lock must not hide the chord.
constexpr unsigned int kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

GlobalHotKey::GlobalHotKey(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(PollInterval);
    connect(&m_poll, &QTimer::timeout, this, &GlobalHotKey::pollChord);
}

GlobalHotKey::~GlobalHotKey()
{
    stop();
}

bool GlobalHotKey::isWaylandSession()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive))
        return true;
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) ==
           0;
}

GlobalHotKey::State GlobalHotKey::start(const QString &displayName)
{
    stop();
    if (isWaylandSession())
        return m_state = NotX11;
    const QByteArray name = displayName.toLocal8Bit();
    Display *d = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!d)
        return m_state = NoDisplay;

    m_ctrlLeft = XKeysymToKeycode(d, XK_Control_L);
    m_ctrlRight = XKeysymToKeycode(d, XK_Control_R);
    m_eight = XKeysymToKeycode(d, XK_8);
    m_star = XKeysymToKeycode(d, XK_KP_Multiply);
    m_insert = XKeysymToKeycode(d, XK_Insert);
    if (!m_ctrlLeft || (!m_eight && !m_star)) {
        XCloseDisplay(d);
        return m_state = GrabRefused;
    }

    const Window root = DefaultRootWindow(d);
    XSync(d, False);
    s_grabError = 0;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    for (const unsigned char key : {m_eight, m_star}) {
        if (!key)
            continue;
        for (const unsigned int locks : kLockMasks)
            XGrabKey(d, key, ControlMask | locks, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    if (s_grabError != 0) {
        // Closing the connection lets go of the part of the chord that was granted.
        XCloseDisplay(d);
        return m_state = GrabRefused;
    }

    m_display = d;
    m_notifier = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &GlobalHotKey::readEvents);
    m_state = Grabbed;
    readEvents();
    return m_state;
}

void GlobalHotKey::stop()
{
    m_poll.stop();
    m_held = false;
    delete m_notifier;
    m_notifier = nullptr;
    if (m_display)
        XCloseDisplay(asDisplay(m_display));
    m_display = nullptr;
    m_state = Off;
}

void GlobalHotKey::readEvents()
{
    // XPending also takes in what earlier round trips left in Xlib's queue.
    while (m_display && XPending(asDisplay(m_display)) > 0) {
        XEvent event;
        XNextEvent(asDisplay(m_display), &event);
        if (event.type != KeyPress)
            continue;
        // The passive grab turned active: give the keyboard back at once, or the copy keys and
        // every key after them would come to this connection instead of the focused window.
        XUngrabKeyboard(asDisplay(m_display), event.xkey.time);
        XFlush(asDisplay(m_display));
        if (m_held)
            continue; // the chord is still held (auto-repeat)
        m_held = true;
        m_poll.start();
        emit activated();
    }
}

bool GlobalHotKey::chordDown()
{
    char keys[32] = {};
    XQueryKeymap(asDisplay(m_display), keys);
    auto down = [&](unsigned char code) { return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0; };
    return (down(m_ctrlLeft) || down(m_ctrlRight)) && (down(m_eight) || down(m_star));
}

void GlobalHotKey::pollChord()
{
    if (!m_display) {
        m_poll.stop();
        return;
    }
    if (!chordDown()) {
        m_held = false;
        m_poll.stop();
    }
    readEvents();
}

bool GlobalHotKey::SendCopyKeys()
{
    if (!m_display || !m_insert)
        return false;
    Display *d = asDisplay(m_display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor))
        return false;
    XTestFakeKeyEvent(d, m_ctrlLeft, True, CurrentTime);
    XTestFakeKeyEvent(d, m_insert, True, CurrentTime);
    XTestFakeKeyEvent(d, m_insert, False, CurrentTime);
    XTestFakeKeyEvent(d, m_ctrlLeft, False, CurrentTime);
    XFlush(d);
    return true;
}
