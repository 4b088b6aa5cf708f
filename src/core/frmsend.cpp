#include "frmsend.h"

#include "appstate.h"
#include "frmmain.h"
#include "languagetext.h"
#include "platform/processes/shellapp.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "textencoders.h"
#include "updatecheck.h"
#include "windowlook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmSend::FrmSend(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmSend"));
    setWindowTitle(QStringLiteral("Send Message"));
    setFixedSizeTwips(this, 5190, 4080);
    if (FrmMain *main = FrmMain::instance())
        setWindowIcon(main->windowIcon());

    LblEmail = new QLabel(QStringLiteral("Email:"), this);
    LblEmail->setObjectName(QStringLiteral("LblEmail"));
    LblEmail->setFont(tahomaFont(9.75));
    TxtEmail = new QLineEdit(this);
    TxtEmail->setObjectName(QStringLiteral("TxtEmail"));
    TxtEmail->setFont(tahomaFont(9.75));
    TxtEmail->setAlignment(Qt::AlignCenter);
    LblMessage = new QLabel(QStringLiteral("Message:"), this);
    LblMessage->setObjectName(QStringLiteral("LblMessage"));
    LblMessage->setFont(tahomaFont(9.75));
    RT1 = new RichTextBox(this);
    // The labels name the boxes for screen readers.
    LblEmail->setBuddy(TxtEmail);
    LblMessage->setBuddy(RT1);
    RT1->setObjectName(QStringLiteral("RT1"));
    CmdSend = kitButton(this, QStringLiteral("CmdSend"), QStringLiteral("Send"));
    Command1 = kitButton(this, QStringLiteral("Command1"), QStringLiteral("Exit"));
    connect(CmdSend, &QPushButton::clicked, this, &FrmSend::CmdSend_Click);
    // The cancel button: Esc closes the window as it does.
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmSend"));
    placeTwips(LblEmail, 120, 120, 4950, 300);
    placeTwips(TxtEmail, 120, 420, 4950, 345);
    placeTwips(LblMessage, 120, 900, 4950, 300);
    placeTwips(RT1, 120, 1200, 4950, 2220);
    placeTwips(CmdSend, 2250, 3570, 1335, 375);
    placeTwips(Command1, 3735, 3570, 1335, 375);
    TxtEmail->setFocus();
}

void FrmSend::showModal(QWidget *parent)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), QString(), 0, QStringLiteral("FrmSend")}, &answer))
        return;
    FrmSend window(parent);
    centreOnScreen(&window);
    window.exec();
}

QString FrmSend::messageAddress(const QString &email, const QString &message)
{
    const AppState &s = appState();
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const QString full = QStringLiteral("Email: ") + email + QStringLiteral("<br>") + text;
    return UpdateCheck::serviceUrl(QStringLiteral("/quendalbox/sendmessage?uid=") +
                                   UpdateCheck::queryValue(s.UniqueId) + QStringLiteral("&ver=") +
                                   UpdateCheck::queryValue(s.AppVersion) + QStringLiteral("& msg=") +
                                   UrlEncode(full));
}

void FrmSend::CmdSend_Click()
{
    const QString text = RT1->Text();
    if (text.size() < 3 || !UpdateCheck::servicesSetUpOrSaySo())
        return;
    const QString address = messageAddress(TxtEmail->text(), text);
    if (address.isEmpty())
        return;
    ShellOpen(address);
    close();
}
