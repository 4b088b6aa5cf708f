#include "focusreturn.h"

#include "textdirection.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
const char *const PassOverProperty = "focusReturnPassesOver";

QHash<const QWidget *, std::function<QWidget *()>> &standIns()
{
    static QHash<const QWidget *, std::function<QWidget *()>> map;
    return map;
}

// The view a control lies in: the part of its window the window holds directly.
QWidget *viewOf(QWidget *control)
{
    QWidget *window = control->window();
    QWidget *view = control;
    while (view->parentWidget() && view->parentWidget() != window)
        view = view->parentWidget();
    return view == window || !view->parentWidget() ? window : view;
}

// The first named control of view, in the order Tab walks.
QWidget *firstNamedControl(QWidget *view)
{
    QWidget *w = view;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == view)
            break;
        if ((view == w->window() || view->isAncestorOf(w)) && FocusReturn::isNamedControl(w))
            return w;
    }
    return nullptr;
}

// The control a screen reader hears of in holder's place, where holder (a key sink) names one.
QWidget *standInFor(QWidget *holder)
{
    const auto found = standIns().constFind(holder);
    if (found == standIns().cend() || !*found)
        return nullptr;
    QWidget *standIn = (*found)();
    return standIn && standIn->window() == holder->window() && FocusReturn::isNamedControl(standIn) ? standIn
                                                                                                    : nullptr;
}

// The key sink of window that names control as its stand-in and takes the keys now, if any.
QWidget *holderOf(QWidget *control, const QWidget *window)
{
    for (auto it = standIns().cbegin(); it != standIns().cend(); ++it) {
        auto *holder = const_cast<QWidget *>(it.key());
        if (holder->window() == window && holder->isVisible() && holder->isEnabled() &&
            holder->focusPolicy() != Qt::NoFocus && standInFor(holder) == control)
            return holder;
    }
    return nullptr;
}

// The key sink that kept the focus as a window over it closed, and the control told in its place.
struct Told
{
    QPointer<QWidget> holder;
    QPointer<QWidget> standIn;
};

Told &told()
{
    static Told t;
    return t;
}

// The windows that lay below a window that closed, while the focus comes back to one: until the
// user next presses a key or a button, or another window opens.
QList<QPointer<QWidget>> &below()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// After a window closed: where the focus stands in the active window, one that lay below it,
// goes to a named control unless it stands on one. A key sink with a stand-in keeps it, so that
// its keys work at once, and a screen reader is told of the stand-in. What the window itself
// does with the focus as it comes back (a view that puts it on its key sink) is looked at again
// each time.
void settle(QPointer<QWidget> holder)
{
    QWidget *window = QApplication::activeWindow();
    if (!window || !below().contains(window) || QApplication::activePopupWidget())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() != window)
        return;
    if (!focus)
        focus = holder && holder->window() == window ? holder.data() : window;
    // The view's own code may put the focus on the stand-in as the window closes (a card view
    // gives it to its text): the keys are the sink's all the same.
    if (QWidget *sink = holderOf(focus, window)) {
        sink->setFocus(Qt::OtherFocusReason); // told of as the focus comes in
        return;
    }
    if (FocusReturn::isNamedControl(focus))
        return;
    if (QWidget *standIn = focus->hasFocus() ? standInFor(focus) : nullptr) {
        told() = {focus, standIn};
        if (QAccessible::isActive()) {
            QAccessibleEvent event(standIn, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    if (QWidget *control = firstNamedControl(viewOf(focus)))
        control->setFocus(Qt::OtherFocusReason);
}

// Whether some of control lies inside its window: a view parked out of sight does not.
bool shownInWindow(const QWidget *control)
{
    QRect shown = control->rect();
    for (const QWidget *w = control; w && !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        shown.translate(w->pos());
        shown &= w->parentWidget()->rect();
    }
    return !shown.isEmpty();
}

// A window of the desktop's: a panel shown inside a picture view (a film's subtitle band) is a
// window to the toolkit, activated, shown and hidden with the view, yet none to the user.
bool desktopWindow(const QWidget *widget)
{
    return widget->isWindow() && !widget->graphicsProxyWidget();
}

// A window the user could see: one laid out of sight (a pause that only holds the keys) is none.
bool seenOnScreen(const QWidget *window)
{
    const QScreen *screen = window->screen();
    return screen && screen->geometry().intersects(window->frameGeometry());
}

class ReturnWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!below().isEmpty() && below().contains(widget->window()))
                later(widget);
            break;
        case QEvent::WindowActivate:
            if (desktopWindow(widget))
                m_lastActive = widget;
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            below().clear(); // the user acts where the focus now stands
            break;
        case QEvent::Show:
            // Another window opens; one that lay below coming back (the main window the add
            // window put aside, restored as it closes) is no other.
            if (desktopWindow(widget) && widget->windowType() != Qt::ToolTip && seenOnScreen(widget) &&
                !below().contains(widget))
                below().clear();
            break;
        case QEvent::Hide:
            // The window that had the focus closes: a window the user saw, not a pause out of
            // sight. So does one that lay below a question as the answer closes it (No to "not
            // added yet") before any activation came back to it. A desktop may give the window
            // below no activation of its own: the focus it keeps is looked at all the same.
            if (desktopWindow(widget) && seenOnScreen(widget) && !widget->property(PassOverProperty).toBool() &&
                (m_lastActive == widget || QApplication::activeWindow() == widget ||
                 QApplication::activePopupWidget() == widget || below().contains(widget))) {
                below().clear();
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w != widget && w->isVisible() && desktopWindow(w) && w->windowType() != Qt::Popup &&
                        w->windowType() != Qt::ToolTip)
                        below().append(w);
                }
                later(nullptr);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The window activated last: it is no longer the active one once its hiding is told.
    QPointer<QWidget> m_lastActive;

    void later(QWidget *holder)
    {
        QMetaObject::invokeMethod(
            qApp, [held = QPointer<QWidget>(holder)] { settle(held); }, Qt::QueuedConnection);
    }
};
} // namespace

namespace FocusReturn {

void install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ReturnWatch(qApp));
}

bool isNamedControl(const QWidget *control)
{
    if (!control || control->isWindow() || !control->isVisible() || !control->isEnabled() ||
        !(control->focusPolicy() & Qt::TabFocus) || !shownInWindow(control))
        return false;
    const QWidget *target = control;
    while (target->focusProxy())
        target = target->focusProxy();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(target));
    if (!iface || iface->state().invisible)
        return false;
    switch (iface->role()) {
    case QAccessible::StaticText:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::Border:
    case QAccessible::Separator:
    case QAccessible::NoRole:
        return false;
    default:
        break;
    }
    return !spokenText(iface->text(QAccessible::Name)).trimmed().isEmpty();
}

void passOver(QWidget *window)
{
    if (window)
        window->setProperty(PassOverProperty, true);
}

QWidget *speakerFor(const QWidget *focus)
{
    const Told &t = told();
    if (!focus || t.holder != focus || !focus->hasFocus() || !t.standIn || !t.standIn->isVisible())
        return nullptr;
    return t.standIn;
}

void setStandIn(QWidget *holder, std::function<QWidget *()> standIn)
{
    if (!holder)
        return;
    install();
    if (!standIns().contains(holder))
        QObject::connect(holder, &QObject::destroyed, [holder] { standIns().remove(holder); });
    standIns().insert(holder, std::move(standIn));
}

} // namespace FocusReturn
