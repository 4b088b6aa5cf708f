#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

// Takes the mouse for a widget where its window is cut through (a see-through hole made by a
// window shape): the shape lets the screen beneath show, and the mouse would pass through it to
// whatever lies below. An invisible window of the X display, which draws nothing, lies over the
// widget's place on the screen and hands what the mouse does there to the widget as the widget's
// own mouse events, with the widget's cursor. It follows the widget's place and shows while the
// widget does. Where the display is not X11 it does nothing (isActive() is false).
class InputOnlyArea : public QObject
{
public:
    explicit InputOnlyArea(QWidget *target);
    ~InputOnlyArea() override;

    bool isActive() const { return m_window != 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void readEvents();

    QPointer<QWidget> m_target;
    void *m_display = nullptr; // Display *
    unsigned long m_window = 0;
    unsigned long m_cursor = 0;
    QSocketNotifier *m_notifier = nullptr;
    bool m_mapped = false;
};
