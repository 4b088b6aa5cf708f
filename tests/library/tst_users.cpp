#include "cardview/capturemodule.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/languagefile.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "library/defaultpictures.h"
#include "library/frmsetpassword.h"
#include "library/library.h"
#include "library/libraryhooks.h"
#include "library/nameeditdelegate.h"
#include "library/passwordhash.h"
#include "library/picturepicker.h"
#include "library/setstore.h"
#include "library/userlogin.h"
#include "library/usersettings.h"
#include "library/userstore.h"
#include "platform/pictures/metafile.h"
#include "platform/pictures/picturesaside.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/paintedtext.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support_library.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QCursor>
#include <QAccessible>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace LibraryTest;

namespace {
QString storedPassword(int userId)
{
    return Database::scalar(QStringLiteral("SELECT password FROM users WHERE id=?"), {userId}).toString();
}

// Fails the test on any question that a test did not expect.
void noQuestions()
{
    Prompt::clear();
    Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
        qFatal("unexpected question: %s", qPrintable(q.text));
        return {};
    });
}

// Whether stored is a whole Argon2id string that holds nothing of password: its parameters, then
// a salt and a hash of their full sizes in unpadded base64, and no other character. A password
// can only hide in the parameter text, which is searched; in the base64 fields a short one shows
// up by chance (one time in a few thousand for three letters), which proves nothing.
bool storedOnlyAsHash(const QString &stored, const QString &password)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\$argon2id\\$v=19\\$m=[0-9]+,t=[0-9]+,p=[0-9]+\\$)([A-Za-z0-9+/]+)\\$([A-Za-z0-9+/]+)$"));
    const QRegularExpressionMatch m = form.match(stored);
    if (!m.hasMatch())
        return false;
    const auto bytes = [](const QString &field) {
        return QByteArray::fromBase64(field.toLatin1(), QByteArray::OmitTrailingEquals).size();
    };
    return bytes(m.captured(2)) == 16 && bytes(m.captured(3)) == 32 && !m.captured(1).contains(password) &&
           PasswordHash::check(stored, password) != PasswordHash::Check::Wrong;
}

QStringList askedTexts()
{
    QStringList texts;
    for (const Prompt::Question &q : Prompt::asked())
        texts << q.text;
    return texts;
}
} // namespace

class TstUsers : public QObject
{
    Q_OBJECT

public:
    static void initMain() { SmallDisk::enter(); }

private Q_SLOTS:
    void init()
    {
        noQuestions();
        installViews();
        libraryHooks() = LibraryHooks();
    }

    void initTestCase()
    {
        // The program's cost is checked once here; the other tests hash at the minimum cost.
        const QString hash = PasswordHash::make(QStringLiteral("s3cret"));
        QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(hash.contains(QStringLiteral("m=65536,t=2")));
        QCOMPARE(PasswordHash::check(hash, QStringLiteral("s3cret")), PasswordHash::Check::Right);
        PasswordHash::setCost(PasswordHash::Cost::Minimum);
        QCOMPARE(PasswordHash::check(hash, QStringLiteral("s3cret")), PasswordHash::Check::RightNeedsRehash);
    }

    void hashIsSaltedAndVerifies()
    {
        const QString a = PasswordHash::make(QStringLiteral("s3cret"));
        const QString b = PasswordHash::make(QStringLiteral("s3cret"));
        QVERIFY(storedOnlyAsHash(a, QStringLiteral("s3cret")));
        QVERIFY(a != b); // salted
        QCOMPARE(PasswordHash::check(a, QStringLiteral("s3cret")), PasswordHash::Check::Right);
        QCOMPARE(PasswordHash::check(b, QStringLiteral("s3cret")), PasswordHash::Check::Right);
        QCOMPARE(PasswordHash::check(a, QStringLiteral("S3cret")), PasswordHash::Check::Wrong);
        QCOMPARE(PasswordHash::check(a, QString()), PasswordHash::Check::Wrong);
        QCOMPARE(PasswordHash::make(QString()), QString());
        // Any script: characters outside one code page are not folded together.
        const QString persian = PasswordHash::make(QStringLiteral("رمز عبور"));
        QCOMPARE(PasswordHash::check(persian, QStringLiteral("رمز عبور")), PasswordHash::Check::Right);
        QCOMPARE(PasswordHash::check(persian, QStringLiteral("??? ????")), PasswordHash::Check::Wrong);
    }

