// A new user's first minutes: ten cards added in the add-card window (English and Persian, some
// with a picture, some with a sound), then studied at once in the study view. What the add wrote
// must be what the study view asks, with the media in the set's store.
#include "app/wiring.h"
#include "authoring/frmadd.h"
#include "cards/cardselection.h"
#include "cards/mainplayer.h"
#include "cardview/cardbutton.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "library/groupstore.h"
#include "library/usersettings.h"
#include "platform/files/exportfolder.h"
#include "platform/files/wholefile.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "study/quendal.h"
#include "support/hangguard.h"
#include "support/temporaryfolder.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A short silent wave file.
QString writeWave(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    const quint32 samples = 4410;
    const quint32 dataBytes = samples * 2;
    QByteArray h;
    QDataStream s(&h, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + dataBytes);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2)
      << quint16(16);
    s.writeRawData("data", 4);
    s << dataBytes;
    f.write(h);
    f.write(QByteArray(int(dataBytes), '\0'));
    return path;
}

int scalarInt(const QString &sql, const QVariantList &params = {})
{
    return Database::scalar(sql, params).toInt();
}

// Adds one card through the add-card window and shows the study view on it, hosted in main as in
// the main window.
Quendal *studyOneCard(QWidget &main, const QString &title)
{
    FrmAdd::KeepAddFormOpen = 0;
    FrmAdd *w = FrmAdd::load();
    w->show();
    w->flashCard(1)->RTBHwnd()->insertPlainText(title);
    w->TxtTitle->setText(title);
    w->CmdAdd_Click();
    auto *view = new Quendal(&main);
    appState().hostedView = view;
    main.resize(900, 640);
    view->resize(900, 640);
    main.show();
    QApplication::setActiveWindow(&main);
    return view;
}
} // namespace

