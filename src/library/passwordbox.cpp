#include "passwordbox.h"

#include "userstore.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/prompt.h"

#include <QLineEdit>

QString ShowPasswordBox(const QString &prompt, const QString &title)
{
    const QString caption = title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title;
    QVariant answer;
    if (Prompt::intercept({Prompt::InputBox, prompt, caption, 0, QString()}, &answer))
        return answer.toString();
    FrmInputBox box;
    box.Label1->setText(prompt);
    box.setWindowTitle(caption);
    box.Text1->setEchoMode(QLineEdit::Password);
    FrmInputBox::InputBoxResult.clear();
    centreOnScreen(&box);
    box.exec();
    // The box keeps its answer in a shared value; a password must not stay there.
    const QString typed = FrmInputBox::InputBoxResult;
    FrmInputBox::InputBoxResult.clear();
    return typed;
}

bool AskUserPassword(int userId)
{
    const std::optional<UserStore::User> user = UserStore::user(userId);
    if (!user || user->password.isEmpty())
        return true;
    const QString typed = ShowPasswordBox(GetLangText(QStringLiteral("%94%")),
                                          GetLangText(QStringLiteral("%208%")) + user->name);
    if (UserStore::checkPassword(userId, typed))
        return true;
    ShowMsgBox(GetLangText(QStringLiteral("%147%")), 0, QString());
    return false;
}
