#include "frmimportuser.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "library/passwordbox.h"
#include "library/userstore.h"
#include "platform/widgets/prompt.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

FrmImportUser::FrmImportUser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmImportUser"));
    setWindowTitle(QStringLiteral("Import"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFixedSizeTwips(this, 4575, 2295);

    Label1 = new QLabel(QStringLiteral("Import the file for which user?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));
    LblFile = new QLabel(this);
    LblFile->setObjectName(QStringLiteral("LblFile"));
    LblFile->setFont(tahomaFont(8.25));
    LblFile->setTextFormat(Qt::PlainText);
    // A label aligns by its text's own direction; a Latin file name keeps to the window's side.
    LblFile->setAlignment((appState().isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                          Qt::AlignVCenter);
    CmbUsers = new QComboBox(this);
    Label1->setBuddy(CmbUsers); // names the list for screen readers
    CmbUsers->setObjectName(QStringLiteral("CmbUsers"));
    CmbUsers->setFont(tahomaFont(9.75));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &FrmImportUser::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmImportUser::reject);

    for (const UserStore::User &user : UserStore::listUsers()) {
        m_userIds.append(user.id);
        CmbUsers->addItem(user.name);
    }
    CmbUsers->setCurrentIndex(m_userIds.isEmpty() ? -1 : 0);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmImportUser"));
    placeTwips(Label1, 120, 120, 4335, 375);
    placeTwips(LblFile, 120, 480, 4335, 300);
    placeTwips(CmbUsers, 120, 900, 4335, 375);
    placeTwips(CmdOK, 1680, 1680, 1335, 375);
    placeTwips(CmdCancel, 3120, 1680, 1335, 375);
}

bool FrmImportUser::chooseUser(int userId)
{
    const int index = int(m_userIds.indexOf(userId));
    CmbUsers->setCurrentIndex(index);
    return index >= 0;
}

int FrmImportUser::chosenUser() const
{
    const int index = CmbUsers->currentIndex();
    return index >= 0 && index < m_userIds.size() ? m_userIds.at(index) : 0;
}

std::optional<int> FrmImportUser::ask(QWidget *parent, const QString &fileName)
{
    FrmImportUser dialog(parent);
    dialog.LblFile->setText(fileName);
    int userId = 0;
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, fileName, dialog.windowTitle(), 0, QStringLiteral("FrmImportUser")},
                          &answer)) {
        if (answer.isValid() && dialog.chooseUser(answer.toInt()))
            userId = dialog.chosenUser();
    } else {
        centreOnScreen(&dialog);
        if (dialog.exec() == QDialog::Accepted)
            userId = dialog.chosenUser();
    }
    if (userId == 0)
        return std::nullopt;
    const std::optional<UserStore::User> user = UserStore::user(userId);
    if (!user || !AskUserPassword(userId, PasswordCancel::Quiet))
        return std::nullopt;
    return userId;
}
