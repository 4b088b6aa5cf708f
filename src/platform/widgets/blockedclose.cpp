#include "blockedclose.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include <X11/Xlib.h>

namespace {

// How many modal windows one close closes in turn: a caller that answers each by opening another
// would keep it going for ever.
constexpr int MostModalWindows = 64;

// The windows whose close is under way: a second close box meanwhile starts no second round.
QList<QPointer<QWidget>> &closing()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Closes the modal windows one at a time, the last opened first, each as by its own close box (a
// message gives its cancel answer), and the window once none is left. Each next round runs once
// the loop of the window closed before has returned, so that its caller takes its answer while the
// program's data is still open and the window still there; a window the caller opens then is
// closed in its turn. A modal window that refuses its close keeps the window open, as its own
// close box would.
void closeOver(const QPointer<QWidget> &window, int round)
{
    if (!window)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        closing().removeAll(window);
        window->close();
        return;
    }
    if (modal != window && round < MostModalWindows && modal->close()) {
        QTimer::singleShot(0, window, [window, round] { closeOver(window, round + 1); });
        return;
    }
    closing().removeAll(window);
}

class CloseFilter : public QAbstractNativeEventFilter
{
public:
    CloseFilter(quint32 protocols, quint32 deleteWindow)
        : m_protocols(protocols), m_deleteWindow(deleteWindow)
    {}

    void add(QWidget *window)
    {
        m_windows.removeAll(QPointer<QWidget>());
        if (!m_windows.contains(window))
            m_windows << window;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_deleteWindow)
            return false;
        QWidget *modal = QApplication::activeModalWidget();
        for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
            if (window && window != modal && window->internalWinId() == WId(client->window)) {
                // A close under way closes the window once the modal windows' callers are done.
                if (closing().contains(window))
                    return true;
                // Without a modal window the toolkit delivers the close itself.
                if (!modal)
                    return false;
                closing().removeAll(QPointer<QWidget>());
                closing() << window;
                // Not from inside the toolkit's handling of the window system's events.
                const QPointer<QWidget> target = window;
                QTimer::singleShot(0, target, [target] { closeOver(target, 0); });
                return true;
            }
        }
        return false;
    }

private:
    const quint32 m_protocols;
    const quint32 m_deleteWindow;
    QList<QPointer<QWidget>> m_windows;
};

CloseFilter *closeFilter()
{
    static CloseFilter *filter = []() -> CloseFilter * {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display *d = x11 ? x11->display() : nullptr;
        if (!d)
            return nullptr;
        // Lives as long as the application, which holds it.
        auto *f = new CloseFilter(quint32(XInternAtom(d, "WM_PROTOCOLS", False)),
                                  quint32(XInternAtom(d, "WM_DELETE_WINDOW", False)));
        QCoreApplication::instance()->installNativeEventFilter(f);
        return f;
    }();
    return filter;
}

} // namespace

void BlockedClose::follow(QWidget *window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (CloseFilter *filter = closeFilter())
        filter->add(window);
}