    void login_data()
    {
        QTest::addColumn<QString>("password"); // "" = none
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("no password, no question") << QString() << QVariantList() << true;
        QTest::newRow("right password") << "s3cret" << QVariantList{"s3cret"} << true;
        QTest::newRow("wrong password") << "s3cret" << QVariantList{"S3CRET", 1} << false;
        QTest::newRow("nothing typed") << "s3cret" << QVariantList{QString(), 1} << false;
        // At the login a cancelled question is a wrong password, with its message.
        QTest::newRow("cancelled question") << "s3cret" << QVariantList{QVariant(), 1} << false;
    }
    void login()
    {
        QFETCH(QString, password);
        QFETCH(QVariantList, answers);
        QFETCH(bool, loggedIn);
        TestDataFolder data;
        loadMessageTexts();
        appState().languageText.setValue(QStringLiteral("pictureof"), QStringLiteral("Picture of %1"));
        const int other = UserStore::addUser(QStringLiteral("first"));
        const int id = UserStore::addUser(QStringLiteral("Annabelle Lee"));
        UserStore::setPassword(id, password);

        FrmMain main;
        main.LoadUserLogin();
        QTRY_VERIFY(qobject_cast<UserLogin *>(main.a()));
        auto *view = static_cast<UserLogin *>(main.a());
        QCOMPARE(view->ListUsers->count(), 2);
        QCOMPARE(view->ListUsers->item(1)->text(), QStringLiteral("Annabel..."));
        view->ListUsers->setCurrentRow(1);
        // The list shows the name cut short; a screen reader hears it whole, and the picture
        // beside the list as that user's.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view->ListUsers);
        QVERIFY(list && list->tableInterface());
        QCOMPARE(list->tableInterface()->cellAt(1, 0)->text(QAccessible::Name),
                 QStringLiteral("Annabelle Lee"));
        QCOMPARE(QAccessible::queryAccessibleInterface(view->PicUser)->text(QAccessible::Name),
                 QStringLiteral("Picture of Annabelle Lee"));
        Prompt::clear();
        Prompt::queueAnswers(answers);
        view->CmdContinue_Click();
        QCOMPARE(Prompt::pendingAnswers(), 0);
        if (!password.isEmpty()) {
            QCOMPARE(Prompt::asked().first().kind, Prompt::InputBox);
            QCOMPARE(Prompt::asked().first().title, QStringLiteral("text%208%Annabelle Lee"));
        }
        if (loggedIn) {
            QCOMPARE(appState().UserId(), id);
            QCOMPARE(appState().UserName, QStringLiteral("Annabelle Lee"));
            QCOMPARE(GetDataValue(QStringLiteral("userid")), QString::number(id));
            QVERIFY(!appState().UserPicture.isNull());
            QTRY_COMPARE(main.hostedClass(), QString(FrmMain::LibraryClass));
        } else {
            QCOMPARE(askedTexts().last(), QStringLiteral("text%147%"));
            QCOMPARE(appState().UserId(), 0);
            QCOMPARE(main.hostedClass(), QString(FrmMain::UserLoginClass));
        }
        Q_UNUSED(other);
    }

    void oldPlainPasswordIsReplacedByItsHash()
    {
        TestDataFolder data;
        const int id = UserStore::addUser(QStringLiteral("old"));
        Database::exec(QStringLiteral("UPDATE users SET password='plain' WHERE id=?"), {id});
        QVERIFY(!UserStore::checkPassword(id, QStringLiteral("Plain")));
        QCOMPARE(storedPassword(id), QStringLiteral("plain"));
        QVERIFY(UserStore::checkPassword(id, QStringLiteral("plain")));
        QVERIFY(PasswordHash::isHash(storedPassword(id)));
        QVERIFY(UserStore::checkPassword(id, QStringLiteral("plain")));
    }

