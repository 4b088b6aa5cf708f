#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks how many new cards to take into box 1, and in which order.
class FrmAddNew : public QDialog
{
    Q_OBJECT
public:
    enum Choice { OrderOfArrival = 6, Random = 7, Cancelled = 2 };

    // How many new cards to take, and in which order; Cancel (or the close box) until OK.
    struct Answer
    {
        Choice choice = Cancelled;
        int count = 0;
    };

    explicit FrmAddNew(QWidget *parent = nullptr);

    // The answer given in this window. Another window of its kind may have been answered while
    // this one stood open: each keeps its own.
    Answer answer() const { return m_answer; }

    // Shows the window modally (tests answer through the question seam with [choice, count]) and
    // returns its answer.
    static Answer ask(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *TxtNum = nullptr;
    QRadioButton *OptOrder = nullptr;
    QRadioButton *OptRandom = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;
    QTimer Timer1;

private:
    void onOk();
    // The count of the answer that follows: the number typed, or the count last asked for when
    // the box holds none (empty, too large), 0 before the first in the run.
    static int takeCount(const QString &typed);

    static inline int s_lastCount = 0;
    Answer m_answer;
};
