#include "frmchooselibrary.h"

#include "passwordbox.h"
#include "userstore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

FrmChooseLibrary::FrmChooseLibrary(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Design texts and colours: this dialog applies no interface language.
    setObjectName(QStringLiteral("FrmChooseLibrary"));
    setWindowTitle(QStringLiteral("Choose Library"));
    setFixedSizeTwips(this, 4695, 2715);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Choose a user and library:"));
    Label3 = label("Label3", QStringLiteral("User:"));
    Label2 = label("Label2", QStringLiteral("Flashcard set:"));
    CmbUsers = new QComboBox(this);
    CmbUsers->setObjectName(QStringLiteral("CmbUsers"));
    CmbLibraries = new QComboBox(this);
    CmbLibraries->setObjectName(QStringLiteral("CmbLibraries"));
    CmdOK = new QPushButton(QStringLiteral("&OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &FrmChooseLibrary::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmChooseLibrary::reject);

    placeTwips(Label1, 120, 120, 4455, 315);
    placeTwips(Label3, 120, 600, 1455, 315);
    placeTwips(CmbUsers, 1620, 555, 2955, 375);
    placeTwips(Label2, 120, 1140, 1455, 315);
    placeTwips(CmbLibraries, 1620, 1095, 2955, 375);
    placeTwips(CmdOK, 1800, 2160, 1335, 375);
    placeTwips(CmdCancel, 3240, 2160, 1335, 375);

    Database::OpenDB();
    for (const UserStore::User &u : UserStore::listUsers()) {
        m_userIds.append(u.id);
        CmbUsers->addItem(u.name);
    }
    connect(CmbUsers, &QComboBox::currentIndexChanged, this, &FrmChooseLibrary::CmbUsers_Click);
    if (!m_userIds.isEmpty()) {
        CmbUsers->setCurrentIndex(0);
        CmbUsers_Click();
    }
}

void FrmChooseLibrary::CmbUsers_Click()
{
    CmbLibraries->clear();
    m_libraryIds.clear();
    const int index = CmbUsers->currentIndex();
    if (index < 0 || index >= m_userIds.size())
        return;
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT id, libraryname FROM libraries WHERE userid=? ORDER BY id"),
                        {m_userIds.at(index)});
    while (q.next()) {
        m_libraryIds.append(q.value(0).toInt());
        CmbLibraries->addItem(q.value(1).toString());
    }
    if (!m_libraryIds.isEmpty())
        CmbLibraries->setCurrentIndex(0);
}

bool FrmChooseLibrary::choose(int userId, int setId)
{
    const int u = int(m_userIds.indexOf(userId));
    if (u < 0)
        return false;
    CmbUsers->setCurrentIndex(u);
    CmbUsers_Click();
    const int l = int(m_libraryIds.indexOf(setId));
    CmbLibraries->setCurrentIndex(l);
    return l >= 0;
}

void FrmChooseLibrary::CmdOK_Click()
{
    const int u = CmbUsers->currentIndex();
    const int l = CmbLibraries->currentIndex();
    if (u < 0 || u >= m_userIds.size() || l < 0 || l >= m_libraryIds.size())
        return;
    const int userId = m_userIds.at(u);
    AppState &s = appState();
    // Another user's sets open only with that user's password.
    if (userId != s.UserId()) {
        const std::optional<UserStore::User> user = UserStore::user(userId);
        if (!user)
            return;
        if (!user->password.isEmpty()) {
            const QString typed = ShowPasswordBox(GetLangText(QStringLiteral("%94%")),
                                                  GetLangText(QStringLiteral("%208%")) + user->name);
            if (!UserStore::checkPassword(userId, typed)) {
                ShowMsgBox(GetLangText(QStringLiteral("%147%")));
                return;
            }
        }
    }
    s.SetLibraryId(m_libraryIds.at(l));
    s.SetUserId(userId);
    accept();
}

void FrmChooseLibrary::ask(QWidget *parent)
{
    FrmChooseLibrary dialog(parent);
    // A test answers with [user id, set id]; no answer is Cancel.
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, QString(), dialog.windowTitle(), 0, QStringLiteral("FrmChooseLibrary")},
            &answer)) {
        const QVariantList ids = answer.toList();
        if (ids.size() == 2 && dialog.choose(ids.at(0).toInt(), ids.at(1).toInt()))
            dialog.CmdOK_Click();
        return;
    }
    centreOnScreen(&dialog);
    dialog.exec();
}
