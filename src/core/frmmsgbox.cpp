#include "frmmsgbox.h"

#include "languagetext.h"
#include "platform/prompt.h"

#include <QMessageBox>

int ShowMsgBox(const QString &prompt, int buttons, const QString &title)
{
    const QString caption = title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title;
    QVariant answer;
    if (Prompt::intercept({Prompt::MessageBox, prompt, caption, buttons, {}}, &answer))
        return answer.toInt();
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(prompt);
    switch (buttons) {
    case 1: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case 3: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case 4: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return buttons == 4 ? 7 : 2;
    }
}
