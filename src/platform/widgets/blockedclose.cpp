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
                // Without a modal window the toolkit delivers the close itself.
                if (!modal)
                    return false;
                // Not from inside the toolkit's handling of the window system's events. A close
                // from the program's own code passes the modal window's block.
                const QPointer<QWidget> target = window;
                QTimer::singleShot(0, target, [target] {
                    if (target)
                        target->close();
                });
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
