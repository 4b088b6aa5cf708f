#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/nonplainfile.h"
#include "support/testdatafolder.h"
#include "support/windowmanagerclose.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A view that asks for the next view from its own handler, as the real views do.
class SelfReplacingView : public QWidget
{
public:
    using QWidget::QWidget;
    void leave()
    {
        FrmMain::instance()->LoadLibrary();
        setProperty("stillAlive", true);
    }
};
// A modal window that counts its close steps; one that refuses its close ends a moment later.
class ModalWindow : public QDialog
{
public:
    ModalWindow(QWidget *parent, bool refuses) : QDialog(parent), m_refuses(refuses) {}
    int closeSteps = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeSteps;
        if (!m_refuses) {
            QDialog::closeEvent(event);
            return;
        }
        event->ignore();
        QTimer::singleShot(0, this, &QDialog::reject);
    }

private:
    const bool m_refuses;
};

// A window of the program with something typed in it: its close asks whether to keep it (Yes, No,
// Cancel), as the add window does, and notes whether the data was open when it asked.
class AskingWindow : public QWidget
{
public:
    explicit AskingWindow(QString name) : QWidget(nullptr, Qt::Window), m_name(std::move(name))
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    static inline QStringList asked;    // the windows' names, in the order asked
    static inline QList<bool> dataOpen; // whether the data was open at each question

protected:
    void closeEvent(QCloseEvent *event) override
    {
        asked << m_name;
        dataOpen << Database::isOpen();
        if (ShowMsgBox(QStringLiteral("Keep what %1 holds?").arg(m_name), 3) == 2)
            event->ignore();
    }

private:
    const QString m_name;
};

bool logBesideDatabase(const TestDataFolder &data)
{
    return QFile::exists(data.path() + "quendal2.db-wal") || QFile::exists(data.path() + "quendal2.db-shm");
}
} // namespace

