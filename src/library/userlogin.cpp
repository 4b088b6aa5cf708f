#include "userlogin.h"

#include "cards/pronunciationstore.h"
#include "core/appstate.h"
#include "core/frminputbox.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmsend.h"
#include "core/languagetext.h"
#include "core/restart.h"
#include "core/windowlook.h"
#include "defaultpictures.h"
#include "designtext.h"
#include "frmsetpassword.h"
#include "nameeditdelegate.h"
#include "passwordbox.h"
#include "passwordhash.h"
#include "picturepicker.h"
#include "platform/pictures/picturesaside.h"
#include "platform/processes/shellapp.h"
#include "usersettings.h"
#include "userstore.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int LoginButtonWidth = 1935;
constexpr int LoginButtonHeight = 420;
} // namespace

UserLogin::UserLogin(QWidget *parent)
    : ChooserView(QStringLiteral("UserLogin"), QStringLiteral("User Login"),
                  {PicturePicker::Side, QSize(PicturePicker::Side + 36, PicturePicker::Side + 40), true,
                   "usernameeditor"},
                  parent)
{
    const auto button = &ChooserView::commandButton;
    CmdNewUser = button(Picture1, "CmdNewUser", QStringLiteral("&New"), QStringLiteral("Make A New User"));
    CmdAddPicture = button(Picture1, "CmdAddPicture", QStringLiteral("&Change Picture"),
                           QStringLiteral("Capture an Image for User"));
    CmdSetPassword = button(Picture1, "CmdSetPassword", QStringLiteral("&Set Password"),
                            QStringLiteral("Set/Remove Password"));
    CmdDelete = button(Picture1, "CmdDelete", QStringLiteral("&Delete"), QStringLiteral("Delete User"));
    CmdContinue = button(this, "CmdContinue", QStringLiteral("Continue"),
                         QStringLiteral("show Selected User's FlashCard sets"));
    CmdUserOptions = button(this, "CmdUserOptions", QStringLiteral("&Options"), QString());

    MnuPicture = new QMenu(this);
    MnuPicture->setObjectName(QStringLiteral("MnuPicture"));
    ChangeImageFromCaptureMnu = MnuPicture->addAction(QStringLiteral("Capture from the &screen"));
    ChangeImageFromCaptureMnu->setObjectName(QStringLiteral("ChangeImageFromCaptureMnu"));
    ChangeImageFromFileMnu = MnuPicture->addAction(QStringLiteral("Picture &file..."));
    ChangeImageFromFileMnu->setObjectName(QStringLiteral("ChangeImageFromFileMnu"));

    MnuOption = new QMenu(this);
    MnuOption->setObjectName(QStringLiteral("MnuOption"));
    MnuEnglish = MnuOption->addAction(QStringLiteral("English"));
    MnuEnglish->setObjectName(QStringLiteral("MnuEnglish"));
    MnuPersian = MnuOption->addAction(QStringLiteral("Persian"));
    MnuPersian->setObjectName(QStringLiteral("MnuPersian"));
    MnuSend = MnuOption->addAction(QStringLiteral("Send Message to Morvik"));
    MnuSend->setObjectName(QStringLiteral("MnuSend"));

    connect(CmdContinue, &QPushButton::clicked, this, [this] { guarded([this] { CmdContinue_Click(); }); });
    connect(CmdNewUser, &QPushButton::clicked, this, [this] { guarded([this] { CmdNewUser_Click(); }); });
    connect(CmdDelete, &QPushButton::clicked, this, [this] { guarded([this] { CmdDelete_Click(); }); });
    connect(CmdSetPassword, &QPushButton::clicked, this,
            [this] { guarded([this] { CmdSetPassword_Click(); }); });
    connect(CmdAddPicture, &QPushButton::clicked, this, [this] { popupBelow(MnuPicture, CmdAddPicture); });
    connect(ChangeImageFromCaptureMnu, &QAction::triggered, this,
            [this] { guarded([this] { ChangeImageFromCaptureMnu_Click(); }); });
    connect(ChangeImageFromFileMnu, &QAction::triggered, this,
            [this] { guarded([this] { ChangeImageFromFileMnu_Click(); }); });
    connect(CmdUserOptions, &QPushButton::clicked, this, [this] { popupBelow(MnuOption, CmdUserOptions); });
    connect(MnuEnglish, &QAction::triggered, this, [this] { guarded([this] { MnuEnglish_Click(); }); });
    connect(MnuPersian, &QAction::triggered, this, [this] { guarded([this] { MnuPersian_Click(); }); });
    connect(MnuSend, &QAction::triggered, this, &UserLogin::MnuSend_Click);
    connect(ListUsers, &QListWidget::itemDoubleClicked, this,
            [this] { guarded([this] { CmdContinue_Click(); }); });
    connect(ListUsers, &QListWidget::currentItemChanged, this, [this] { SetPic(selectedUserId()); });
    connect(ListUsers, &QListWidget::itemClicked, this, [this] { SetPic(selectedUserId()); });

    guarded([this] { SetUsers(); });
    ApplyLanguage(this, QStringLiteral("UserLogin"));
    // Pop-up menus are windows of their own: they do not take the view's direction.
    if (appState().isRightToLeft()) {
        for (QMenu *menu : findChildren<QMenu *>())
            menu->setLayoutDirection(Qt::RightToLeft);
    }
    Label1->setText(designText(QStringLiteral("%206%"), Label1->text()));
    Label2->setText(designText(QStringLiteral("%166%"), QString()));
    CmdNewUser->setText(designText(QStringLiteral("%141%"), CmdNewUser->text()));
    CmdDelete->setText(designText(QStringLiteral("%73%"), CmdDelete->text()));
    CmdContinue->setText(designText(QStringLiteral("%64%"), CmdContinue->text()));
    setDesign({585,
               LoginButtonWidth,
               {{CmdNewUser, 120, LoginButtonHeight},
                {CmdAddPicture, 600, LoginButtonHeight},
                {CmdSetPassword, 1080, LoginButtonHeight},
                {CmdDelete, 1560, LoginButtonHeight}},
               CmdContinue,
               CmdUserOptions});
    layoutView();
}