    void digitKeysLogIn()
    {
        TestDataFolder data;
        UserStore::addUser(QStringLiteral("a"));
        UserStore::addUser(QStringLiteral("b"));
        const int third = UserStore::addUser(QStringLiteral("c"));
        FrmMain main;
        main.LoadUserLogin();
        QTRY_VERIFY(qobject_cast<UserLogin *>(main.a()));
        auto *view = static_cast<UserLogin *>(main.a());
        QTest::keyClick(view->ListUsers, Qt::Key_4);
        QTest::keyClick(view->ListUsers, Qt::Key_0);
        QCOMPARE(appState().UserId(), 0);
        QTest::keyClick(view->ListUsers, Qt::Key_3);
        QCOMPARE(appState().UserId(), third);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::LibraryClass));
    }

    // Enter logs the chosen user in; the Enter that confirms a name edited in place only renames.
    void enterLogsInUnlessItConfirmsAName()
    {
        TestDataFolder data;
        const int id = UserStore::addUser(QStringLiteral("Anna"));
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.LoadUserLogin();
        QTRY_VERIFY(qobject_cast<UserLogin *>(main.a()));
        auto *view = static_cast<UserLogin *>(main.a());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->ListUsers));
        view->ListUsers->setCurrentRow(0);
        QTest::keyClick(view->ListUsers, Qt::Key_F2);
        auto *editor = view->ListUsers->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Bea"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(UserStore::user(id)->name, QStringLiteral("Bea"));
        QTest::qWait(50);
        QCOMPARE(appState().UserId(), 0);
        QCOMPARE(main.hostedClass(), QString(FrmMain::UserLoginClass));

        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->ListUsers));
        QTest::keyClick(view->ListUsers, Qt::Key_Return);
        QCOMPARE(appState().UserId(), id);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::LibraryClass));
    }

    void settingsStartAfreshForEachUser()
    {
        TestDataFolder data;
        const int a = UserStore::addUser(QStringLiteral("a"));
        const int b = UserStore::addUser(QStringLiteral("b"));
        auto set = [](int user, const char *name, const char *value) {
            Database::exec(
                QStringLiteral(
                    "INSERT INTO settings(userid,parametername,parametervalue) VALUES(?,?,?) "
                    "ON CONFLICT(userid,parametername) DO UPDATE SET parametervalue=excluded.parametervalue"),
                {user, QLatin1String(name), QLatin1String(value)});
        };
        set(a, "LastColor", "255");
        set(a, "translateleft", "120");
        set(a, "THEME", "3");
        set(a, "highlightcolor", "77");
        set(a, "sRTPath", "/films");
        set(a, "starwords", "True");
        set(b, "translatetop", "-30");
        set(b, "grouptop", "abc");
        set(b, "highlightcolor", "0");

        AppState &s = appState();
        s.SetUserId(a);
        UserSettings::resetToStart();
        UserSettings::load();
        QCOMPARE(s.LastColor, qint64(255));
        QCOMPARE(s.TranslateLeft, 120);
        QCOMPARE(s.Theme, 3);
        QCOMPARE(s.HighlightColor, qint64(77));
        QCOMPARE(s.SrtPath, QStringLiteral("/films"));
        QVERIFY(s.StarWords);

        s.SetUserId(b);
        UserSettings::resetToStart();
        UserSettings::load();
        // The defaults of a new user, and nothing of user a.
        QCOMPARE(s.Theme, 1);
        QVERIFY(s.PhraseUnderline);
        QCOMPARE(s.PhraseColor, qint64(3355443));
        QCOMPARE(s.MaxAudioFileSize, qint64(10000000));
        QCOMPARE(s.MaxImageFileSize, qint64(1000000));
        QCOMPARE(s.MaxVideoFileSize, qint64(100000000));
        QVERIFY(!s.SrtEnable);
        QCOMPARE(s.SrtPath, QString());
        QCOMPARE(s.Lang, 1);
        QCOMPARE(s.LastColor, qint64(0));
        QCOMPARE(s.TranslateLeft, 0);
        QCOMPARE(s.TranslateTop, 0); // "-30" is skipped
        QCOMPARE(s.GroupTop, 0);     // no number
        QVERIFY(!s.StarWords);
        QCOMPARE(s.HighlightColor, qint64(131071));
        // Recognised rows are written back in the setters' form.
        QCOMPARE(
            Database::scalar(
                QStringLiteral(
                    "SELECT parametervalue FROM settings WHERE userid=? AND parametername='phrasecolor'"),
                {b})
                .toString(),
            QStringLiteral("3355443"));
        QCOMPARE(
            Database::scalar(
                QStringLiteral(
                    "SELECT parametervalue FROM settings WHERE userid=? AND parametername='highlightcolor'"),
                {b})
                .toString(),
            QStringLiteral("131071"));
    }

    void loginResetsSettingsOfTheUserBefore()
    {
        TestDataFolder data;
        const int a = UserStore::addUser(QStringLiteral("a"));
        UserStore::addUser(QStringLiteral("b"));
        Database::exec(
            QStringLiteral(
                "INSERT INTO settings(userid,parametername,parametervalue) VALUES(?,'lastcolor','255')"),
            {a});
        FrmMain main;
        main.LoadUserLogin();
        QTRY_VERIFY(qobject_cast<UserLogin *>(main.a()));
        auto *view = static_cast<UserLogin *>(main.a());
        QTest::keyClick(view->ListUsers, Qt::Key_1);
        QCOMPARE(appState().LastColor, qint64(255));
        appState().SetUserId(0);
        const QPointer<UserLogin> old(view);
        main.LoadUserLogin();
        QTRY_VERIFY(old.isNull() && qobject_cast<UserLogin *>(main.a()));
        view = static_cast<UserLogin *>(main.a());
        QTest::keyClick(view->ListUsers, Qt::Key_2);
        QCOMPARE(appState().LastColor, qint64(0));
    }

    void newUser()
    {
        TestDataFolder data;
        loadMessageTexts();
        UserStore::addUser(QStringLiteral("Ann"));
        UserStore::addUser(QStringLiteral("Bob"));
        const int hidden = UserStore::addUser(QStringLiteral("Gone"));
        Database::exec(QStringLiteral("UPDATE users SET deleted=1 WHERE id=?"), {hidden});
        UserLogin view;
        QCOMPARE(view.ListUsers->count(), 2);
        view.ListUsers->setCurrentRow(1);
        Prompt::clear();
        // A taken name in other letters is refused and asked again; a hidden user's name is free.
        Prompt::queueAnswers({QStringLiteral("ANN"), 1, QStringLiteral("gone")});
        view.CmdNewUser_Click();
        QCOMPARE(askedTexts(), (QStringList{"text%97%", "text%200%", "text%97%"}));
        QCOMPARE(view.ListUsers->count(), 3);
        QCOMPARE(view.ListUsers->currentRow(), 1);
        QCOMPARE(view.ListUsers->item(2)->text(), QStringLiteral("gone"));
        Prompt::clear();
        Prompt::queueAnswers({QString()});
        view.CmdNewUser_Click();
        QCOMPARE(view.ListUsers->count(), 3);
    }

    void renameInPlace()
    {
        TestDataFolder data;
        const int id = UserStore::addUser(QStringLiteral("Christopher"));
        UserLogin view;
        QCOMPARE(view.ListUsers->item(0)->text(), QStringLiteral("Christo..."));
        // The editor starts from the full name, never the shortened one.
        NameEditDelegate delegate("usernameeditor", {}, nullptr);
        QLineEdit editor;
        delegate.setEditorData(&editor, view.ListUsers->model()->index(0, 0));
        QCOMPARE(editor.text(), QStringLiteral("Christopher"));

        view.ListUsers_AfterLabelEdit(0, QString());
        QCOMPARE(UserStore::user(id)->name, QStringLiteral("Christopher"));
        view.ListUsers_AfterLabelEdit(0, QStringLiteral("Chris O'Neil"));
        QCOMPARE(UserStore::user(id)->name, QStringLiteral("Chris O'Neil"));
        QCOMPARE(view.ListUsers->item(0)->text(), QStringLiteral("Chris O..."));
    }

    // A user's picture saved over an earlier one on a disk that fills at any point of it: the
    // whole new picture, or a failure with the earlier one byte for byte and nothing else.
    void pictureOnFullDisk_data() { SmallDisk::pointRows(); }

    void pictureOnFullDisk()
    {
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        TestDataFolder data;
        const int id = UserStore::addUser(QStringLiteral("Sara"));
        const QImage picture = SmallDisk::unevenPicture(200, 150);
        const QString folder = QFileInfo(UserStore::picturePath(id)).path();
        QVERIFY(QDir().mkpath(folder));
        QMap<QString, QByteArray> reference;
        {
            SmallDisk::Mount disk(folder, 1 << 20);
            QVERIFY(disk.isMounted());
            QVERIFY(UserStore::savePicture(id, picture));
            reference = SmallDisk::tree(folder);
        }
        SmallDisk::Mount disk(folder, 1 << 20);
        QVERIFY(disk.isMounted());
        QVERIFY(UserStore::savePicture(id, QImage(10, 10, QImage::Format_RGB32)));
        const QMap<QString, QByteArray> before = SmallDisk::tree(folder);
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::treeBytes(reference))));
        const bool done = UserStore::savePicture(id, picture);
        QCOMPARE(done, point == SmallDisk::Enough);
        const QString problem =
            SmallDisk::outcomeProblem(done, true, before, reference, SmallDisk::tree(folder));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void deleteUser()
    {
        TestDataFolder data;
        loadMessageTexts();
        const int owner = UserStore::addUser(QStringLiteral("owner"));
        const int id = UserStore::addUser(QStringLiteral("leaving"));
        SetStore::createSet(owner, QStringLiteral("Words"), QStringLiteral("owner"), QString());
        QVERIFY(UserStore::savePicture(id, QImage(10, 10, QImage::Format_RGB32)));
        QVERIFY(QFile::exists(UserStore::picturePath(id)));
        UserLogin view;

        view.ListUsers->setCurrentRow(0);
        Prompt::clear();
        Prompt::queueAnswers({1});
        view.CmdDelete_Click();
        QCOMPARE(askedTexts(), QStringList{"text%198%"});
        QVERIFY(UserStore::user(owner));

        view.ListUsers->setCurrentRow(1);
        Prompt::clear();
        Prompt::queueAnswers({7});
        view.CmdDelete_Click();
        QCOMPARE(askedTexts(), QStringList{"text%31%\nleaving"});
        QVERIFY(UserStore::user(id));

        Prompt::clear();
        Prompt::queueAnswers({6});
        view.CmdDelete_Click();
        QVERIFY(!UserStore::user(id));
        QCOMPARE(countRows("settings", "userid=?", id), 0);
        QVERIFY(!QFile::exists(UserStore::picturePath(id)));
        QCOMPARE(view.ListUsers->count(), 1);
        QVERIFY(countRows("settings", "userid=?", owner) > 0);
    }

    // Changing or removing a password asks the old one first; a removal is confirmed.
    void setPassword_data()
    {
        QTest::addColumn<QString>("typedOld");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("confirm"); // the answer to the removal question
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("works"); // the password that logs in afterwards, "-" = unchanged
        QTest::newRow("cancel") << "old" << QVariant() << 0 << QStringList() << "-";
        QTest::newRow("wrong old password")
            << "guess" << QVariant(QStringList{"abc", "abc"}) << 0 << QStringList{"text%147%"} << "-";
        QTest::newRow("old password not given")
            << "" << QVariant(QStringList{"", ""}) << 6 << QStringList{"text%147%"} << "-";
        QTest::newRow("different entries")
            << "old" << QVariant(QStringList{"abc", "abd"}) << 0 << QStringList{"text%185%"} << "-";
        QTest::newRow("case differs")
            << "old" << QVariant(QStringList{"abc", "ABC"}) << 0 << QStringList{"text%185%"} << "-";
        QTest::newRow("set") << "old" << QVariant(QStringList{"abc", "abc"}) << 0 << QStringList{"text%148%"}
                             << "abc";
        QTest::newRow("old marker is a password") << "old" << QVariant(QStringLiteral("Password is:")) << 0
                                                  << QStringList{"text%148%"} << "Password is:";
        QTest::newRow("remove") << "old" << QVariant(QStringList{"", ""}) << 6
                                << QStringList{"textpasswordremove", "text%148%"} << "";
        QTest::newRow("untouched fields keep the password")
            << "old" << QVariant(QStringList{"", ""}) << 7 << QStringList{"textpasswordremove"} << "-";
    }
    void setPassword()
    {
        QFETCH(QString, typedOld);
        QFETCH(QVariant, answer);
        QFETCH(int, confirm);
        QFETCH(QStringList, messages);
        QFETCH(QString, works);
        TestDataFolder data;
        loadMessageTexts();
        const int id = UserStore::addUser(QStringLiteral("ann"));
        UserStore::setPassword(id, QStringLiteral("old"));
        UserLogin view;
        Prompt::clear();
        int passwordQuestions = 0;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal) {
                if (q.extra.toString() != QLatin1String("FrmSetPassword"))
                    qFatal("wrong window");
                return answer;
            }
            if (q.kind == Prompt::InputBox) {
                ++passwordQuestions;
                return typedOld;
            }
            return q.text == QLatin1String("textpasswordremove") ? confirm : 1;
        });
        view.CmdSetPassword_Click();
        QCOMPARE(passwordQuestions, 1);
        QStringList shown;
        for (const Prompt::Question &q : Prompt::asked()) {
            if (q.kind == Prompt::MessageBox)
                shown << q.text;
        }
        QCOMPARE(shown, messages);
        const QString stored = storedPassword(id);
        if (works == QLatin1String("-")) {
            QVERIFY(UserStore::checkPassword(id, QStringLiteral("old")));
        } else if (works.isEmpty()) {
            QCOMPARE(stored, QString());
        } else {
            QVERIFY2(storedOnlyAsHash(stored, works), qPrintable(stored));
            QVERIFY(UserStore::checkPassword(id, works));
            QVERIFY(!UserStore::checkPassword(id, QStringLiteral("old")));
        }
        noQuestions();
    }

    // A user without a password is asked none before one is set.
    void firstPassword()
    {
        TestDataFolder data;
        loadMessageTexts();
        const int id = UserStore::addUser(QStringLiteral("bob"));
        UserLogin view;
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::InputBox)
                qFatal("no password to ask");
            return q.kind == Prompt::Modal ? QVariant(QStringList{"new", "new"}) : QVariant(1);
        });
        view.CmdSetPassword_Click();
        QVERIFY(UserStore::checkPassword(id, QStringLiteral("new")));
        noQuestions();
    }

    // A question runs a nested event loop in which the view's list can be rebuilt (a rename being
    // typed is committed when the question takes the focus, dropped files are imported): the
    // command goes on with the item chosen before the question, read afresh.
    void questionRebuildsTheList_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("user view: Set Password, renamed under the old password") << "setPassword";
        QTest::newRow("user view: Delete") << "deleteUser";
        QTest::newRow("set view: Set Icon from a file") << "setIcon";
        QTest::newRow("set view: Delete") << "deleteSet";
    }
    void questionRebuildsTheList()
    {
        QFETCH(QString, command);
        TestDataFolder data;
        loadMessageTexts();
        const int ann = UserStore::addUser(QStringLiteral("ann"));
        const int bob = UserStore::addUser(QStringLiteral("bob"));
        UserStore::setPassword(ann, QStringLiteral("old"));
        appState().SetUserId(bob);
        const int first = SetStore::createSet(bob, QStringLiteral("first"), QStringLiteral("bob"), QString());
        const int second =
            SetStore::createSet(bob, QStringLiteral("second"), QStringLiteral("bob"), QString());
        const QString picture = writePicture(data.path(), 40, 40, Qt::green);
        UserLogin users;
        Library sets;
        sets.SetLibraries();
        users.ListUsers->setCurrentRow(0); // ann: bob owns the sets
        sets.ListUsers->setCurrentRow(1);

        QStringList named; // what the dialogs after the first question name
        bool rebuilt = false;
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (!rebuilt) {
                rebuilt = true;
                if (command == QLatin1String("setPassword"))
                    users.ListUsers_AfterLabelEdit(0, QStringLiteral("Rosalind"));
                else if (command == QLatin1String("deleteUser"))
                    users.SetUsers();
                else
                    sets.SetLibraries(); // shows the first set as the current one again
            }
            switch (q.kind) {
            case Prompt::InputBox:
                return QStringLiteral("old");
            case Prompt::Modal:
                named << q.text;
                return QStringList{"new", "new"};
            case Prompt::OpenFile:
                return picture;
            default:
                return 6;
            }
        });
        if (command == QLatin1String("setPassword")) {
            users.CmdSetPassword_Click();
            QCOMPARE(named, QStringList{"Rosalind"});
            QVERIFY(UserStore::checkPassword(ann, QStringLiteral("new")));
        } else if (command == QLatin1String("deleteUser")) {
            users.CmdDelete_Click();
            QVERIFY(!UserStore::user(ann));
            QVERIFY(UserStore::user(bob));
        } else if (command == QLatin1String("setIcon")) {
            sets.SetLibraryIcon();
            QVERIFY(QFile::exists(SetStore::iconPath(second)));
            QVERIFY(!QFile::exists(SetStore::iconPath(first)));
        } else {
            sets.CmdDelete_Click();
            QCOMPARE(countRows("libraries", "id=?", second), 0);
            QCOMPARE(countRows("libraries", "id=?", first), 1);
        }
        QVERIFY(rebuilt);
        noQuestions();
    }

    void passwordFieldsAreMasked()
    {
        TestDataFolder data;
        FrmSetPassword dialog;
        QCOMPARE(dialog.TxtNewPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.TxtConfirmPassword->echoMode(), QLineEdit::Password);
        dialog.TxtNewPassword->setText(QStringLiteral("x"));
        dialog.TxtConfirmPassword->setText(QStringLiteral("y"));
        Prompt::clear();
        Prompt::queueAnswers({1});
        dialog.CmdChangePassword_Click();
        QVERIFY(!dialog.PasswordText);
        QCOMPARE(dialog.TxtNewPassword->text(), QString()); // the dialog stays, fields cleared
    }

    void pictureFromFile()
    {
        TestDataFolder data;
        const int id = UserStore::addUser(QStringLiteral("ann"));
        const QString file = writePicture(data.path(), 200, 100, Qt::red);
        UserLogin view;
        Prompt::clear();
        Prompt::queueAnswers({file});
        view.ChangeImageFromFileMnu_Click();
        QCOMPARE(Prompt::asked().first().kind, Prompt::OpenFile);
        const QImage saved(UserStore::picturePath(id));
        QCOMPARE(saved.size(), QSize(84, 84));
        QCOMPARE(QColor(saved.pixel(42, 42)), QColor(Qt::red));
        QCOMPARE(QColor(view.PicUser->pixmap().toImage().pixel(42, 42)), QColor(Qt::red));
        Prompt::clear();
        Prompt::queueAnswers({QString()});
        view.ChangeImageFromFileMnu_Click(); // cancelled: the picture stays
        QVERIFY(QFile::exists(UserStore::picturePath(id)));
    }

    // A user's or a set's picture that is a metafile is drawn away from the window's thread: the
    // list shows the built-in picture at once, and the picture when it is drawn. A later listing, in
    // another view, draws nothing: the picture, or that it cannot be drawn, is remembered until it
    // changes.
    void listedPictureDrawnAside_data()
    {
        QTest::addColumn<bool>("set"); // a set's picture in the set view, else a user's in the user view
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawn");
        const QByteArray crashing = Metafiles::wmfCrashingItsReader();
        QTest::newRow("user: WMF") << false << colouredMetafile() << true;
        QTest::newRow("user: WMF that crashes its reader") << false << crashing << false;
        QTest::newRow("set: WMF") << true << colouredMetafile() << true;
        QTest::newRow("set: EMF") << true
                                  << Metafiles::emf(QRect(0, 0, 120, 60), Metafiles::emfColours(120, 60))
                                  << true;
        QTest::newRow("set: WMF that crashes its reader") << true << crashing << false;
        QTest::newRow("set: WMF that runs to its bound") << true << Metafiles::slowWmf() << false;
    }

    void listedPictureDrawnAside()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        TestDataFolder data;
        const int user = UserStore::addUser(QStringLiteral("ann"));
        appState().SetUserId(user);
        QImage placeHolder;
        if (set) {
            const int id =
                SetStore::createSet(user, QStringLiteral("verbs"), QStringLiteral("ann"), QString());
            Database::exec(QStringLiteral("UPDATE libraries SET icon=? WHERE id=?"), {bytes, id});
            placeHolder = Library::printpicture(id, DefaultPictures::set());
        } else {
            QDir().mkpath(PicturePicker::folder());
            writeBytes(UserStore::picturePath(user), bytes);
            placeHolder = DefaultPictures::user();
        }
        placeHolder.convertTo(QImage::Format_RGB32);
        // The picture stands in a set's badge one pixel in from its edges.
        const int side = set ? Library::BadgeSide : PicturePicker::Side;
        const int margin = set ? 1 : 0;
        const auto listed = [set]() -> std::unique_ptr<ChooserView> {
            if (!set)
                return std::make_unique<UserLogin>();
            auto sets = std::make_unique<Library>();
            sets->SetLibraries();
            return sets;
        };
        const int runs = MetafileReader::drawerRuns();
        QSignalSpy settled(ChooserView::listedPictures(), &PicturesAside::drawn);
        const std::unique_ptr<ChooserView> view = listed();
        QCOMPARE(itemPicture(view->ListUsers->item(0), side), placeHolder);
        QTRY_VERIFY_WITH_TIMEOUT(settled.count() == 1, 60000);
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
        const QImage shown = itemPicture(view->ListUsers->item(0), side);
        if (drawn) {
            QVERIFY(showsColouredMetafile(shown, margin, margin, PicturePicker::Side));
            QVERIFY(showsColouredMetafile(view->PicUser->pixmap().toImage(), 0, 0, PicturePicker::Side));
        } else {
            QCOMPARE(shown, placeHolder);
        }

        const std::unique_ptr<ChooserView> again = listed();
        QCOMPARE(itemPicture(again->ListUsers->item(0), side), shown);
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
    }

    // A picture captured from the screen in the capture window (a hole of the picture's size)
    // becomes the user's picture, and the same for a set's icon; Cancel keeps the old one.
    void pictureFromScreen()
    {
        TestDataFolder data;
        const int id = UserStore::addUser(QStringLiteral("ann"));
        appState().SetUserId(id);
        const int set = SetStore::createSet(id, QStringLiteral("verbs"), QStringLiteral("ann"), QString());
        QImage screen(84, 84, QImage::Format_RGB32);
        screen.fill(Qt::blue);
        QSize hole;
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.text == QLatin1String("FrmCapture")) {
                hole = q.extra.toSize();
                CapturedPicture() = screen;
            }
            return {};
        });
        {
            UserLogin view;
            QVERIFY(view.ChangeImageFromCaptureMnu->isEnabled());
            view.ChangeImageFromCaptureMnu->trigger();
            QCOMPARE(hole, QSize(84, 84));
            QCOMPARE(QColor(QImage(UserStore::picturePath(id)).pixel(42, 42)), QColor(Qt::blue));
        }
        {
            Library sets;
            sets.SetLibraries();
            QVERIFY(sets.MnuSetIconCapture->isEnabled());
            sets.MnuSetIconCapture->trigger();
            QCOMPARE(QColor(QImage(SetStore::iconPath(set)).pixel(42, 42)), QColor(Qt::blue));
        }
        Prompt::setAnswerer({});
    }

    void languageSwitchWithoutRestart()
    {
        // A run that cannot start a new copy shows the new language in place.
        qputenv("QUENDAL_DEVELOPMENT_RUN", "1");
        TestDataFolder data;
        loadMessageTexts();
        UserStore::addUser(QStringLiteral("ann"));
        // The message that the language changed speaks the new language, as its buttons do.
        const QString changed = QStringLiteral("زبان برنامه تغییر کرد");
        QDir().mkpath(data.path() + QStringLiteral("settings/languages"));
        LanguageFile::write(
            data.path() + QStringLiteral("settings/languages/fa.dat"),
            {{QStringLiteral("prompt"), QStringLiteral("%232%"), changed},
             {QStringLiteral("FrmMsgBox"), QStringLiteral("CmdOK"), QStringLiteral("&تأیید")}});
        FrmMain main;
        main.LoadUserLogin();
        QTRY_VERIFY(qobject_cast<UserLogin *>(main.a()));
        const QPointer<UserLogin> old(static_cast<UserLogin *>(main.a()));
        QCOMPARE(old->layoutDirection(), Qt::LeftToRight);
        Prompt::clear();
        Prompt::queueAnswers({1});
        old->MnuPersian_Click();
        QCOMPARE(askedTexts(), QStringList{changed});
        QCOMPARE(GetLangText(QStringLiteral("%232%")), changed);
        QCOMPARE(GetDataValue(QStringLiteral("language")), QStringLiteral("fa"));
        QTRY_VERIFY(old.isNull() && qobject_cast<UserLogin *>(main.a()));
        QCOMPARE(main.a()->layoutDirection(), Qt::RightToLeft);
        qunsetenv("QUENDAL_DEVELOPMENT_RUN");
    }

    // The menus of the user and set views' buttons open under their button, flush with its
    // leading edge, also when the button is pressed from the keyboard or by a screen reader with
    // the pointer far away; Esc closes them with the focus on their button.
    void menusOpenUnderTheirButton_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("byScreenReader");
        for (const char *language : {"en", "fa"}) {
            for (const char *button :
                 {"CmdUserOptions", "CmdAddPicture", "CmdAdd", "CmdOptions", "CmdUser"}) {
                QTest::addRow("%s, %s, key", language, button) << language << button << false;
                QTest::addRow("%s, %s, screen reader", language, button) << language << button << true;
            }
        }
    }

    void menusOpenUnderTheirButton()
    {
        QFETCH(QString, language);
        QFETCH(QString, button);
        QFETCH(bool, byScreenReader);
        TestDataFolder data;
        data.addUserAndSet();
        InstallScreenReaderText();
        appState().setLanguageMember(language);
        std::unique_ptr<QWidget> view;
        if (button == QLatin1String("CmdUserOptions") || button == QLatin1String("CmdAddPicture"))
            view = std::make_unique<UserLogin>();
        else
            view = std::make_unique<Library>();
        if (auto *sets = qobject_cast<Library *>(view.get()))
            sets->SetLibraries();
        view->resize(800, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto *pressed = view->findChild<QPushButton *>(button);
        QVERIFY(pressed);
        QCursor::setPos(view->mapToGlobal(QPoint(view->width() - 5, 5)));
        QRect shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, view.get(), [&] {
            if (QWidget *menu = QApplication::activePopupWidget()) {
                shown = menu->geometry();
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        watch.start(10);
        QApplication::setActiveWindow(view.get());
        if (auto *list = view->findChild<QListWidget *>(QStringLiteral("ListUsers")))
            list->setFocus();
        if (byScreenReader) {
            QAccessible::queryAccessibleInterface(pressed)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        } else {
            pressed->setFocus();
            QTest::keyClick(pressed, Qt::Key_Space);
        }
        QTRY_VERIFY(shown.isValid());
        // Esc closes the menu, and the focus is back on its button.
        QTRY_COMPARE(view->focusWidget(), static_cast<QWidget *>(pressed));
        const QRect place(pressed->mapToGlobal(QPoint(0, 0)), pressed->size());
        QCOMPARE(shown.top(), place.bottom() + 1);
        // Flush with the leading edge, unless the screen's edge (and the frame menus keep from it)
        // holds it back.
        const QRect screen = pressed->screen()->geometry();
        const int frame = QApplication::style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth);
        // Right to left the menu is placed by the width it asks for before it is first shown,
        // which its frame may widen by a pixel on each side.
        if (language == QLatin1String("fa"))
            QVERIFY(std::abs(shown.right() -
                             std::max(place.right(), screen.left() + frame + shown.width() - 1)) <= 2);
        else
            QCOMPARE(shown.left(), std::min(place.left(), screen.right() - frame + 1 - shown.width()));
        appState().setLanguageMember(QStringLiteral("en"));
    }

    void persianLiesRightToLeft()
    {
        TestDataFolder data;
        appState().setLanguageMember(QStringLiteral("fa"));
        UserLogin view;
        view.resize(800, 600);
        view.show();
        QCOMPARE(view.layoutDirection(), Qt::RightToLeft);
        // The buttons stand on the left, the picture at the top left.
        QVERIFY(view.CmdNewUser->geometry().right() < view.width() / 2);
        QVERIFY(view.PicUser->geometry().left() < view.width() / 2);
    }

    // A Latin name shortened in the right-to-left list keeps its dots at its end; the item's text,
    // which screen readers are given, holds no direction marks.
    void shortenedLatinNameEndsInItsDots()
    {
        TestDataFolder data;
        appState().setLanguageMember(QStringLiteral("fa"));
        AddUser(QStringLiteral("Sara Ahmadi"));
        UserLogin view;
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListWidgetItem *item =
            view.ListUsers->findItems(QStringLiteral("Sara"), Qt::MatchStartsWith).value(0);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Sara Ah..."));
        const QList<PaintedRun> runs = paintedRuns(*view.ListUsers->viewport());
        const PaintedRun *name = runHolding(runs, QStringLiteral("Sara"));
        const PaintedRun *dots = runHolding(runs, QStringLiteral("..."));
        QVERIFY(name && dots);
        if (dots == name)
            QVERIFY(name->text.contains(QStringLiteral("Sara Ah...")));
        else
            QVERIFY(dots->left > name->left);
    }
};

QTEST_MAIN(TstUsers)
#include "tst_users.moc"
