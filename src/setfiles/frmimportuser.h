#pragma once

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

// Asks which user a file named on the command line is imported for. A user with a password is
// chosen only once that password is typed.
class FrmImportUser : public QDialog
{
    Q_OBJECT
public:
    explicit FrmImportUser(QWidget *parent = nullptr);

    // The user chosen, none on Cancel or a wrong password. A test answers with a user's id.
    static std::optional<int> ask(QWidget *parent, const QString &fileName);

    bool chooseUser(int userId);
    int chosenUser() const;

    QLabel *Label1 = nullptr;
    QLabel *LblFile = nullptr;
    QComboBox *CmbUsers = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    QList<int> m_userIds; // parallel to CmbUsers
};
