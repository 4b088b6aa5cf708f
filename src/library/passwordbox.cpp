#include "passwordbox.h"

#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"
#include "userstore.h"

#include <QLineEdit>

std::optional<QString> ShowPasswordBox(const QString &prompt, const QString &title)
{
    const QString caption = title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title;
    QVariant answer;
    if (Prompt::intercept({Prompt::InputBox, prompt, caption, 0, QString()}, &answer))
        return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
    FrmInputBox box;
    box.Label1->setText(prompt);
    box.setWindowTitle(caption);
    box.Text1->setEchoMode(QLineEdit::Password);
    FrmInputBox::InputBoxResult.clear();
    centreOnScreen(&box);
    const bool typed = box.exec() == QDialog::Accepted;
    // The box keeps its answer in a shared value; a password must not stay there.
    const QString text = FrmInputBox::InputBoxResult;
    FrmInputBox::InputBoxResult.clear();
    return typed ? std::optional<QString>(text) : std::nullopt;
}

bool AskUserPassword(int userId, PasswordCancel cancel)
{
    const std::optional<UserStore::User> user = UserStore::user(userId);
    if (!user || user->password.isEmpty())
        return true;
    const std::optional<QString> typed = ShowPasswordBox(GetLangText(QStringLiteral("%94%")),
                                                         GetLangText(QStringLiteral("%208%")) + user->name);
    if (!typed && cancel == PasswordCancel::Quiet)
        return false;
    if (UserStore::checkPassword(userId, typed.value_or(QString())))
        return true;
    ShowMsgBox(GetLangText(QStringLiteral("%147%")), 0, QString());
    return false;
}
