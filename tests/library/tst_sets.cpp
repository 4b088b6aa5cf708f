#include "cards/mediastaging.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "library/frmchangeuser.h"
#include "library/frmchooselibrary.h"
#include "library/frmlibraryname.h"
#include "library/library.h"
#include "library/libraryhooks.h"
#include "library/picturepicker.h"
#include "library/setstore.h"
#include "library/userstore.h"
#include "platform/pictures/metafile.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/openquestion.h"
#include "support/testdatafolder.h"
#include "support_library.h"

#include <QAccessible>
#include <QDir>
#include <QListWidget>
#include <QLabel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QtTest>

#include <csignal>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace LibraryTest;

namespace {
// From now on this process ends at its first removal of a file or a folder, as a kill would end it.
void killAtNextRemoval()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlink, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rmdir, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(2);
}

// Deletes the set in a process of its own that is killed once the rows are committed, at the
// first file it removes; true when it was.
bool deleteKilledAfterCommit(int set)
{
    Database::CloseDB(true);
    const pid_t child = ::fork();
    if (child == 0) {
        Database::OpenDB();
        // Told once a commit has taken place.
        sqlite3_wal_hook(
            Database::handle(),
            [](void *, sqlite3 *, const char *, int) {
                killAtNextRemoval();
                return SQLITE_OK;
            },
            nullptr);
        SetStore::deleteSet(set);
        ::_exit(3);
    }
    int status = 0;
    const bool killed = child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
                        WTERMSIG(status) == SIGSYS;
    Database::OpenDB();
    return killed;
}

void noQuestions()
{
    Prompt::clear();
    Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
        qFatal("unexpected question: %s", qPrintable(q.text));
        return {};
    });
}

QStringList askedTexts()
{
    QStringList texts;
    for (const Prompt::Question &q : Prompt::asked())
        texts << q.text;
    return texts;
}

int addCard(int setId, int box, double next, bool disabled = false)
{
    return int(Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,userid,boxnumber,nextaskdate,disabled,lastaskdate) "
                       "VALUES(?,?,?,?,?,?)"),
        {setId, appState().UserId(), box, next, disabled ? 1 : 0, SerialDate::now() - 0.1}));
}

// A set with a row in every table that belongs to it, and a file in its media folder.
void fillSet(int setId)
{
    SetStore::makeMediaFolders(setId);
    const int card = addCard(setId, 2, 0);
    const int group = int(Database::insert(
        QStringLiteral("INSERT INTO \"group\"(libraryid,groupname) VALUES(?,'g')"), {setId}));
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                   {group, card});
    const int label = int(
        Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,'t')"), {setId}));
    Database::exec(QStringLiteral("INSERT INTO labelflashcard(libraryid,flashcardid,labelid) VALUES(?,?,?)"),
                   {setId, card, label});
    Database::exec(QStringLiteral("INSERT INTO flashcardhistory(flashcardid,libraryid,answer) VALUES(?,?,0)"),
                   {card, setId});
    Database::exec(QStringLiteral("INSERT INTO parentflashcard(flashcardguid,libraryid) VALUES('A',?)"),
                   {setId});
    QFile media(SetStore::mediaFolder(setId) + QStringLiteral("image/qnImageABC.png"));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write("png");
    QVERIFY(SetStore::setIcon(setId, QImage(20, 20, QImage::Format_RGB32)));
}

int rowsOfSet(int setId)
{
    int n = 0;
    n += countRows("libraries", "id=?", setId);
    n += countRows("flashcard", "libraryid=?", setId);
    n += countRows("flashcardhistory", "libraryid=?", setId);
    n += countRows("\"group\"", "libraryid=?", setId);
    n += countRows("groupflashcard", "groupid IN (SELECT id FROM \"group\" WHERE libraryid=?)", setId);
    n += countRows("label", "libraryid=?", setId);
    n += countRows("labelflashcard", "libraryid=?", setId);
    n += countRows("librarysettings", "libraryid=?", setId);
    n += countRows("parentflashcard", "libraryid=?", setId);
    return n;
}

Library *hostedLibrary(FrmMain &main)
{
    main.LoadLibrary();
    Library *view = nullptr;
    [&] { QTRY_VERIFY((view = qobject_cast<Library *>(main.a())) != nullptr); }();
    return view;
}
} // namespace

namespace {
// The modal window on top, for a message.
QString modalName()
{
    const QWidget *w = QApplication::activeModalWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
             : QStringLiteral("no modal window");
}
} // namespace

