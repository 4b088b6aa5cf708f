#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Sets or removes a user's password: the new password typed twice into masked fields.
class FrmSetPassword : public QDialog
{
    Q_OBJECT
public:
    explicit FrmSetPassword(QWidget *parent = nullptr);

    // Shows the dialog for the user shown as userText. The new password ("" removes it), or
    // nothing when the dialog was cancelled.
    static std::optional<QString> ask(QWidget *parent, const QString &userText);

    // OK: equal entries close the dialog with the new password; different ones are refused.
    void CmdChangePassword_Click();
    std::optional<QString> PasswordText; // set by OK

    QLabel *Label1 = nullptr;
    QLineEdit *TxtNewPassword = nullptr;
    QLineEdit *TxtConfirmPassword = nullptr;
    QPushButton *CmdChangePassword = nullptr;
    QPushButton *CmdCancel = nullptr;
};
