#pragma once

#include <QAccessibleWidget>

class FlashCard;

// What assistive technology finds in a card view: while the side is covered, the cover alone, so
// that a screen reader does not read out the answer the cover hides; once the side is shown,
// every part of it. The interface asks the view at each call, so it follows the cover as it goes
// up and down. A view moved out of its window's area (a view filled ahead, the other side while
// one is full screen) is reported out of sight, without parts.
class CardViewAccessible : public QAccessibleWidget
{
public:
    explicit CardViewAccessible(FlashCard *view);

    // Makes card views take this interface; done once, by the first view made.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessible::State state() const override;

private:
    bool outOfSight() const;
    FlashCard *view() const;
    bool covered() const;
    QAccessibleInterface *cover() const;
};
