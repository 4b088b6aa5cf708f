#include "windowutils.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

void SetTopMost(QWidget *window, bool onTop)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();
}

QWidget *FindForm(const QString &windowName)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->objectName() == windowName)
            return w;
    }
    return nullptr;
}

bool IsFormLoaded(const QString &windowName)
{
    return FindForm(windowName) != nullptr;
}

void SetRtlLayout(QWidget *control)
{
    if (!control)
        return;
    control->setLayoutDirection(Qt::RightToLeft);
    control->update();
}

namespace {
class StandIn : public QObject
{
public:
    StandIn(QWidget *standIn, QWidget *button) : QObject(button), m_standIn(standIn)
    {
        button->installEventFilter(this);
        m_standIn->setVisible(hiddenByHand(button));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            if (m_standIn)
                m_standIn->setVisible(hiddenByHand(static_cast<QWidget *>(watched)));
        }
        return false;
    }

private:
    // Hidden by a call, not merely not shown yet (a control's window not shown so far).
    static bool hiddenByHand(const QWidget *w)
    {
        return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
    }

    QPointer<QWidget> m_standIn;
};
} // namespace

void standInFor(QWidget *standIn, QWidget *button)
{
    if (standIn && button)
        new StandIn(standIn, button);
}

QPoint menuPlaceBelow(QMenu *menu, const QWidget *button, const QRect &part)
{
    menu->setLayoutDirection(button->layoutDirection());
    menu->ensurePolished(); // a menu not shown yet has its style's size only once polished
    const QRect r = part.isEmpty() ? button->rect() : part;
    const int x = button->isRightToLeft() ? r.right() + 1 - menu->sizeHint().width() : r.left();
    return button->mapToGlobal(QPoint(x, r.bottom() + 1));
}

QAction *execMenuBelow(QMenu *menu, const QWidget *button, const QRect &part)
{
    return menu->exec(menuPlaceBelow(menu, button, part));
}

void popupMenuBelow(QMenu *menu, const QWidget *button, const QRect &part)
{
    menu->popup(menuPlaceBelow(menu, button, part));
}

void nameByToolTip(QWidget *control, const QString &tip)
{
    if (!control)
        return;
    control->setToolTip(tip);
    control->setAccessibleName(tip);
}

void SetBorderStyle(QWidget *window, int borderStyle, bool clipControls, bool controlBox,
                    bool maxButton, bool minButton, bool showInTaskbar, bool whatsThisButton)
{
    if (!window)
        return;
    Q_UNUSED(clipControls);
    const bool visible = window->isVisible();
    Qt::WindowFlags flags;
    switch (borderStyle) {
    case 0: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case 1: flags = Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint; break;
    case 3: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint; break;
    case 4:
    case 5: flags = Qt::Tool | Qt::WindowTitleHint; break;
    default: flags = Qt::Window | Qt::WindowTitleHint; break;
    }
    if (borderStyle != 0) {
        flags |= Qt::CustomizeWindowHint;
        if (controlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
        if (minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (whatsThisButton)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    Q_UNUSED(showInTaskbar); // the window manager decides; tool windows stay out of it
    window->setWindowFlags(flags);
    window->setProperty("borderStyle", borderStyle);
    if (visible)
        window->show();
}
