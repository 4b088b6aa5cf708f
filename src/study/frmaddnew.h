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

    explicit FrmAddNew(QWidget *parent = nullptr);

    // Shows the window modally (tests answer through the question seam with [choice, count]) and
    // leaves the answer in AddNewChoice and AddNewCount.
    static void ask(QWidget *parent = nullptr);

    static int AddNewChoice;
    static int AddNewCount; // keeps its value when the box holds no valid number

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
};