QString UserLogin::shownName(const QString &name)
{
    return name.size() > 9 ? name.left(7) + QStringLiteral("...") : name;
}

QString UserLogin::Encode(const QString &text)
{
    return PasswordHash::make(text);
}

void UserLogin::LoadUserSettings()
{
    UserSettings::load();
}

int UserLogin::selectedUserId() const
{
    const QListWidgetItem *item = ListUsers->currentItem();
    return item && item->isSelected() ? item->data(IdRole).toInt() : 0;
}

QImage UserLogin::pictureOf(int userId)
{
    const QString path = UserStore::picturePath(userId);
    // A file of under two bytes stands for no picture.
    if (QFileInfo(path).size() >= 2) {
        const PicturesAside::Look look = listedPictures()->ofFile(path);
        if (look.state == PicturesAside::State::Shown)
            return look.picture.toImage();
    }
    return DefaultPictures::user();
}

void UserLogin::SetUsers()
{
    const int position = ListUsers->currentRow();
    ListUsers->clear();
    for (const UserStore::User &user : UserStore::listUsers()) {
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(pictureOf(user.id))), QString());
        item->setData(IdRole, user.id);
        nameItem(item, user.name, shownName(user.name));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        ListUsers->addItem(item);
    }
    if (ListUsers->count() == 0)
        return;
    ListUsers->setCurrentRow(position >= 0 && position < ListUsers->count() ? position : 0);
    SetPic(selectedUserId());
}

void UserLogin::SetPic(int userId)
{
    showPicture(QPixmap::fromImage(pictureOf(userId)), userId);
}

void UserLogin::pictureDrawn()
{
    for (int row = 0; row < ListUsers->count(); ++row) {
        QListWidgetItem *item = ListUsers->item(row);
        item->setIcon(QIcon(QPixmap::fromImage(pictureOf(item->data(IdRole).toInt()))));
    }
    if (const int id = selectedUserId())
        SetPic(id);
}

void UserLogin::CmdContinue_Click()
{
    const int id = currentId();
    const std::optional<UserStore::User> user = UserStore::user(id);
    if (!user)
        return;
    if (!ownPasswordGiven(*user))
        return;
    login(id, user->name, !user->password.isEmpty());
}

bool UserLogin::ownPasswordGiven(const UserStore::User &user)
{
    // A cancelled question is a wrong password here, with its message.
    return AskUserPassword(user.id, PasswordCancel::Wrong);
}

