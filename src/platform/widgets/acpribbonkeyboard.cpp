// The ribbon from the keyboard: F10 or a lone Alt enters it from any control of its window, the
// arrows walk its tabs and the buttons shown, Enter presses and Escape gives the focus back.
#include "acpribbon.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

QStringList ACPRibbon::shownButtonIds() const
{
    ensureLayout();
    QList<const Button *> shown;
    for (const Button &b : m_buttons) {
        if (!b.rect.isNull())
            shown.append(&b);
    }
    // Laid out from the leading edge: that order is the drawn one in either direction.
    std::stable_sort(shown.begin(), shown.end(), [](const Button *a, const Button *b) {
        return a->rect.left() != b->rect.left() ? a->rect.left() < b->rect.left()
                                                : a->rect.top() < b->rect.top();
    });
    QStringList ids;
    for (const Button *b : std::as_const(shown))
        ids.append(b->id);
    return ids;
}

int ACPRibbon::keyboardCount() const
{
    return int(m_tabs.size() + shownButtonIds().size());
}

bool ACPRibbon::keyboardOnTab() const
{
    return m_keyIndex >= 0 && m_keyIndex < m_tabs.size();
}

QString ACPRibbon::keyboardItem() const
{
    if (m_keyIndex < 0 || !hasFocus())
        return QString();
    if (keyboardOnTab())
        return m_tabs.at(m_keyIndex).id;
    return shownButtonIds().value(m_keyIndex - int(m_tabs.size()));
}

int ACPRibbon::keyboardIndex() const
{
    return hasFocus() && m_keyIndex < keyboardCount() ? m_keyIndex : -1;
}

void ACPRibbon::enterKeyboard()
{
    enterKeyboardAt(QRect());
}

void ACPRibbon::enterKeyboardAt(const QRect &part)
{
    if (!isVisible() || !isEnabled() || m_tabs.isEmpty())
        return;
    int index = std::max(m_currentTab, 0);
    const QStringList buttons = shownButtonIds();
    for (int i = 0; i < keyboardCount() && !part.isEmpty(); ++i) {
        const QRect drawn =
            i < m_tabs.size() ? tabRect(m_tabs.at(i).id) : buttonRect(buttons.at(i - m_tabs.size()));
        if (drawn == part) {
            index = i;
            break;
        }
    }
    QWidget *had = QApplication::focusWidget();
    if (had != this)
        m_keyReturn = had;
    setFocus(Qt::ShortcutFocusReason);
    moveKeyboard(index);
}

void ACPRibbon::leaveKeyboard()
{
    m_keyIndex = -1;
    update();
    if (!hasFocus())
        return;
    QWidget *back = m_keyReturn;
    m_keyReturn = nullptr;
    if (back && back->isVisible() && back->isEnabled() && back->window() == window())
        back->setFocus(Qt::ShortcutFocusReason);
    else
        clearFocus();
}

void ACPRibbon::moveKeyboard(int index)
{
    if (index < 0 || index >= keyboardCount())
        return;
    m_keyIndex = index;
    update();
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface *item = bar ? bar->focusChild() : nullptr;
    if (item) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(bar->indexOfChild(item));
        QAccessible::updateAccessibility(&focus);
    }
}

void ACPRibbon::keyPressEvent(QKeyEvent *e)
{
    if (m_keyIndex < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    const int tabs = int(m_tabs.size());
    const int buttons = keyboardCount() - tabs;
    const bool onTab = keyboardOnTab();
    // The row the keyboard is on: its first index and its length.
    const int first = onTab ? 0 : tabs;
    const int count = onTab ? tabs : buttons;
    const int step = isRightToLeft() ? -1 : 1;
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const int by = e->key() == Qt::Key_Right ? step : -step;
        moveKeyboard(first + (m_keyIndex - first + by + count) % count);
        return;
    }
    case Qt::Key_Home:
        moveKeyboard(first);
        return;
    case Qt::Key_End:
        moveKeyboard(first + count - 1);
        return;
    case Qt::Key_Down:
        if (onTab && buttons > 0)
            moveKeyboard(tabs);
        return;
    case Qt::Key_Up:
        if (!onTab)
            moveKeyboard(std::max(m_currentTab, 0));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const QString id = keyboardItem();
        if (onTab) {
            pressTab(id);
            return;
        }
        // The command may open a window or change the view: the focus is back where it was first.
        QPointer<ACPRibbon> self(this);
        leaveKeyboard();
        if (self)
            pressButton(id);
        return;
    }
    case Qt::Key_Escape:
        leaveKeyboard();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ACPRibbon::focusOutEvent(QFocusEvent *e)
{
    m_keyIndex = -1;
    update();
    QWidget::focusOutEvent(e);
}

bool ACPRibbon::isKeyboardKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Alt || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier);
}

bool ACPRibbon::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::MouseButtonPress) {
        m_altAlone = false;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != window() || !isVisible())
        return false;
    const auto *key = static_cast<QKeyEvent *>(e);
    if (type == QEvent::KeyPress) {
        if (key->key() != Qt::Key_Alt)
            m_altAlone = false;
        else if (!key->isAutoRepeat())
            m_altAlone = true;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            toggleKeyboard();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && m_altAlone) {
        m_altAlone = false;
        toggleKeyboard();
        return true;
    }
    return false;
}
