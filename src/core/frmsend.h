#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class RichTextBox;

// Sends the user's message to the maker: the message goes into an address of the maker's
// server that the browser opens.
class FrmSend : public QDialog
{
    Q_OBJECT
public:
    explicit FrmSend(QWidget *parent = nullptr);

    // Shows the window modal; tests answer it as the modal question "FrmSend".
    static void showModal(QWidget *parent = nullptr);

    // The address that carries a message; "" when the online services are off.
    static QString messageAddress(const QString &email, const QString &message);

    QLabel *LblEmail = nullptr;
    QLineEdit *TxtEmail = nullptr;
    QLabel *LblMessage = nullptr;
    RichTextBox *RT1 = nullptr;
    QPushButton *CmdSend = nullptr;
    QPushButton *Command1 = nullptr;

    void CmdSend_Click();
};
