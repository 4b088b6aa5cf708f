#include "cardviewaccessible.h"

#include "flashcard.h"

namespace {
QAccessibleInterface *cardViewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("FlashCard") && object && object->isWidgetType())
        return new CardViewAccessible(static_cast<FlashCard *>(object));
    return nullptr;
}
} // namespace

CardViewAccessible::CardViewAccessible(FlashCard *view) : QAccessibleWidget(view, QAccessible::Pane) {}

void CardViewAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(cardViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

FlashCard *CardViewAccessible::view() const
{
    return static_cast<FlashCard *>(widget());
}

bool CardViewAccessible::covered() const
{
    return view()->showState() == 0 && view()->PicCover && !view()->PicCover->isHidden();
}

QAccessibleInterface *CardViewAccessible::cover() const
{
    return QAccessible::queryAccessibleInterface(view()->PicCover);
}

bool CardViewAccessible::outOfSight() const
{
    const QWidget *parent = view()->parentWidget();
    return parent && !parent->rect().intersects(view()->geometry());
}

QAccessible::State CardViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (outOfSight()) {
        s.invisible = true;
        s.offscreen = true;
    }
    return s;
}

int CardViewAccessible::childCount() const
{
    if (outOfSight())
        return 0;
    return covered() ? 1 : QAccessibleWidget::childCount();
}

QAccessibleInterface *CardViewAccessible::child(int index) const
{
    if (outOfSight())
        return nullptr;
    if (covered())
        return index == 0 ? cover() : nullptr;
    return QAccessibleWidget::child(index);
}

int CardViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (outOfSight())
        return -1;
    if (covered())
        return child && child->object() == view()->PicCover ? 0 : -1;
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface *CardViewAccessible::childAt(int x, int y) const
{
    if (outOfSight())
        return nullptr;
    if (!covered())
        return QAccessibleWidget::childAt(x, y);
    QAccessibleInterface *c = cover();
    return c && c->rect().contains(x, y) ? c : nullptr;
}
