#include "cardbutton.h"

#include <QKeyEvent>
#include <QMouseEvent>

CardButton::CardButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &tip)
    : QToolButton(parent)
{
    setObjectName(name);
    setToolTip(tip);
    setAccessibleName(tip);
    setAutoRaise(true);
    // Tab reaches it; a click leaves the focus in the text, where the commands give it back.
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (!icon.isNull())
        setIcon(icon);
}

void CardButton::setStyle(int style)
{
    m_style = style;
    const bool on = style == ShownStyle || style == OnStyle;
    setCheckable(on || style == HiddenStyle || style == OffStyle);
    setChecked(on);
}

void CardButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && held == Qt::NoModifier && isEnabled()) {
        event->accept();
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void CardButton::mousePressEvent(QMouseEvent *event)
{
    // A right press is taken too, so that its release (a menu) comes here.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void CardButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton:
        button = 1;
        break;
    case Qt::RightButton:
        button = 2;
        break;
    case Qt::MiddleButton:
        button = 4;
        break;
    default:
        break;
    }
    if (button)
        Q_EMIT mouseUp(button);
}
