#include "frmchangeuser.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"
#include "setstore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QSqlQuery otherUsers()
{
    Database::OpenDB();
    return Database::query(
        QStringLiteral("SELECT id, username FROM users WHERE id<>? AND deleted=0 ORDER BY id"),
        {appState().UserId()});
}
} // namespace

FrmChangeUser::FrmChangeUser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmChangeUser"));
    setWindowTitle(QStringLiteral("Change User"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFixedSizeTwips(this, 4575, 1935);

    Label1 = new QLabel(QStringLiteral("Please Select a user."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));
    CmbUsers = new QComboBox(this);
    Label1->setBuddy(CmbUsers); // names the list for screen readers
    CmbUsers->setObjectName(QStringLiteral("CmbUsers"));
    CmbUsers->setEditable(true);
    CmbUsers->setInsertPolicy(QComboBox::NoInsert);
    CmbUsers->setFont(tahomaFont(9.75));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &FrmChangeUser::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmChangeUser::reject);

    QSqlQuery q = otherUsers();
    while (q.next()) {
        m_userIds.append(q.value(0).toInt());
        CmbUsers->addItem(q.value(1).toString());
    }
    CmbUsers->setCurrentIndex(m_userIds.isEmpty() ? -1 : 0);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmChangeUser"));
    placeTwips(Label1, 120, 120, 4335, 375);
    placeTwips(CmbUsers, 120, 540, 4335, 375);
    placeTwips(CmdOK, 1680, 1320, 1335, 375);
    placeTwips(CmdCancel, 3120, 1320, 1335, 375);
}

bool FrmChangeUser::hasOtherUsers()
{
    QSqlQuery q = otherUsers();
    return q.next();
}

bool FrmChangeUser::chooseUser(int userId)
{
    const int index = int(m_userIds.indexOf(userId));
    CmbUsers->setCurrentIndex(index);
    return index >= 0;
}

void FrmChangeUser::CmdOK_Click()
{
    // A name typed into the box that is no listed user chooses nobody.
    const int index = CmbUsers->currentIndex();
    if (index < 0 || index >= m_userIds.size() || CmbUsers->currentText() != CmbUsers->itemText(index))
        return;
    SetStore::changeOwner(libraryID, m_userIds.at(index));
    m_given = true;
    accept();
}

bool FrmChangeUser::ask(QWidget *parent, int setId)
{
    FrmChangeUser dialog(parent);
    dialog.libraryID = setId;
    // A test answers with the id of the user it chooses; no answer is Cancel.
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, QString(), dialog.windowTitle(), 0, QStringLiteral("FrmChangeUser")}, &answer)) {
        if (answer.isValid() && dialog.chooseUser(answer.toInt()))
            dialog.CmdOK_Click();
        return dialog.m_given;
    }
    centreOnScreen(&dialog);
    dialog.exec();
    return dialog.m_given;
}