void UserLogin::login(int userId, const QString &fullName, bool passwordChecked)
{
    AppState &s = appState();
    s.SetUserId(userId);
    UserSettings::resetToStart();
    s.UserName = fullName;
    SetPic(userId);
    s.UserPicture = pictureOf(userId);
    auto greet = [&] { PronounceWord(QStringLiteral("Wellcome ") + fullName, true); };
    if (passwordChecked) {
        LoadUserSettings();
        greet();
    } else {
        greet();
        LoadUserSettings();
    }
    if (FrmMain *main = FrmMain::instance())
        main->LoadLibrary();
}

void UserLogin::CmdNewUser_Click()
{
    for (;;) {
        const QString name = ShowInputBox(GetLangText(QStringLiteral("%97%")));
        if (name.isEmpty())
            return;
        if (UserStore::nameTaken(name)) {
            ShowMsgBox(GetLangText(QStringLiteral("%200%")));
            continue;
        }
        UserStore::addUser(name);
        SetUsers();
        return;
    }
}

void UserLogin::ListUsers_AfterLabelEdit(int row, const QString &text)
{
    QListWidgetItem *item = ListUsers->item(row);
    if (!item || text.isEmpty())
        return;
    UserStore::rename(item->data(IdRole).toInt(), text);
    SetUsers();
}

void UserLogin::CmdDelete_Click()
{
    const int id = currentId();
    const std::optional<UserStore::User> user = UserStore::user(id);
    if (!user)
        return;
    if (UserStore::ownsSets(id)) {
        ShowMsgBox(GetLangText(QStringLiteral("%198%")));
        return;
    }
    if (ShowMsgBox(GetLangText(QStringLiteral("%31%")) + QLatin1Char('\n') + user->name, 4) != 6)
        return;
    if (UserStore::deleteUser(id) == UserStore::DeleteResult::OwnsSets) {
        ShowMsgBox(GetLangText(QStringLiteral("%198%")));
        return;
    }
    SetUsers();
}

void UserLogin::CmdSetPassword_Click()
{
    const int id = currentId();
    std::optional<UserStore::User> user = UserStore::user(id);
    // Only who knows a user's password may change or remove it.
    if (!user || !ownPasswordGiven(*user))
        return;
    // The question lets a rename being typed finish: the name is read again.
    user = UserStore::user(id);
    if (!user)
        return;
    const std::optional<QString> password = FrmSetPassword::ask(this, user->name);
    if (!password)
        return;
    if (password->isEmpty()) {
        if (user->password.isEmpty())
            return;
        if (ShowMsgBox(GetLangText(QStringLiteral("passwordremove")), 4) != 6)
            return;
    }
    if (!UserStore::user(id))
        return;
    UserStore::setPassword(id, *password);
    ShowMsgBox(GetLangText(QStringLiteral("%148%")));
}

void UserLogin::ChangeImageFromCaptureMnu_Click()
{
    const int id = selectedUserId();
    if (id == 0)
        return;
    storePicture(id, PicturePicker::fromScreen(this));
}

void UserLogin::ChangeImageFromFileMnu_Click()
{
    const int id = selectedUserId();
    if (id == 0)
        return;
    // The window may go while its questions are open.
    const QPointer<UserLogin> alive(this);
    const QString path = PicturePicker::askFile(this, CmdAddPicture->toolTip());
    const QImage picture = PicturePicker::fromFile(path);
    if (alive)
        storePicture(id, picture);
}

void UserLogin::storePicture(int userId, const QImage &picture)
{
    if (picture.isNull() || !UserStore::user(userId) || !UserStore::savePicture(userId, picture))
        return;
    listedPictures()->forgetFile(UserStore::picturePath(userId));
    SetUsers();
}

void UserLogin::MnuEnglish_Click()
{
    switchLanguage(QStringLiteral("en"));
}

void UserLogin::MnuPersian_Click()
{
    switchLanguage(QStringLiteral("fa"));
}

void UserLogin::switchLanguage(const QString &code)
{
    ChangeInterfaceLanguage(code);
    // The new copy starts without the file this one was started with.
    if (!IsDevelopmentRun() && Restart::startNewCopy({})) {
        Restart::endThisCopy(false);
        return;
    }
    // No new copy: the texts of the new language are in place; the view is shown again in it.
    if (FrmMain *main = FrmMain::instance())
        main->LoadUserLogin();
}

void UserLogin::MnuSend_Click()
{
    FrmSend::showModal(window());
}

bool UserLogin::listKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Home)
        PronounceWord(QStringLiteral("You are in login page."), true);
    return false;
}
