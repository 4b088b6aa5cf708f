#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;

// Gives a set with all its cards to another user.
class FrmChangeUser : public QDialog
{
    Q_OBJECT
public:
    explicit FrmChangeUser(QWidget *parent = nullptr);

    // Shows the dialog for the set; true when the set was given away.
    static bool ask(QWidget *parent, int setId);
    // Whether there is a user other than the current one to give a set to.
    static bool hasOtherUsers();

    int libraryID = 0;
    void CmdOK_Click();
    bool chooseUser(int userId);

    QLabel *Label1 = nullptr;
    QComboBox *CmbUsers = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    QList<int> m_userIds; // parallel to CmbUsers
    bool m_given = false;
};
