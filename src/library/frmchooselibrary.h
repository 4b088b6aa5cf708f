#pragma once

#include "setchoice.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;

// Chooses a user and one of that user's sets as the current ones, for a window that needs a set
// while none is open. Choosing another user than the current one asks that user's password.
class FrmChooseLibrary : public QDialog
{
    Q_OBJECT
public:
    explicit FrmChooseLibrary(QWidget *parent = nullptr);

    // Shows the dialog modal; afterwards the current set is the chosen one, or still 0.
    static void ask(QWidget *parent = nullptr);

    void CmbUsers_Click();
    void CmdOK_Click();
    bool choose(int userId, int setId);

    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *CmbUsers = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *CmbLibraries = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    SetChoice m_choice; // CmbUsers and CmbLibraries with their ids
};