class TstFrmMain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Nothing opens the data after the shutdown.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("after the shutdown")));
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        coreHooks() = CoreHooks();
        coreHooks().createView = [](const QString &cls, QWidget *parent) -> QWidget * {
            auto *w = cls == QLatin1String(FrmMain::UserLoginClass) ? new SelfReplacingView(parent)
                                                                    : new QWidget(parent);
            return w;
        };
    }

    void oneViewAtATime()
    {
        TestDataFolder data;
        FrmMain main;
        main.show();
        main.LoadUserLogin();
        main.LoadLibrary();
        main.LoadQuendal();
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::QuendalClass));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.findChildren<QWidget *>("userctl", Qt::FindDirectChildrenOnly).size(), 1);
        QCOMPARE(appState().hostedView.data(), main.a());
        QTRY_COMPARE(main.a()->size(), main.size());
    }

    void viewLeavesFromItsOwnHandler()
    {
        TestDataFolder data;
        FrmMain main;
        main.LoadUserLogin();
        QTRY_VERIFY(dynamic_cast<SelfReplacingView *>(main.a()));
        auto *view = static_cast<SelfReplacingView *>(main.a());
        view->leave(); // must not delete the view under its own feet
        QVERIFY(view->property("stillAlive").toBool());
        QTRY_COMPARE(main.hostedClass(), QString(FrmMain::LibraryClass));
    }

    void sizeClamp()
    {
        TestDataFolder data;
        FrmMain main;
        main.show();
        main.resize(200, 150);
        QTRY_VERIFY(main.width() >= 600 && main.height() >= 533);
        main.showMinimized();
        main.TmrResize.start();
        QTest::qWait(40);
    }

    void commandLineFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backup at once") << "/b/x.QDT2" << QVariantList() << "backup:/b/x.QDT2";
        QTest::newRow("phone progress") << "/b/p.qdj" << QVariantList() << "phone:/b/p.qdj";
        QTest::newRow("set file, yes") << "/b/s.qdp" << QVariantList{6} << "ask:/b/s.qdp";
        QTest::newRow("set file, no") << "/b/s.qdp" << QVariantList{7} << "";
        QTest::newRow("text file") << "/b/s.txt" << QVariantList() << "";
    }
    void commandLineFile()
    {
        QFETCH(QString, file);
        QFETCH(QVariantList, answers);
        QFETCH(QString, expected);
        TestDataFolder data;
        QString got;
        coreHooks().importBackupFile = [&](const QString &p) { got = "backup:" + p; };
        coreHooks().importPhoneProgress = [&](const QString &p) { got = "phone:" + p; };
        coreHooks().importFromCommandLine = [&](const QString &p) { got = "ask:" + p; };
        appState().CommandLineFile = file;
        Prompt::setAnswerer({});
        Prompt::queueAnswers(answers);
        FrmMain main;
        main.load();
        QCOMPARE(got, expected);
        QCOMPARE(Prompt::pendingAnswers(), 0);
        if (!answers.isEmpty()) {
            QCOMPARE(Prompt::asked().size(), 1);
            QCOMPARE(Prompt::asked().first().buttons, 4);
            QVERIFY(Prompt::asked().first().text.endsWith("File: s.qdp"));
        }
    }

    // A pipe, a link to a device or a folder named on the command line as a file to import is
    // refused by name before anything opens it, whichever reader its name would choose.
    void commandLineSpecialFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        for (const char *name : {"b.qdt2", "p.qdj", "s.qdp", "s.qdp2", "s.qdt", "w.zip"}) {
            QTest::addRow("pipe %s", name) << "pipe" << name;
            QTest::addRow("device %s", name) << "device" << name;
        }
        QTest::newRow("folder") << "folder"
                                << "f.qdp2";
    }
    void commandLineSpecialFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        TestDataFolder data;
        QTemporaryDir out;
        const QString path = out.filePath(name);
        QVERIFY(makeNonPlainFile(kind, path));
        QString got;
        coreHooks().importBackupFile = [&](const QString &p) { got = "backup:" + p; };
        coreHooks().importPhoneProgress = [&](const QString &p) { got = "phone:" + p; };
        coreHooks().importFromCommandLine = [&](const QString &p) { got = "ask:" + p; };
        appState().CommandLineFile = path;
        Prompt::setAnswerer({});
        Prompt::queueAnswers({1});
        FrmMain main;
        main.load();
        QCOMPARE(got, QString());
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text, GetLangText("notafile") + "\n" + name);
    }

    // A film, backup or phone progress file named on the command line whose window the program
    // lacks is named in a message, and the program starts as usual.
    void commandLineFileWithoutItsWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("film");
        QTest::newRow("backup") << "/b/x.QDT2"
                                << "";
        QTest::newRow("phone progress") << "/b/p.qdj"
                                        << "";
        QTest::newRow("film") << ""
                              << "/f/a.mp4";
    }
    void commandLineFileWithoutItsWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, film);
        TestDataFolder data;
        coreHooks().importBackupFile = nullptr;
        coreHooks().importPhoneProgress = nullptr;
        appState().CommandLineFile = file;
        appState().CommandLineMovie = film;
        Prompt::setAnswerer({});
        Prompt::queueAnswers({1});
        FrmMain main;
        main.load();
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text,
                 GetLangText("filenotyet") + "\n" + QFileInfo(file.isEmpty() ? film : file).fileName());
        QVERIFY(appState().CommandLineMovie.isEmpty());
    }

    void libraryPathAndFonts()
    {
        TestDataFolder data;
        FrmMain main;
        main.LoadLibraryPath();
        QCOMPARE(appState().ImportStartFolder, QString());
        QFile f(data.path() + "librarypath.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\"/home/ann/sets\",second\n");
        f.close();
        main.LoadLibraryPath();
        QCOMPARE(appState().ImportStartFolder, QString("/home/ann/sets"));
        main.LoadFonts();
        const QStringList fonts = appState().FontList;
        QVERIFY(!fonts.isEmpty());
        for (int i = 1; i < fonts.size(); ++i)
            QVERIFY(fonts[i - 1].toLower() <= fonts[i].toLower());
    }

    void closeAsksEveryWindowFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("yes") << 6 << true;
        QTest::newRow("no") << 7 << true;
        QTest::newRow("cancel") << 2 << false;
    }

    // The close asks every other window of the program first, newest first, each while the data
    // is still open; a Cancel stops the whole close and leaves the program as it was, usable. Only
    // then is the data shut down, leaving no log beside the database.
    void closeAsksEveryWindowFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        TestDataFolder data;
        AskingWindow::asked.clear();
        AskingWindow::dataOpen.clear();
        FrmMain main;
        main.show();
        main.LoadLibrary();
        QTRY_VERIFY(main.a());
        QPointer<AskingWindow> older = new AskingWindow(QStringLiteral("older"));
        older->show();
        QPointer<AskingWindow> newer = new AskingWindow(QStringLiteral("newer"));
        newer->show();
        Prompt::setAnswerer([answer](const Prompt::Question &) { return QVariant(answer); });
        main.close();
        const QStringList expected = ends ? QStringList{"newer", "older"} : QStringList{"newer"};
        QTRY_COMPARE(main.isVisible(), !ends);
        QCOMPARE(AskingWindow::asked, expected);
        QCOMPARE(AskingWindow::dataOpen, QList<bool>(expected.size(), true));
        QCOMPARE(Database::isOpen(), !ends);
        if (ends) {
            QVERIFY(!logBesideDatabase(data));
            QTest::ignoreMessage(QtWarningMsg, "The database was asked for after the shutdown: refused");
            QCOMPARE(Database::OpenDB(), 1);
            return;
        }
        // Nothing was taken down: the view, the windows and the data are there, and the next close
        // asks again.
        QVERIFY(main.a() && main.a()->isVisible());
        QVERIFY(newer && newer->isVisible() && older && older->isVisible());
        QCOMPARE(Database::scalar("SELECT count(*) FROM flashcard").toInt(), 0);
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(7); });
        main.close();
        QTRY_VERIFY(!main.isVisible());
        QCOMPARE(AskingWindow::asked, (QStringList{"newer", "newer", "older"}));
        QVERIFY(!Database::isOpen());
    }

    void closeBoxWithModalWindowOpen_data()
    {
        QTest::addColumn<QString>("modal");
        QTest::addColumn<bool>("ends");
        QTest::newRow("none") << QString() << true;
        // A window of the main window's, as the About window is.
        QTest::newRow("owned") << QStringLiteral("owned") << true;
        // A window of no owner, as the message box is.
        QTest::newRow("unowned") << QStringLiteral("unowned") << true;
        // A window whose close step refuses the close keeps the program open, as its own close box
        // would.
        QTest::newRow("refusing") << QStringLiteral("refusing") << false;
    }

    // The close box ends the program also while a modal window is open: the About window left
    // open behind the browser its link started, a message that came up under it. The toolkit
    // drops a close of a window a modal window blocks; the program would run on unseen.
    void closeBoxWithModalWindowOpen()
    {
        QFETCH(QString, modal);
        QFETCH(bool, ends);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("a window manager's close comes on X");
        TestDataFolder data;
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        bool sent = false;
        if (modal.isEmpty()) {
            sent = closeLikeWindowManager(main.winId());
            QTRY_VERIFY(!main.isVisible());
        } else {
            ModalWindow window(modal == QLatin1String("unowned") ? nullptr : &main,
                               modal == QLatin1String("refusing"));
            // Once the modal window's loop runs; the hang guard ends it when the close never comes.
            QTimer::singleShot(0, &window, [&] { sent = closeLikeWindowManager(main.winId()); });
            QTimer::singleShot(HangGuardMs, &window, &QDialog::reject);
            window.exec();
            QVERIFY2(window.closeSteps == 1, "the close box was dropped while the modal window was open");
            // The main window closes once the modal window's caller has taken its answer.
            QTRY_COMPARE(main.isVisible(), !ends);
            QVERIFY(!window.isVisible());
        }
        QVERIFY(sent);
    }

    void closeBoxLetsTheCallersAnswer_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("closes");
        QTest::addColumn<bool>("loopEndsOnDelete");
        QTest::newRow("one window") << 1 << 1 << false;
        // A step that asks once more after its first answer: the next window is closed in turn.
        QTest::newRow("a question after its answer") << 2 << 1 << false;
        QTest::newRow("the close box pressed twice") << 1 << 2 << false;
        // A window run by a loop of its caller's that ends once the window is deleted, as the add
        // window opened onto the study view is: the loop runs on a moment after the window went.
        QTest::newRow("a loop that ends on the window's deletion") << 1 << 1 << true;
    }

    // The modal windows the close box closes give their callers their answers while the data is
    // still open and the main window still there; the main window closes after them. A caller
    // that went on after the main window's close would find the data closed, or open it again
    // after the program's end.
    void closeBoxLetsTheCallersAnswer()
    {
        QFETCH(int, questions);
        QFETCH(int, closes);
        QFETCH(bool, loopEndsOnDelete);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("a window manager's close comes on X");
        TestDataFolder data;
        QVERIFY(Database::isOpen());
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        int sent = 0;
        QList<int> closeSteps;
        QList<bool> dataOpen;
        QList<bool> mainShown;
        // The main window's window on the screen: the toolkit goes on handling the event that ran
        // the loop on it once the loop has returned (a drop that opened the window, here).
        QList<bool> mainOnScreen;
        for (int i = 0; i < questions; ++i) {
            QPointer<ModalWindow> window = new ModalWindow(&main, false);
            if (i == 0) {
                QTimer::singleShot(0, window, [&] {
                    for (int c = 0; c < closes; ++c)
                        sent += closeLikeWindowManager(main.winId()) ? 1 : 0;
                });
            }
            QTimer::singleShot(HangGuardMs, window, &QDialog::reject);
            int steps = 0;
            if (loopEndsOnDelete) {
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->setWindowModality(Qt::ApplicationModal);
                QObject::connect(window, &QDialog::finished, window,
                                 [&steps, window] { steps = window->closeSteps; });
                QEventLoop loop;
                QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
                window->show();
                loop.exec();
            } else {
                window->exec();
                steps = window->closeSteps;
                delete window;
            }
            // What the caller does with the answer.
            closeSteps << steps;
            dataOpen << Database::isOpen();
            mainShown << main.isVisible();
            mainOnScreen << (main.windowHandle() && main.windowHandle()->handle());
        }
        QCOMPARE(sent, closes);
        QCOMPARE(closeSteps, QList<int>(questions, 1));
        QCOMPARE(dataOpen, QList<bool>(questions, true));
        QCOMPARE(mainShown, QList<bool>(questions, true));
        QCOMPARE(mainOnScreen, QList<bool>(questions, true));
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(!Database::isOpen());
    }
};

QTEST_MAIN(TstFrmMain)
#include "tst_frmmain.moc"
