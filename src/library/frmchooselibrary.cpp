#include "frmchooselibrary.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "passwordbox.h"
#include "platform/widgets/prompt.h"
#include "userstore.h"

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
    // The labels name the lists for screen readers.
    Label3->setBuddy(CmbUsers);
    Label2->setBuddy(CmbLibraries);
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
    m_choice = SetChoice(CmbUsers, CmbLibraries);
    for (const UserStore::User &u : UserStore::listUsers())
        m_choice.addUser(u.id, u.name);
    connect(CmbUsers, &QComboBox::currentIndexChanged, this, &FrmChooseLibrary::CmbUsers_Click);
    if (!m_choice.userIds().isEmpty()) {
        CmbUsers->setCurrentIndex(0);
        CmbUsers_Click();
    }
}

void FrmChooseLibrary::CmbUsers_Click()
{
    m_choice.fillSets();
}

bool FrmChooseLibrary::choose(int userId, int setId)
{
    return m_choice.choose(userId, setId);
}

void FrmChooseLibrary::CmdOK_Click()
{
    const int userId = m_choice.userId();
    const int setId = m_choice.setId();
    if (userId == 0 || setId == 0)
        return;
    AppState &s = appState();
    // Another user's sets open only with that user's password.
    if (userId != s.UserId()) {
        const std::optional<UserStore::User> user = UserStore::user(userId);
        if (!user)
            return;
        if (!user->password.isEmpty()) {
            const QString typed = ShowPasswordBox(GetLangText(QStringLiteral("%94%")),
                                                  GetLangText(QStringLiteral("%208%")) + user->name)
                                      .value_or(QString());
            if (!UserStore::checkPassword(userId, typed)) {
                ShowMsgBox(GetLangText(QStringLiteral("%147%")));
                return;
            }
        }
    }
    s.SetLibraryId(setId);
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
