#pragma once

#include <QDialog>

class QObject;

// A modal window standing open while a test answers a question, as the program's own window
// would: what the test does meanwhile meets a program with a question open.
class OpenQuestion
{
public:
    OpenQuestion();
    ~OpenQuestion();

    QDialog &window() { return m_window; }
    // The window is the active modal window (it is, unless the wait for it ran into the guard).
    bool isOpen() const;

    // Presses a control through its accessibility interface, as a screen reader does.
    static void press(QObject *control);

private:
    QDialog m_window;
};
