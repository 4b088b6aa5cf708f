#include "frmsetpassword.h"

#include "core/appstate.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmSetPassword::FrmSetPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmSetPassword"));
    setWindowTitle(QStringLiteral("Set Password"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFixedSizeTwips(this, 4635, 2325);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setTextFormat(Qt::PlainText);

    auto field = [this](const char *name, const QString &placeholderKey) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setFont(tahomaFont(9.75));
        edit->setAlignment(Qt::AlignCenter);
        edit->setEchoMode(QLineEdit::Password);
        edit->setPlaceholderText(GetLangText(placeholderKey));
        edit->setAccessibleName(edit->placeholderText()); // the words shown in it name it
        return edit;
    };
    TxtNewPassword = field("TxtNewPassword", QStringLiteral("%139%"));
    TxtConfirmPassword = field("TxtConfirmPassword", QStringLiteral("%62%"));

    CmdChangePassword = kitButton(this, QStringLiteral("CmdChangePassword"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    CmdChangePassword->setDefault(true);
    connect(CmdChangePassword, &QPushButton::clicked, this, &FrmSetPassword::CmdChangePassword_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmSetPassword::reject);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmSetPassword"));

    placeTwips(Label1, 840, 60, 3015, 555);
    placeTwips(TxtNewPassword, 840, 600, 3015, 375);
    placeTwips(TxtConfirmPassword, 840, 1080, 3015, 375);
    placeTwips(CmdChangePassword, 1740, 1800, 1335, 375);
    placeTwips(CmdCancel, 3180, 1800, 1335, 375);
    setTabOrder(TxtNewPassword, TxtConfirmPassword);
    setTabOrder(TxtConfirmPassword, CmdChangePassword);
    setTabOrder(CmdChangePassword, CmdCancel);
    TxtNewPassword->setFocus();
}

void FrmSetPassword::CmdChangePassword_Click()
{
    if (TxtConfirmPassword->text() != TxtNewPassword->text()) {
        TxtNewPassword->clear();
        TxtConfirmPassword->clear();
        ShowMsgBox(GetLangText(QStringLiteral("%185%")));
        TxtNewPassword->setFocus();
        return;
    }
    PasswordText = TxtNewPassword->text();
    accept();
}

std::optional<QString> FrmSetPassword::ask(QWidget *parent, const QString &userText)
{
    FrmSetPassword dialog(parent);
    dialog.Label1->setText(userText);
    // A test answers with the two entries (or one text for both); no answer is Cancel.
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, userText, dialog.windowTitle(), 0, QStringLiteral("FrmSetPassword")}, &answer)) {
        if (!answer.isValid())
            return std::nullopt;
        const QStringList entries = answer.toStringList();
        dialog.TxtNewPassword->setText(entries.value(0));
        dialog.TxtConfirmPassword->setText(entries.size() > 1 ? entries.at(1) : entries.value(0));
        dialog.CmdChangePassword_Click();
        return dialog.PasswordText;
    }
    centreOnScreen(&dialog);
    dialog.exec();
    return dialog.PasswordText;
}