class TstSets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        noQuestions();
        installViews();
        libraryHooks() = LibraryHooks();
    }

    // The dialog's answers in turn: an OK whose name will not do leaves the dialog open with what
    // was typed, and the next answer comes from the same dialog.
    void newSet_data()
    {
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("namesShown");
        QTest::addColumn<bool>("created");
        const QVariant cancel;
        QTest::newRow("cancel") << QVariantList{cancel} << QStringList{"text%51%"} << QStringList{""}
                                << false;
        QTest::newRow("empty name, then cancel")
            << QVariantList{QVariantMap{{"name", ""}}, cancel} << QStringList{"text%51%", "text%51%"}
            << QStringList{"", ""} << false;
        QTest::newRow("taken in other letters, then cancel")
            << QVariantList{QVariantMap{{"name", "VERBS"}}, cancel} << QStringList{"text%194%", "text%51%"}
            << QStringList{"", "VERBS"} << false;
        QTest::newRow("taken, then another name")
            << QVariantList{QVariantMap{{"name", "Verbs"}, {"creator", "Sara"}},
                            QVariantMap{{"name", "Verbs 2"}}}
            << QStringList{"text%194%"} << QStringList{"", "Verbs"} << true;
        QTest::newRow("apostrophe") << QVariantList{QVariantMap{{"name", "Ann's words"}, {"creator", "Ann"}}}
                                    << QStringList() << QStringList{""} << true;
        QTest::newRow("name only another user has")
            << QVariantList{QVariantMap{{"name", "Theirs"}, {"delays", "Day{1,2,3}"}}} << QStringList()
            << QStringList{""} << true;
    }
    void newSet()
    {
        QFETCH(QVariantList, answers);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, namesShown);
        QFETCH(bool, created);
        TestDataFolder data;
        loadMessageTexts();
        const int other = UserStore::addUser(QStringLiteral("other"));
        SetStore::createSet(other, QStringLiteral("Theirs"), QString(), QString());
        const int user = UserStore::addUser(QStringLiteral("Ann"));
        appState().SetUserId(user);
        appState().UserName = QStringLiteral("Ann");
        SetStore::createSet(user, QStringLiteral("Verbs"), QStringLiteral("Ann"), QString());
        Library view;
        view.SetLibraries();
        Prompt::clear();
        QVariantList pending = answers;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal) {
                if (pending.isEmpty())
                    qFatal("the new-set dialog asked once more than answered");
                return pending.takeFirst();
            }
            return 1;
        });
        view.CmdNewLibrary_Click();
        QStringList shown;
        QStringList names;
        for (const Prompt::Question &q : Prompt::asked()) {
            if (q.kind == Prompt::MessageBox)
                shown << q.text;
            else if (q.kind == Prompt::Modal)
                names << q.text;
        }
        QCOMPARE(shown, messages);
        QCOMPARE(names, namesShown);
        QVERIFY(pending.isEmpty());
        QCOMPARE(view.ListUsers->count(), created ? 2 : 1);
        if (!created)
            return;
        const QVariantMap typed = answers.constLast().toMap();
        const QVariantMap first = answers.constFirst().toMap();
        const QString name = typed.value("name").toString();
        QSqlQuery q =
            Database::query(QStringLiteral("SELECT id, defaulttestmod, detail, enabled FROM libraries "
                                           "WHERE userid=? AND libraryname=?"),
                            {user, name});
        QVERIFY(q.next());
        const int id = q.value(0).toInt();
        QCOMPARE(q.value(1).toString(), typed.value("delays", "Day{0.083,2,4,8,16}").toString());
        // The creator typed before a refused name stays in the dialog.
        QCOMPARE(q.value(2).toString(), "<Creator Name=" + first.value("creator", "Ann").toString() + ">");
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(countRows("librarysettings", "libraryid=?", id), 3);
        for (const char *sub : {"text", "audio", "video", "image"})
            QVERIFY(QFileInfo(SetStore::mediaFolder(id) + QLatin1String(sub)).isDir());
        QCOMPARE(view.ListUsers->currentRow(), 0); // the first set stays selected
        noQuestions();
    }

    // The New button pressed by a screen reader behind the open new-set dialog does nothing, and
    // the dialog's Cancel creates nothing, whatever another copy of it was answered with.
    void newSetUnderAnOpenQuestion()
    {
        TestDataFolder data;
        loadMessageTexts();
        InstallScreenReaderText();
        data.addUserAndSet(QStringLiteral("Ann"), QStringLiteral("Birds"));
        const int user = appState().UserId();
        appState().UserName = QStringLiteral("Ann");
        Library view;
        view.SetLibraries();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int dialogs = 0;
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind != Prompt::Modal)
                return 1;
            if (++dialogs > 1)
                return QVariantMap{{"name", "Rep"}};
            OpenQuestion open;
            OpenQuestion::press(view.CmdNewLibrary);
            QTest::qWait(300);
            FrmLibraryName::NewSetName = QStringLiteral("Rep"); // what another copy was answered with
            return QVariant();                                  // Cancel
        });
        view.CmdNewLibrary_Click();
        QTest::qWait(300);
        QCOMPARE(dialogs, 1);
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT count(*) FROM libraries WHERE userid=?"), {user}).toInt(),
            1);
        QCOMPARE(view.ListUsers->count(), 1);
        noQuestions();
    }

    // A set's cell in the list is not ticked by a screen reader behind an open question, and is
    // once it is answered.
    void setCellUnderAnOpenQuestion()
    {
        TestDataFolder data;
        InstallScreenReaderText();
        data.addUserAndSet(QStringLiteral("Ann"), QStringLiteral("Birds"));
        SetStore::createSet(appState().UserId(), QStringLiteral("Trees"), QStringLiteral("Ann"), QString());
        appState().UserName = QStringLiteral("Ann");
        Library view;
        view.SetLibraries();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForFirstFill(view));
        QCOMPARE(view.ListUsers->count(), 2);
        const int row = view.ListUsers->item(0)->isSelected() ? 1 : 0;
        QVERIFY(!view.ListUsers->item(row)->isSelected());
        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(view.ListUsers)->child(row);
        QVERIFY(cell && cell->actionInterface());
        const QString toggle = cell->actionInterface()->actionNames().value(0);
        {
            OpenQuestion open;
            QVERIFY2(open.isOpen(), qPrintable(modalName()));
            cell->actionInterface()->doAction(toggle);
            QTest::qWait(300); // what the press might have set off has run
            QVERIFY(cell->isValid());
            QVERIFY(!view.ListUsers->item(row)->isSelected());
        }
        QTRY_VERIFY2_WITH_TIMEOUT(!QApplication::activeModalWidget(), qPrintable(modalName()), HangGuardMs);
        cell->actionInterface()->doAction(toggle);
        QTRY_VERIFY_WITH_TIMEOUT(view.ListUsers->item(row)->isSelected(), HangGuardMs);
    }

    void renameSet()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet(QStringLiteral("ann"), QStringLiteral("Irregular verbs"));
        Library view;
        view.SetLibraries();
        QCOMPARE(view.ListUsers->item(0)->text(), QStringLiteral("Irreg..."));
        // A screen reader hears the name whole.
        const auto spoken = [&view] {
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.ListUsers);
            return list->tableInterface()->cellAt(0, 0)->text(QAccessible::Name);
        };
        QCOMPARE(spoken(), QStringLiteral("Irregular verbs"));
        QTRY_COMPARE(view.ListUsers->item(0)->text(), QStringLiteral("Irregular verbs"));
        view.ListUsers_AfterLabelEdit(0, QString());
        QCOMPARE(Database::scalar("SELECT libraryname FROM libraries WHERE id=?", {set}).toString(),
                 QStringLiteral("Irregular verbs"));
        view.ListUsers_AfterLabelEdit(0, QStringLiteral("Ann's verbs"));
        QCOMPARE(Database::scalar("SELECT libraryname FROM libraries WHERE id=?", {set}).toString(),
                 QStringLiteral("Ann's verbs"));
        QCOMPARE(view.ListUsers->item(0)->text(), QStringLiteral("Ann's verbs"));
        QCOMPARE(spoken(), QStringLiteral("Ann's verbs"));
    }

    // The set name editor opens on a click on the selected set or F2 and looks like an editor; a
    // digit typed into it renames the set only when the edit is confirmed, Esc keeps the name.
    void renameInPlace_data()
    {
        QTest::addColumn<int>("confirm");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << "Big Mixed";
        QTest::newRow("Enter") << int(Qt::Key_Return) << "1";
    }

    void renameInPlace()
    {
        QFETCH(int, confirm);
        QFETCH(QString, stored);
        TestDataFolder data;
        const int set = data.addUserAndSet(QStringLiteral("ann"), QStringLiteral("Big Mixed"));
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        Library *view = hostedLibrary(main);
        QTRY_COMPARE(view->ListUsers->count(), 1);
        // Filled again: the short name shows until the list's names come back whole.
        view->SetLibraries();
        view->ListUsers->setCurrentRow(0);
        QTest::keyClick(view->ListUsers, Qt::Key_F2);
        auto *editor = view->ListUsers->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QVERIFY(editor->hasFrame());
        QCOMPARE(editor->text(), QStringLiteral("Big Mixed"));
        QVERIFY(editor->height() >= editor->sizeHint().height());

        QTest::keyClick(editor, Qt::Key_1);
        QCOMPARE(main.hostedClass(), QString(FrmMain::LibraryClass)); // the digit opened nothing
        // The list's names come back whole while the editor is open: what was typed stays.
        QTest::qWait(50);
        QCOMPARE(editor->text(), QStringLiteral("1"));
        QCoreApplication::processEvents();
        QCOMPARE(Database::scalar("SELECT libraryname FROM libraries WHERE id=?", {set}).toString(),
                 QStringLiteral("Big Mixed"));
        QTest::keyClick(editor, Qt::Key(confirm));
        QTRY_COMPARE(Database::scalar("SELECT libraryname FROM libraries WHERE id=?", {set}).toString(),
                     stored);
        QTRY_COMPARE(view->ListUsers->item(0)->text(), stored);
    }

    // The list has the focus as soon as the view appears, so its keys work at once.
    void listHasTheFocus()
    {
        TestDataFolder data;
        data.addUserAndSet(QStringLiteral("ann"), QStringLiteral("Verbs"));
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.LoadUserLogin();
        QTRY_VERIFY(main.a() && main.hostedClass() == QLatin1String(FrmMain::UserLoginClass));
        Library *view = hostedLibrary(main);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->ListUsers));
        QTRY_COMPARE(view->ListUsers->count(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::QuendalClass));
    }

    // Enter on the list opens the chosen set, as the digits open theirs.
    void enterOpensTheChosenSet()
    {
        TestDataFolder data;
        const int first = data.addUserAndSet(QStringLiteral("ann"), QStringLiteral("Verbs"));
        const int second =
            SetStore::createSet(appState().UserId(), QStringLiteral("Nouns"), QString(), QString());
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        Library *view = hostedLibrary(main);
        QTRY_COMPARE(view->ListUsers->count(), 2);
        QListWidgetItem *nouns = view->itemOf(second);
        QVERIFY(nouns && view->itemOf(first));
        view->ListUsers->setCurrentItem(nouns);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->ListUsers));
        QTest::keyClick(view->ListUsers, Qt::Key_Return);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::QuendalClass));
        QCOMPARE(appState().LibraryId(), second);
    }

    // A screen reader's action on a set chooses it as a click does, and the commands take that
    // set; a command that needs a chosen set and finds none says so and does nothing.
    void commandsTakeTheChosenSet()
    {
        TestDataFolder data;
        loadMessageTexts();
        appState().languageText.setValue(QStringLiteral("setnotchosen"), QStringLiteral("choose a set"));
        InstallScreenReaderText();
        data.addUserAndSet(QStringLiteral("ann"), QStringLiteral("Verbs"));
        const int nouns =
            SetStore::createSet(appState().UserId(), QStringLiteral("Nouns"), QString(), QString());
        QStringList exported;
        libraryHooks().exportSetFile = [&](int id, bool) { exported << QStringLiteral("data:%1").arg(id); };
        libraryHooks().exportBackupFile = [&](int id) { exported << QStringLiteral("backup:%1").arg(id); };
        Library view;
        view.SetLibraries();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForFirstFill(view));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.ListUsers);
        QAccessibleInterface *item = nullptr;
        for (int i = 0; i < list->childCount() && !item; ++i) {
            if (list->child(i)->text(QAccessible::Name) == QLatin1String("Nouns"))
                item = list->child(i);
        }
        QVERIFY(item && item->actionInterface());
        item->actionInterface()->doAction(item->actionInterface()->actionNames().value(0));
        QTRY_COMPARE(view.selectedSetId(), nouns);
        Prompt::clear();
        Prompt::queueAnswers({7});
        view.MnuExportQDP_Click();
        view.MnuExportQDT_Click();
        QCOMPARE(exported,
                 (QStringList{QStringLiteral("data:%1").arg(nouns), QStringLiteral("backup:%1").arg(nouns)}));

        view.ListUsers->clearSelection();
        QCOMPARE(view.selectedSetId(), 0);
        Prompt::clear();
        Prompt::queueAnswers({1, 1});
        view.MnuExportQDP_Click();
        view.MnuExportQDT_Click();
        QCOMPARE(askedTexts(), (QStringList{"choose a set", "choose a set"}));
        QCOMPARE(exported.size(), 2);
    }

    // A screen reader may press Continue while a command's message is open, which modality does
    // not stop: the set view stays under its message until that has been answered, and the set
    // opens afterwards.
    void openingWaitsForAnOpenMessage()
    {
        TestDataFolder data;
        loadMessageTexts();
        data.addUserAndSet();
        FrmMain main;
        main.show();
        Library *view = hostedLibrary(main);
        QTRY_COMPARE(view->ListUsers->count(), 1);
        QPointer<Library> alive(view);
        bool keptUnderMessage = false;
        libraryHooks().exportSetFile = [&](int, bool) {
            // The message that the set was exported runs a loop of its own, as a modal one does.
            QEventLoop message;
            QTimer::singleShot(0, view->CmdContinue, &QAbstractButton::click);
            QTimer::singleShot(300, &message, &QEventLoop::quit);
            message.exec();
            keptUnderMessage = alive && main.hostedClass() == QLatin1String(FrmMain::LibraryClass);
        };
        Prompt::queueAnswers({7});
        view->MnuExportQDP_Click();
        QVERIFY(keptUnderMessage);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::QuendalClass));
        QTRY_VERIFY(!alive);
    }

    void deleteSetLeavesNothing()
    {
        TestDataFolder data;
        loadMessageTexts();
        const int set = data.addUserAndSet();
        const int kept =
            SetStore::createSet(appState().UserId(), QStringLiteral("Kept"), QString(), QString());
        fillSet(set);
        fillSet(kept);
        const int keptRows = rowsOfSet(kept);
        Library view;
        view.SetLibraries();
        QCOMPARE(view.selectedSetId(), set);

        Prompt::clear();
        Prompt::queueAnswers({7});
        view.CmdDelete_Click();
        QCOMPARE(askedTexts(), QStringList{"text%35%\nWords"});
        QCOMPARE(Prompt::asked().first().buttons, 4);
        QVERIFY(rowsOfSet(set) > 0);

        Prompt::clear();
        Prompt::queueAnswers({6});
        view.CmdDelete_Click();
        QCOMPARE(rowsOfSet(set), 0);
        QCOMPARE(countRows("groupflashcard", "groupid>?", 0), 1);
        QVERIFY(!QFileInfo::exists(SetStore::mediaFolder(set)));
        QVERIFY(!QFileInfo::exists(SetStore::iconPath(set)));
        QCOMPARE(rowsOfSet(kept), keptRows);
        QVERIFY(QFileInfo::exists(SetStore::mediaFolder(kept) + QStringLiteral("image/qnImageABC.png")));
        QVERIFY(QFileInfo::exists(SetStore::iconPath(kept)));
        QCOMPARE(view.ListUsers->count(), 1);
        // The status panel shows the set that is left, then, with none left, nothing.
        QCOMPARE(view.selectedSetId(), kept);
        QCOMPARE(view.LblAllSubs->text(), QString::number(SetStore::countCards(kept)));
        // A set clicked in the list shows its own figures.
        const int empty =
            SetStore::createSet(appState().UserId(), QStringLiteral("Empty"), QString(), QString());
        view.SetLibraries();
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListWidgetItem *emptyItem = view.ListUsers->item(1);
        QCOMPARE(emptyItem->data(Library::IdRole).toInt(), empty);
        QTest::mouseClick(view.ListUsers->viewport(), Qt::LeftButton, {},
                          view.ListUsers->visualItemRect(emptyItem).center());
        QCOMPARE(view.selectedSetId(), empty);
        QCOMPARE(view.LblAllSubs->text(), QStringLiteral("0"));
        QTest::mouseClick(view.ListUsers->viewport(), Qt::LeftButton, {},
                          view.ListUsers->visualItemRect(view.ListUsers->item(0)).center());
        QCOMPARE(view.LblAllSubs->text(), QString::number(SetStore::countCards(kept)));
        Prompt::clear();
        Prompt::queueAnswers({6});
        view.CmdDelete_Click();
        QCOMPARE(view.ListUsers->count(), 1);
        QCOMPARE(view.LblAllSubs->text(), QStringLiteral("0"));
        view.ListUsers->setCurrentRow(0);
        Prompt::clear();
        Prompt::queueAnswers({6});
        view.CmdDelete_Click();
        QCOMPARE(view.ListUsers->count(), 0);
        for (const QLabel *l : {view.LblAllSubs, view.LblTodaySubs, view.LblLatestStudy, view.LblLearnedSubs,
                                view.LblNotPassed})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName() + ": " + l->text()));
    }

    void failedDeleteKeepsEverything()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        fillSet(set);
        const int before = rowsOfSet(set);
        // The last statement of the delete fails, after all the others have run.
        Database::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON libraries BEGIN INSERT INTO "
                                      "missing_table VALUES(1); END"));
        QVERIFY_THROWS_EXCEPTION(DbError, SetStore::deleteSet(set));
        Database::exec(QStringLiteral("DROP TRIGGER refuse"));
        QCOMPARE(rowsOfSet(set), before);
        QVERIFY(QFileInfo::exists(SetStore::mediaFolder(set) + QStringLiteral("image/qnImageABC.png")));
        QVERIFY(QFileInfo::exists(SetStore::iconPath(set)));
    }

    // A set whose media are kept elsewhere through a link (its folder, or its picture folder):
    // deleting it takes the files its cards name there and the link, and leaves every other file
    // of that folder, and those another set's cards name there too. A card's file is the one it
    // names: that name as written where it is there, else one file of other capitals, never each
    // spelling of it; the set's own staging folders go, a folder of the user's named like the
    // earlier version's staging folder stays.
    // A delete killed once its rows are committed is finished by the next start, through the
    // links as it would have been.
    void deleteSetBehindLink_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("killed");
        QTest::newRow("the set's folder is a link") << true << false << false;
        QTest::newRow("its picture folder is a link") << false << false << false;
        QTest::newRow("another set's picture folder leads there too") << false << true << false;
        QTest::newRow("the set's folder is a link, killed after its commit") << true << false << true;
        QTest::newRow("its picture folder is a link, killed after its commit") << false << false << true;
    }

    void deleteSetBehindLink()
    {
        QFETCH(bool, wholeFolder);
        QFETCH(bool, shared);
        QFETCH(bool, killed);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        QTemporaryDir disk;
        const QString folder = QDir::cleanPath(SetStore::mediaFolder(set));
        QVERIFY(QDir().mkpath(wholeFolder ? QFileInfo(folder).path() : folder));
        QVERIFY(QFile::link(disk.path(), wholeFolder ? folder : folder + QStringLiteral("/image")));
        SetStore::makeMediaFolders(set);
        if (shared) {
            // The same set imported twice, both keeping their pictures in one folder.
            const int twin =
                SetStore::createSet(appState().UserId(), QStringLiteral("Twin"), QString(), QString());
            const QString twinFolder = QDir::cleanPath(SetStore::mediaFolder(twin));
            QDir().rmdir(twinFolder + QStringLiteral("/image"));
            QVERIFY(QDir().mkpath(twinFolder));
            QVERIFY(QFile::link(disk.path(), twinFolder + QStringLiteral("/image")));
            Database::exec(
                QStringLiteral("INSERT INTO flashcard(libraryid,userid,guid,qnImage,qnrtext) "
                               "VALUES(?,?,'HHHHHHHHHHHHHHHH','QnImageGGGGGGGGGGGGGGGG.png','File')"),
                {twin, appState().UserId()});
        }
        Database::exec(
            QStringLiteral(
                "INSERT INTO flashcard(libraryid,userid,guid,qnImage,ansImage,ansaudio,qnrtext) "
                "VALUES(?,?,'GGGGGGGGGGGGGGGG','qnImageGGGGGGGGGGGGGGGG.png','ansImageGGGGGGGGGGGGGGGG.jpg',"
                "'AnsAudioGGGGGGGGGGGGGGGG.mp3','File')"),
            {set, appState().UserId()});
        // Where a file of the set's folder really is.
        const auto real = [&](const QString &name) {
            if (wholeFolder)
                return disk.filePath(name);
            return name.startsWith(QLatin1String("image/")) ? disk.filePath(name.mid(6))
                                                            : folder + QLatin1Char('/') + name;
        };
        // Of two other spellings, the first in code-point order is the card's.
        QStringList sets{"image/QNIMAGEGGGGGGGGGGGGGGGG.PNG", "image/ansImageGGGGGGGGGGGGGGGG.jpg",
                         "audio/AnsAudioGGGGGGGGGGGGGGGG.mp3", "audio/textQnGGGGGGGGGGGGGGGG_1.mp3",
                         "text/qnGGGGGGGGGGGGGGGG.dat"};
        QStringList users{"image/holiday.jpg", "image/qnImageHHHHHHHHHHHHHHHH.png",
                          "image/QnImageGGGGGGGGGGGGGGGG.Png", "image/ANSIMAGEGGGGGGGGGGGGGGGG.JPG"};
        if (shared)
            users << sets.takeFirst();
        if (wholeFolder) {
            sets << "audio/textansGGGGGGGGGGGGGGGG_2.mp3";
            users << "notes.txt"
                  << "audio/mine.mp3"
                  << "music/song.mp3"
                  << "audio/ansaudioGGGGGGGGGGGGGGGG.mp3"
                  << "audio/TEXTQNGGGGGGGGGGGGGGGG_1.MP3"
                  << "text/QNGGGGGGGGGGGGGGGG.DAT"
                  << "importing/token"
                  << "importing/image/qnImageGGGGGGGGGGGGGGGG.png";
        }
        for (const QString &name : sets + users) {
            QFile f(real(name));
            QVERIFY2(QDir().mkpath(QFileInfo(f.fileName()).path()) && f.open(QIODevice::WriteOnly),
                     qPrintable(f.fileName()));
            f.write("bytes");
        }
        // What an import of the set killed before its commit left.
        QString staged;
        {
            MediaStaging staging(set);
            QVERIFY(staging.open());
            staged = staging.path();
            QFile f(staged + QStringLiteral("image.png"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        if (killed) {
            QVERIFY(deleteKilledAfterCommit(set));
            QCOMPARE(
                Database::scalar(QStringLiteral("SELECT count(*) FROM libraries WHERE id=?"), {set}).toInt(),
                0);
            MediaStore::tidy();
        } else {
            SetStore::deleteSet(set);
        }
        QVERIFY(!QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink());
        for (const QString &name : sets)
            QVERIFY2(!QFileInfo::exists(real(name)), qPrintable(name));
        for (const QString &name : users)
            QVERIFY2(QFileInfo::exists(real(name)), qPrintable(name));
        QVERIFY(!QFileInfo::exists(wholeFolder ? disk.filePath(QFileInfo(staged.chopped(1)).fileName())
                                               : staged));
    }

    void openSetIntoTheStudyView()
    {
        TestDataFolder data;
        const int user = UserStore::addUser(QStringLiteral("ann"));
        appState().SetUserId(user);
        appState().UserPicture = QImage(84, 84, QImage::Format_RGB32);
        const int first = SetStore::createSet(user, QStringLiteral("First"), QString(), QString());
        const int set = SetStore::createSet(user, QStringLiteral("Second"), QStringLiteral("ann"),
                                            QStringLiteral("Day{1,2}"));
        Database::exec(
            QStringLiteral("UPDATE libraries SET FlashCardPosition=0, FlashCardPositionPercentH=30, "
                           "FlashCardPositionPercentv=70, detail='<Creator Name=ann>' WHERE id=?"),
            {set});
        const int group = int(Database::insert(
            QStringLiteral("INSERT INTO \"group\"(libraryid,groupname) VALUES(?,'Nouns')"), {set}));
        SetLibrarySetting(QStringLiteral("ActiveGroup"), QString::number(group), set);
        SetLibrarySetting(QStringLiteral("testorder"), QStringLiteral("2"), set);
        SetLibrarySetting(QStringLiteral("Asktestmod"), QStringLiteral("5"), set);
        QDir(SetStore::mediaFolder(set) + QStringLiteral("audio")).removeRecursively();
        // Values an earlier set left behind.
        appState().AskTestMod = 9;
        appState().TestOrder = 3;

        FrmMain main;
        Library *view = hostedLibrary(main);
        QTRY_COMPARE(view->ListUsers->count(), 2);
        const double before = SerialDate::now();
        QTest::keyClick(view->ListUsers, Qt::Key_5); // fewer sets: nothing
        QCOMPARE(main.hostedClass(), QString(FrmMain::LibraryClass));
        QTest::keyClick(view->ListUsers, Qt::Key_2);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::QuendalClass));

        const AppState &s = appState();
        QCOMPARE(s.LibraryId(), set);
        QCOMPARE(GetDataValue(QStringLiteral("Libraryid")), QString::number(set));
        QCOMPARE(s.LibraryName, QStringLiteral("Second"));
        QCOMPARE(s.DefaultDelayList, QStringLiteral("Day{1,2}"));
        QCOMPARE(s.FlashCardPosition, 0);
        QCOMPARE(s.FlashCardPositionPercentH, 30);
        QCOMPARE(s.FlashCardPositionPercentV, 70);
        QVERIFY(s.LibraryDetail.startsWith(QStringLiteral("<Creator Name=ann>")));
        QCOMPARE(s.AskTestMod, 5);
        QCOMPARE(s.ActiveGroup(), group);
        QCOMPARE(s.ActiveGroupName(), QStringLiteral("Nouns"));
        QCOMPARE(s.TestOrder, 2);
        QVERIFY(!s.LibraryPicture.isNull());
        QVERIFY(SetStore::lastReview(set).toDouble() >= before);
        QVERIFY(SetStore::lastReview(first).isNull());
        QVERIFY(QFileInfo(SetStore::mediaFolder(set) + QStringLiteral("audio")).isDir());

        // Back to the set list, and into the first set, which has no filters of its own.
        appState().SetLibraryId(0);
        view = hostedLibrary(main);
        QTRY_COMPARE(view->ListUsers->count(), 2);
        view->SetPic(set);
        QCOMPARE(view->LblLatestStudy->text(), QStringLiteral("0??")); // opened a moment ago
        QTest::keyClick(view->ListUsers, Qt::Key_1);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::QuendalClass));
        QCOMPARE(s.LibraryId(), first);
        QCOMPARE(s.ActiveGroup(), 0);
        QCOMPARE(s.TestOrder, 0);
        QCOMPARE(s.AskTestMod, 0);
    }

    void setNamedOnTheCommandLineOpensOnce()
    {
        TestDataFolder data;
        const int other = UserStore::addUser(QStringLiteral("other"));
        const int theirs = SetStore::createSet(other, QStringLiteral("Theirs"), QString(), QString());
        const int user = UserStore::addUser(QStringLiteral("ann"));
        const int set = SetStore::createSet(user, QStringLiteral("Mine"), QString(), QString());
        appState().SetUserId(user);

        appState().CommandLineFile = QStringLiteral("FlashcardSet=%1").arg(theirs, 4, 10, QLatin1Char('0'));
        FrmMain main;
        Library *view = hostedLibrary(main);
        QTRY_COMPARE(view->ListUsers->count(), 1);
        QTest::qWait(250);
        QCOMPARE(main.hostedClass(), QString(FrmMain::LibraryClass));

        appState().CommandLineFile = QStringLiteral("FlashcardSet=%1").arg(set, 4, 10, QLatin1Char('0'));
        hostedLibrary(main);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::QuendalClass));
        QCOMPARE(appState().LibraryId(), set);
    }

    void startupSetId_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("id");
        QTest::newRow("none") << "" << 0;
        QTest::newRow("four digits") << "FlashcardSet=0012" << 12;
        QTest::newRow("any case, more after") << "x flashcardset=00071" << 7;
        QTest::newRow("one digit at the end") << "FlashcardSet=7" << 7;
        QTest::newRow("words after the digit") << "FlashcardSet=7 and more" << 0;
        QTest::newRow("zero") << "FlashcardSet=0000" << 0;
        QTest::newRow("not a number") << "FlashcardSet=abcd" << 0;
    }
    void startupSetId()
    {
        QFETCH(QString, argument);
        QFETCH(int, id);
        QCOMPARE(Library::startupSetId(argument), id);
    }

    void logoutClearsUserSetAndArgument()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().CommandLineFile = QStringLiteral("FlashcardSet=0001");
        FrmMain main;
        Library *view = hostedLibrary(main);
        QTest::keyClick(view->ListUsers, Qt::Key_Home);
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::UserLoginClass));
        QCOMPARE(appState().UserId(), 0);
        QCOMPARE(appState().LibraryId(), 0);
        QCOMPARE(GetDataValue(QStringLiteral("userid")), QStringLiteral("0"));
        QCOMPARE(GetDataValue(QStringLiteral("Libraryid")), QStringLiteral("0"));
        QCOMPARE(appState().CommandLineFile, QString());
    }

    void eachUserSeesOwnSets()
    {
        TestDataFolder data;
        const int a = UserStore::addUser(QStringLiteral("a"));
        const int b = UserStore::addUser(QStringLiteral("b"));
        SetStore::createSet(a, QStringLiteral("A1"), QString(), QString());
        SetStore::createSet(a, QStringLiteral("A2"), QString(), QString());
        const int hidden = SetStore::createSet(b, QStringLiteral("B hidden"), QString(), QString());
        Database::exec(QStringLiteral("UPDATE libraries SET enabled=0 WHERE id=?"), {hidden});
        appState().SetUserId(b);
        Library view;
        view.SetLibraries();
        QCOMPARE(view.ListUsers->count(), 0);
        QVERIFY(!view.CmdContinue->isEnabled());
        view.CmdContinue_Click(); // nothing selected: nothing happens
        appState().SetUserId(a);
        view.SetLibraries();
        QCOMPARE(view.ListUsers->count(), 2);
    }

    void changeOwner()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet(QStringLiteral("giver"));
        addCard(set, 1, 0);
        Library view;
        view.SetLibraries();
        view.ChangeLibraryUser(); // nobody to give it to: no question
        const int taker = UserStore::addUser(QStringLiteral("taker"));
        Prompt::clear();
        Prompt::queueAnswers({taker});
        view.ChangeLibraryUser();
        QCOMPARE(Prompt::asked().first().extra.toString(), QStringLiteral("FrmChangeUser"));
        QCOMPARE(countRows("libraries", "userid=?", taker), 1);
        QCOMPARE(countRows("flashcard", "userid=?", taker), 1);
        QCOMPARE(view.ListUsers->count(), 0);
        FrmChangeUser dialog;
        QVERIFY(!dialog.chooseUser(appState().UserId())); // the giver is not listed
    }

    void chooseSetNeedsTheOwnersPassword()
    {
        TestDataFolder data;
        loadMessageTexts();
        const int me = UserStore::addUser(QStringLiteral("me"));
        const int mine = SetStore::createSet(me, QStringLiteral("Mine"), QString(), QString());
        const int other = UserStore::addUser(QStringLiteral("other"));
        const int theirs = SetStore::createSet(other, QStringLiteral("Theirs"), QString(), QString());
        UserStore::setPassword(other, QStringLiteral("pw"));
        appState().SetUserId(me);

        Prompt::clear();
        Prompt::queueAnswers({QVariantList{other, theirs}, QStringLiteral("nope"), 1});
        FrmChooseLibrary::ask();
        QCOMPARE(askedTexts().last(), QStringLiteral("text%147%"));
        QCOMPARE(appState().UserId(), me);
        QCOMPARE(appState().LibraryId(), 0);

        Prompt::clear();
        Prompt::queueAnswers({QVariantList{other, theirs}, QStringLiteral("pw")});
        FrmChooseLibrary::ask();
        QCOMPARE(appState().UserId(), other);
        QCOMPARE(appState().LibraryId(), theirs);

        // Back to a user without a password: no question.
        Prompt::clear();
        Prompt::queueAnswers({QVariant(QVariantList{me, mine})});
        FrmChooseLibrary::ask();
        QCOMPARE(appState().UserId(), me);
        QCOMPARE(appState().LibraryId(), mine);
        QCOMPARE(Prompt::asked().size(), 1);
    }

    void badgeAndStatus()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const double today = SerialDate::today();
        for (int i = 0; i < 10; ++i)
            addCard(set, i < 5 ? 4 + i : 1, 0);
        Database::exec(QStringLiteral("UPDATE flashcard SET lastaskdate=? WHERE boxnumber=1"), {today + 0.5});
        QImage picture(84, 84, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QImage badge = Library::printpicture(set, picture);
        QCOMPARE(badge.size(), QSize(86, 86));
        QCOMPARE(QColor(badge.pixel(42, 1)), QColor(0x99, 0xFF, 0x99)); // 5 of 10 learned
        QCOMPARE(QColor(badge.pixel(43, 1)), QColor(0xBB, 0xBB, 0xBB));
        QCOMPARE(QColor(badge.pixel(42, 40)), QColor(Qt::blue));

        const int empty =
            SetStore::createSet(appState().UserId(), QStringLiteral("Empty"), QString(), QString());
        QCOMPARE(QColor(Library::printpicture(empty, picture).pixel(0, 1)), QColor(0xBB, 0xBB, 0xBB));

        Library view;
        view.SetLibraries();
        view.SetPic(set);
        QCOMPARE(view.LblAllSubs->text(), QStringLiteral("10"));
        QCOMPARE(view.LblLearnedSubs->text(), QStringLiteral("5"));
        QCOMPARE(view.LblTodaySubs->text(), QStringLiteral("10"));
        QCOMPARE(view.LblNotPassed->text(), QStringLiteral("5"));
        QCOMPARE(view.LblLatestStudy->text(), QString()); // never opened
        QCOMPARE(view.ListUsers->item(0)->data(Library::LastExamRole).toString(), QStringLiteral("Today"));
    }

    void setIconFromFile()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const QString file = writePicture(data.path(), 120, 300, Qt::green);
        Library view;
        view.SetLibraries();
        Prompt::clear();
        Prompt::queueAnswers({file});
        view.SetLibraryIcon();
        QFile saved(SetStore::iconPath(set));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT icon FROM libraries WHERE id=?"), {set}).toByteArray(),
            bytes);
        QCOMPARE(QImage::fromData(bytes).size(), QSize(84, 84));
        QCOMPARE(QColor(view.PicUser->pixmap().toImage().pixel(40, 40)), QColor(Qt::green));
    }

    // The picture beside the list is heard as what it shows: a set without a picture of its own
    // shows the user's, and is heard as the user's.
    void pictureHeardAsWhatItShows()
    {
        TestDataFolder data;
        appState().languageText.setValue(QStringLiteral("pictureof"), QStringLiteral("Picture of %1"));
        appState().languageText.setValue(QStringLiteral("userpicture"), QStringLiteral("The user's picture"));
        const int set = data.addUserAndSet(QStringLiteral("ann"), QStringLiteral("Verbs"));
        Library view;
        view.SetLibraries();
        const auto heard = [&view] {
            return QAccessible::queryAccessibleInterface(view.PicUser)->text(QAccessible::Name);
        };
        view.SetPic(set);
        QCOMPARE(heard(), QStringLiteral("The user's picture"));
        view.ListUsers->setCurrentRow(0);
        Prompt::clear();
        Prompt::queueAnswers({writePicture(data.path(), 90, 90, Qt::green)});
        view.SetLibraryIcon();
        QCOMPARE(QColor(view.PicUser->pixmap().toImage().pixel(40, 40)), QColor(Qt::green));
        QCOMPARE(heard(), QStringLiteral("Picture of Verbs"));
    }

    // A picture file that is a metafile is drawn on a worker while the window goes on painting;
    // one that cannot be drawn is not drawn again when it is chosen again.
    void setIconFromMetafile()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const QString good = writeBytes(data.path() + QStringLiteral("good.wmf"), colouredMetafile());
        const QString slow = writeBytes(data.path() + QStringLiteral("slow.wmf"), Metafiles::slowWmf());
        Library view;
        view.SetLibraries();
        Prompt::clear();
        Prompt::queueAnswers({good});
        view.SetLibraryIcon();
        QVERIFY(showsColouredMetafile(QImage(SetStore::iconPath(set)), 0, 0, PicturePicker::Side));
        const QByteArray stored =
            Database::scalar(QStringLiteral("SELECT icon FROM libraries WHERE id=?"), {set}).toByteArray();

        const int runs = MetafileReader::drawerRuns();
        bool paintedMeanwhile = false;
        QTimer::singleShot(0, &view, [&] { paintedMeanwhile = true; });
        Prompt::queueAnswers({slow, slow});
        view.SetLibraryIcon();
        QVERIFY(paintedMeanwhile);
        view.SetLibraryIcon();
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT icon FROM libraries WHERE id=?"), {set}).toByteArray(),
            stored);
    }

    void latestStudyText_data()
    {
        QTest::addColumn<double>("hoursAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5 minutes") << 5.0 / 60 << "5text%266%";
        QTest::newRow("3 hours") << 3.2 << "3text%267%";
        QTest::newRow("yesterday") << 24.0 << "text%265%";
        QTest::newRow("two days") << 48.0 << "2text%264%";
        QTest::newRow("59 days") << 59 * 24.0 << "59text%264%";
    }
    void latestStudyText()
    {
        QFETCH(double, hoursAgo);
        QFETCH(QString, expected);
        TestDataFolder data;
        loadMessageTexts();
        const QDateTime now(QDate(2026, 3, 10), QTime(18, 0));
        const double review = SerialDate::fromDateTime(now) - hoursAgo / 24.0;
        QCOMPARE(Library::latestStudyText(review, now), expected);
    }

    void latestStudyOlderThan60DaysIsADate()
    {
        const QDateTime now(QDate(2026, 3, 10), QTime(18, 0));
        const double review = SerialDate::fromDate(QDate(2026, 1, 8)) + 0.5;
        QCOMPARE(Library::latestStudyText(review, now),
                 QLocale().toString(QDate(2026, 1, 8), QLocale::ShortFormat));
        QCOMPARE(Library::latestStudyText(QVariant(), now), QString());
    }

    void lastExamText()
    {
        const QDateTime now(QDate(2026, 3, 10), QTime(1, 0));
        const double midnight = SerialDate::fromDate(now.date());
        QCOMPARE(Library::lastExamText(QVariant(), now), QString());
        QCOMPARE(Library::lastExamText(midnight + 0.01, now), QStringLiteral("Today"));
        QCOMPARE(Library::lastExamText(midnight - 1.0 / 24, now), QStringLiteral("Yesterday"));
        QVERIFY(Library::lastExamText(midnight - 2.5, now).startsWith(QStringLiteral("3 (")));
        QCOMPARE(Library::lastExamText(midnight + 1.5, now), QString());
    }

    void droppedFilesGoToTheImport()
    {
        TestDataFolder data;
        data.addUserAndSet();
        QStringList imported;
        libraryHooks().importSetFile = [&](const QString &path) {
            imported << path;
            SetStore::createSet(appState().UserId(), path, QString(), QString());
        };
        Library view;
        QTRY_COMPARE(view.ListUsers->count(), 1);
        // A name may hold "|": each path is kept whole.
        const QStringList dropped{QStringLiteral("/x/a.qdp2"), QStringLiteral("/x/b.doc"),
                                  QStringLiteral("/x/c.ZIP"), QStringLiteral("/x/one|two.qdp2"),
                                  QStringLiteral("/x/d.qdt2")};
        view.ListUsers_OLEDragDrop(dropped);
        QCOMPARE(view.DroppedFiles, dropped);
        QVERIFY(imported.isEmpty()); // the import waits for the timer
        QTRY_COMPARE(imported, (QStringList{"/x/a.qdp2", "/x/c.ZIP", "/x/one|two.qdp2"}));
        QTRY_COMPARE(view.ListUsers->count(), 4);
    }

    void exportsAskAboutProgress()
    {
        TestDataFolder data;
        loadMessageTexts();
        const int set = data.addUserAndSet();
        QString exported;
        libraryHooks().exportSetFile = [&](int id, bool progress) {
            exported = QStringLiteral("%1:%2").arg(id).arg(progress ? "true" : "false");
        };
        libraryHooks().exportBackupFile = [&](int id) { exported = QStringLiteral("backup:%1").arg(id); };
        Library view;
        view.SetLibraries();
        QVERIFY(view.MnuExportQDP->isEnabled());
        QVERIFY(!view.MnuAddOldVersion->isEnabled());
        Prompt::clear();
        Prompt::queueAnswers({7});
        view.MnuExportQDP_Click();
        QCOMPARE(askedTexts(), QStringList{"text%276%"});
        QCOMPARE(exported, QStringLiteral("%1:false").arg(set));
        Prompt::queueAnswers({6});
        view.MnuExportQDP_Click();
        QCOMPARE(exported, QStringLiteral("%1:true").arg(set));
        view.MnuExportQDT_Click();
        QCOMPARE(exported, QStringLiteral("backup:%1").arg(set));
    }

    void libraryNameDialogContract()
    {
        TestDataFolder data;
        FrmLibraryName::NewSetName = QStringLiteral("left over");
        Prompt::clear();
        Prompt::queueAnswers({QVariant()});
        QVERIFY(!FrmLibraryName::ask(nullptr, QStringLiteral("Preset"), QStringLiteral("Me"), false));
        QCOMPARE(FrmLibraryName::NewSetName, QString());
        QString delaysGiven;
        coreHooks().showTestDelays = [&](const QString &delays, QWidget *) {
            delaysGiven = delays;
            return QStringLiteral("1,3,9");
        };
        FrmLibraryName dialog;
        QVERIFY(dialog.CmdDelay->isEnabled());
        dialog.CmdDelay_Click();
        QCOMPARE(delaysGiven, QStringLiteral("Day{0.083,2,4,8,16}"));
        dialog.TxtName->setText(QStringLiteral("Set"));
        dialog.CmdOK_Click();
        QCOMPARE(FrmLibraryName::NewSetDelays, QStringLiteral("Day{1,3,9}"));
        QCOMPARE(FrmLibraryName::NewSetName, QStringLiteral("Set"));
    }
};

QTEST_MAIN(TstSets)
#include "tst_sets.moc"