class TstAddAndStudy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
    }

    void addTenCardsThenStudyThem()
    {
        TestDataFolder data;
        data.addUserAndSet();
        wireProgram();
        UserSettings::load(); // the user's settings, as at login
        const int set = appState().LibraryId();

        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString png = data.path() + QStringLiteral("word.png");
        QVERIFY(picture.save(png));
        const QString wav = writeWave(data.path() + QStringLiteral("word.wav"));
        QVERIFY(!wav.isEmpty());

        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        FrmAdd::KeepAddFormOpen = 1;
        w->show();
        QStringList titles;
        for (int i = 0; i < 10; ++i) {
            const bool persian = i % 2 == 1;
            const QString title =
                persian ? QStringLiteral("کلمه %1").arg(i) : QStringLiteral("word %1").arg(i);
            titles << title;
            w->flashCard(1)->RTBHwnd()->insertPlainText(title);
            w->flashCard(2)->RTBHwnd()->insertPlainText(persian ? QStringLiteral("word %1").arg(i)
                                                                : QStringLiteral("معنی %1").arg(i));
            if (i % 3 == 0)
                w->flashCard(1)->AddImageFlashcard(png);
            if (i % 3 == 1) {
                // The sound button's menu, "Add audio", then the file.
                Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
                    if (q.kind == Prompt::Modal)
                        return q.text == QLatin1String("AAudioMnu") ? QVariant(QStringLiteral("AddAudioMnu"))
                                                                    : QVariant();
                    if (q.kind == Prompt::OpenFile)
                        return wav;
                    return 1;
                });
                w->flashCard(2)->CmdAddAudio->click();
                init();
            }
            w->TxtTitle->setText(title);
            w->CmdAdd_Click();
            QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {set}),
                     i + 1);
            w->TmrPrompt_Timer();
        }
        w->close();

        // Every picture and sound named by a row is in the set's store.
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT title, qnImage, ansaudio FROM flashcard WHERE libraryid=? ORDER BY flashcardnumber"),
            {set});
        int pictures = 0;
        int sounds = 0;
        QStringList stored;
        const QString store = appState().DataFolder + QStringLiteral("data/(%1)/").arg(set);
        while (q.next()) {
            stored << q.value(0).toString();
            if (!q.value(1).toString().isEmpty()) {
                ++pictures;
                QVERIFY2(QFile::exists(store + QStringLiteral("image/") + q.value(1).toString()),
                         qPrintable(q.value(1).toString()));
            }
            if (!q.value(2).toString().isEmpty()) {
                ++sounds;
                QVERIFY2(QFile::exists(store + QStringLiteral("audio/") + q.value(2).toString()),
                         qPrintable(q.value(2).toString()));
            }
        }
        QCOMPARE(stored, titles);
        QCOMPARE(pictures, 4);
        QCOMPARE(sounds, 3);

        // They are due at once: the study view asks all ten, one "I know" each.
        Quendal view;
        appState().hostedView = &view;
        view.resize(900, 640);
        view.show();
        QApplication::setActiveWindow(&view);
        QSet<int> asked;
        for (int i = 0; i < 10; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(view.CardShown(), HangGuardMs);
            const int id = view.CurrentFlashcardId();
            QVERIFY(!asked.contains(id));
            asked.insert(id);
            QCOMPARE(view.FlashCard1->id(), id);
            view.FlashCard1->setShow(3);
            view.FlashCard2->setShow(3);
            int told = 0;
            if (i == 9) {
                // After the last card the view says there is nothing more to ask.
                Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
                    if (q.kind != Prompt::MessageBox)
                        qFatal("unexpected question: %s", qPrintable(q.text));
                    ++told;
                    return 1;
                });
            }
            QTest::mouseClick(view.CmdIKnow, Qt::LeftButton);
            if (view.TmrNext.isActive())
                view.TmrNext_Timer();
            QCOMPARE(told, i == 9 ? 1 : 0);
        }
        QVERIFY(!view.CardShown());
        QCOMPARE(asked.size(), 10);
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM flashcardhistory WHERE libraryid=?"), {set}),
                 10);
        // Every answer names the user who gave it.
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM flashcardhistory WHERE userid=?"),
                           {appState().UserId()}),
                 10);
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=? AND boxnumber=2"),
                           {set}),
                 10);
    }

    // The walk that found it: the study view has one card on show, twelve due cards are added in
    // the add-card window meanwhile, and the next answer must lead to them, not to "no card".
    // With nothing on show, the view asks one of them as soon as it is back in front.
    // A web page's selection that its program hands over as HTML alone lands in the add window
    // with its formatting.
    void webSelectionPastedIntoTheAddWindow()
    {
        TestDataFolder data;
        data.addUserAndSet();
        wireProgram();
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        auto *html = new QMimeData;
        html->setHtml(QStringLiteral("<b>Hello</b> world"));
        QGuiApplication::clipboard()->setMimeData(html);
        RichTextBox *box = w->flashCard(1)->RTBHwnd();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();
        QCOMPARE(box->Text(), QStringLiteral("Hello world"));
        box->setSelStart(0);
        box->setSelLength(5);
        QCOMPARE(box->SelBold(), std::optional<bool>(true));
        Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return 7; }); // not added
        w->close();
    }

    void cardsAddedMeanwhileAreAsked_data()
    {
        QTest::addColumn<bool>("cardOnShow");
        QTest::newRow("a card on show") << true;
        QTest::newRow("nothing on show") << false;
    }

    void cardsAddedMeanwhileAreAsked()
    {
        QFETCH(bool, cardOnShow);
        TestDataFolder data;
        data.addUserAndSet();
        wireProgram();
        UserSettings::load();
        const int set = appState().LibraryId();
        FrmAdd::KeepAddFormOpen = 1;
        auto add = [&](const QString &title) {
            FrmAdd *w = FrmAdd::load();
            w->show();
            w->flashCard(1)->RTBHwnd()->insertPlainText(title);
            w->flashCard(2)->RTBHwnd()->insertPlainText(QStringLiteral("معنی ") + title);
            w->TxtTitle->setText(title);
            w->CmdAdd_Click();
        };
        if (cardOnShow) {
            add(QStringLiteral("first"));
            FrmAdd::instance()->close();
        }

        Quendal view;
        appState().hostedView = &view;
        view.resize(900, 640);
        view.show();
        QApplication::setActiveWindow(&view);
        int told = 0;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind != Prompt::MessageBox)
                qFatal("unexpected question: %s", qPrintable(q.text));
            ++told;
            return 1;
        });
        if (cardOnShow)
            QTRY_VERIFY_WITH_TIMEOUT(view.CardShown(), HangGuardMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(told, 1, HangGuardMs); // nothing to ask yet
        QTest::qWait(50);

        for (int i = 0; i < 12; ++i)
            add(QStringLiteral("word %1").arg(i));
        FrmAdd::instance()->close();
        QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {set}),
                 cardOnShow ? 13 : 12);

        if (cardOnShow) {
            view.FlashCard1->setShow(3);
            view.FlashCard2->setShow(3);
            QTest::mouseClick(view.CmdIKnow, Qt::LeftButton);
            if (view.TmrNext.isActive())
                view.TmrNext_Timer();
        } else {
            // The main window comes back to the front when the add-card window closes.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(view.window(), &activate);
        }
        QTRY_VERIFY_WITH_TIMEOUT(view.CardShown(), HangGuardMs);
        // "Card n of m": the twelve new cards, and the one answered before them.
        QVERIFY2(view.Label1->text().endsWith(cardOnShow ? QStringLiteral("13") : QStringLiteral("12")),
                 qPrintable(view.Label1->text()));
        QCOMPARE(told, cardOnShow ? 0 : 1);
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
    }

    // Windows opened over the study view from its ribbon: a group made in the groups window is in
    // the side panel when the window closes, and the keys come back to the view after a dialog
    // that took them, so that Enter answers again.
    void windowsOverTheStudyView()
    {
        TestDataFolder data;
        data.addUserAndSet();
        wireProgram();
        UserSettings::load();
        const int set = appState().LibraryId();
        QWidget main; // the view is hosted, as in the main window
        Quendal *view = studyOneCard(main, QStringLiteral("apple"));
        QTRY_VERIFY_WITH_TIMEOUT(view->CardShown(), HangGuardMs);
        QVERIFY(view->CTLesson1);
        auto *tree = view->CTLesson1->findChild<QTreeWidget *>(QStringLiteral("TreGroup"));
        QVERIFY(tree);
        QVERIFY(tree->findItems(QStringLiteral("Fruits"), Qt::MatchRecursive).isEmpty());

        coreHooks().chooseGroup = [set](QWidget *, int current) {
            GroupStore::NewGroup(QStringLiteral("Fruits"), 0, set);
            return current;
        };
        view->ribbonCommand(QStringLiteral("Group"));
        QCOMPARE(tree->findItems(QStringLiteral("Fruits"), Qt::MatchRecursive).size(), 1);

        SetLabelChooser([view](const QString &list, int, QWidget *) {
            view->FlashCard1->RTBHwnd()->setFocus(); // the dialog leaves the keys elsewhere
            return list;
        });
        view->ribbonCommand(QStringLiteral("Label"));
        QCOMPARE(main.focusWidget(), view->TxtKeyPress);
        wireProgram();
    }

    // What a screen reader is told in the study view: the card's title as its words, without the
    // marks that keep its direction, and nothing at all of the key sink that holds the focus.
    void screenReadersHearWords()
    {
        TestDataFolder data;
        data.addUserAndSet();
        wireProgram();
        UserSettings::load();
        QWidget main;
        Quendal *view = studyOneCard(main, QStringLiteral("What?"));
        QTRY_VERIFY_WITH_TIMEOUT(view->CardShown(), HangGuardMs);
        QTRY_COMPARE(main.focusWidget(), view->TxtKeyPress);

        FlashCard *shown = view->FlashCard1->isVisible() ? view->FlashCard1 : view->FlashCard2;
        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(shown->LblTitle);
        QVERIFY(title);
        QVERIFY(shown->LblTitle->text() != QStringLiteral("What?")); // the marks are on show
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("What?"));

        QAccessibleInterface *sink = QAccessible::queryAccessibleInterface(view->TxtKeyPress);
        QVERIFY(sink);
        QVERIFY(sink->state().invisible);
        QVERIFY(!sink->state().focused);
        QVERIFY(!sink->textInterface());
        QCOMPARE(sink->text(QAccessible::Name), QString());
        QCOMPARE(sink->text(QAccessible::Value), QString());
    }

    // The scratch folders of phone exports that were killed (their lock left free) go at the
    // next start; one another run holds, and one that is not the program's, stay. An export
    // killed before it began to put its files in place leaves its private folder, recorded
    // before it was filled, which goes too; the folder's files stay as they were.
    void killedExportScratchGoesAtStart()
    {
        TestDataFolder data;
        wireProgram();
        QTemporaryDir temp;
        const TemporaryFolderAt tmp(temp.path());
        const auto make = [](const QString &folder, bool lock) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/media")));
            if (lock) {
                QFile f(folder + QStringLiteral("/.lock"));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        };
        const QString anki = data.path() + QStringLiteral("tempand-k1lled");
        const QString jar = temp.filePath(QStringLiteral("quendal-jar-k1lled"));
        const QString running = temp.filePath(QStringLiteral("quendal-jar-busy12"));
        const QString mine = data.path() + QStringLiteral("tempand-notes");
        make(anki, true);
        make(jar, true);
        make(running, true);
        make(mine, false);
        QFile held(running + QStringLiteral("/.lock"));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // An export of pictures beside a card list, killed once its files were written.
        const QString pictures = temp.filePath(QStringLiteral("lesson_Files"));
        QVERIFY(QDir().mkpath(pictures));
        put(pictures + QStringLiteral("/a.jpg"), "earlier");
        const pid_t child = ::fork();
        if (child == 0) {
            ExportFolder::keepRecord(data.path() + QStringLiteral("installs.lst"));
            ExportFolder out(pictures);
            const bool ok =
                out.open() && WholeFile::writeFile(out.staging() + QStringLiteral("a.jpg"), "new");
            ::_exit(ok ? 0 : 1); // as a kill would: nothing of the export's own ending runs
        }
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(status, 0);
        QCOMPARE(QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);

        coreHooks().sweepImportFolders();
        QVERIFY(!QFileInfo::exists(anki));
        QVERIFY(!QFileInfo::exists(jar));
        QVERIFY(QFileInfo::exists(running));
        QVERIFY(QFileInfo::exists(mine));
        QCOMPARE(QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"a.jpg"});
        QFile picture(pictures + QStringLiteral("/a.jpg"));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.readAll(), QByteArray("earlier"));
        QVERIFY(!QFileInfo::exists(data.path() + QStringLiteral("installs.lst")));
        ExportFolder::keepRecord(QString());
    }

    // A killed export whose list an earlier version wrote proves no file the export's: at start
    // its earlier file is kept beside the one at its name, and the user is told once where.
    void keptEarlierFilesToldOnce()
    {
        TestDataFolder data;
        wireProgram();
        QTemporaryDir temp;
        const QString pictures = QFileInfo(temp.path()).canonicalFilePath() + QStringLiteral("/lesson_Files");
        const QString staged = pictures + QStringLiteral("/.exporting-Old123");
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        put(pictures + QStringLiteral("/a.jpg"), "new");
        put(staged + QStringLiteral("/.lock"), QByteArray());
        put(staged + QStringLiteral("/.replaced/a.jpg"), "earlier");
        struct stat placed = {};
        QCOMPARE(::stat(QFile::encodeName(pictures + QStringLiteral("/a.jpg")).constData(), &placed), 0);
        put(staged + QStringLiteral("/.placed"),
            "quendal-placed 1\nfile " + QByteArray::number(quint64(placed.st_dev)) + ' ' +
                QByteArray::number(quint64(placed.st_ino)) + ' ' +
                QByteArray::number(qint64(placed.st_size)) + ' ' +
                QByteArray::number(qint64(placed.st_mtim.tv_sec)) + ' ' +
                QByteArray::number(qint64(placed.st_mtim.tv_nsec)) + " a.jpg\n");
        put(data.path() + QStringLiteral("installs.lst"), QFile::encodeName(staged) + '\n');
        QStringList told;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind != Prompt::MessageBox)
                qFatal("unexpected question: %s", qPrintable(q.text));
            told << q.text;
            return 1;
        });

        coreHooks().sweepImportFolders();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first(), GetLangText(QStringLiteral("exportkeptearlier")) + QLatin1Char('\n') +
                                   isolatePath(pictures));
        QStringList left = QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{"a (earlier).jpg", "a.jpg"}));
        const auto contentOf = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(contentOf(pictures + QStringLiteral("/a.jpg")), QByteArray("new"));
        QCOMPARE(contentOf(pictures + QStringLiteral("/a (earlier).jpg")), QByteArray("earlier"));
        QVERIFY(!QFileInfo::exists(data.path() + QStringLiteral("installs.lst")));

        coreHooks().sweepImportFolders();
        QCOMPARE(told.size(), 1);
        ExportFolder::keepRecord(QString());
    }

    // The settling of a killed export cannot stop half way: a close of the start's window while
    // it runs leaves the window open and ends the program once the folder is whole, rather than
    // being passed over while the main window opens.
    void startClosedWhileSettling_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("left alone") << false;
        QTest::newRow("its window closed") << true;
    }

    void startClosedWhileSettling()
    {
        QFETCH(bool, closed);
        TestDataFolder data;
        wireProgram();
        QTemporaryDir temp;
        const QString pictures = QFileInfo(temp.path()).canonicalFilePath() + QStringLiteral("/lesson_Files");
        const QString staged = pictures + QStringLiteral("/.exporting-Kil123");
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // Killed with its picture aside and nothing in its place yet.
        put(staged + QStringLiteral("/.lock"), QByteArray());
        put(staged + QStringLiteral("/.replaced/a.jpg"), "earlier");
        put(staged + QStringLiteral("/.placed"), "quendal-placed 3\n");
        put(data.path() + QStringLiteral("installs.lst"), QFile::encodeName(staged) + '\n');
        QWidget splash;
        splash.setObjectName(QStringLiteral("FrmFlash"));
        splash.show();
        if (closed)
            QCoreApplication::postEvent(&splash, new QCloseEvent);

        QCOMPARE(coreHooks().sweepImportFolders(), !closed);
        QVERIFY(splash.isVisible());
        QVERIFY(splash.isEnabled());
        QCOMPARE(QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"a.jpg"});
        QVERIFY(!QFileInfo::exists(data.path() + QStringLiteral("installs.lst")));
        ExportFolder::keepRecord(QString());
    }
};

QTEST_MAIN(TstAddAndStudy)
#include "tst_addandstudy.moc"
