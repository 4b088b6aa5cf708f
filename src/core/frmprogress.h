#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// The progress window of long jobs. The job shows it (not modal), writes its message into Label1,
// sets PValue as it advances, lets pending events run so the window paints, and tests
// ProgressCancelled between steps where it offers cancelling; it deletes the window at the end.
class FrmProgress : public QWidget
{
    Q_OBJECT
public:
    explicit FrmProgress(QWidget *parent = nullptr);

    // Per cent 0..100: the bar and the number follow; a value outside draws a full bar and keeps
    // the number. Reading gives the last value set (0 before the first).
    int PValue() const { return m_value; }
    void setPValue(int value);

    // Cleared when a progress window loads, set by its Cancel button.
    static inline bool ProgressCancelled = false;

    // The bar's width in twips (the design unit), for the layout and its checks.
    double barWidthTwips() const { return m_barWidth; }

    QLabel *Label1 = nullptr; // the job's message
    QFrame *Shape1 = nullptr; // the frame of the bar
    QFrame *Shape2 = nullptr; // the bar
    QLabel *Label2 = nullptr; // the number
    QPushButton *CmdCancel = nullptr;

private:
    void placeBar();

    int m_value = 0;
    double m_barWidth = 30;
};
