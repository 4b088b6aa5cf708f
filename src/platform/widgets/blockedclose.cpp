#include "blockedclose.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include <X11/Xlib.h>

namespace {

// Closes the modal windows, the last opened first, each as by its own close box (a message gives
// its cancel answer) while the program's events still run for it; then the window. A modal window
// that refuses its close keeps the window open, as its own close box would.
void closeOver(QWidget *window)
{
    for (int left = QApplication::topLevelWidgets().size(); left > 0; --left) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == window)
            break;
        if (!modal->close())
            return;
    }
    if (!QApplication::activeModalWidget())
        window->close();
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
        // Without a modal window the toolkit delivers the close itself.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
            if (window && window != modal && window->internalWinId() == WId(client->window)) {
                // Not from inside the toolkit's handling of the window system's events.
                QWidget *target = window;
                QMetaObject::invokeMethod(
                    target, [target] { closeOver(target); }, Qt::QueuedConnection);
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
