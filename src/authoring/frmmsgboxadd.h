#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question about a spreadsheet row whose title the set already has: Yes, Yes to All, No and
// No to All.
class FrmMsgBoxAdd : public QDialog
{
    Q_OBJECT

public:
    explicit FrmMsgBoxAdd(QWidget *parent = nullptr);

    // The answer: 1 Yes, 0 No, 3 Yes to All, 2 No to All; 0 when the window is closed otherwise.
    static inline int AddPromptResult = 0;

    // Asks about a title and returns the answer.
    static int ask(const QString &title, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QPushButton *CmdYes = nullptr;
    QPushButton *CmdYesToAll = nullptr;
    QPushButton *CmdNo = nullptr;
    QPushButton *CmdNoToAll = nullptr;
};
