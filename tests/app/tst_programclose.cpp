// The close of the main window with every window of the program open, modal or not: each question
// is asked while the data is open, a Cancel keeps the program whole, and Yes or No ends it with
// the data shut down and no log left beside it. The same by every road the program is ended by
// (the close box, SIGTERM, SIGHUP, the session's end, the display gone), with words typed where
// they can be typed. And text dropped onto the study view: the drop ends when its text is taken,
// and the add window it opens comes after it.
#include "app/wiring.h"
#include "authoring/frmadd.h"
#include "cards/mainplayer.h"
#include "core/corehooks.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmdelay.h"
#include "core/frmmain.h"
#include "platform/processes/endsignals.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/waitforprogram.h"
#include "cardview/flashcard.h"
#include "report/cardlistquery.h"
#include "report/frmlist.h"
#include "study/quendal.h"
#include "study/studyhooks.h"
#include "support/hangguard.h"
#include "support/testpaths.h"
#include "support/windowmanagerclose.h"
#include "support_programwindows.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace {
// The window manager's close of the window on X; elsewhere its close() stands for it.
void closeLikeWindowManager(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !::closeLikeWindowManager(window->winId()))
        QTimer::singleShot(0, window, [window] { window->close(); });
}

// Another program that drags text and drops it at a place on the screen, on an X connection of its
// own (XDND): it hands the text over when asked and notes when the drop's end comes back.
class TextDragSource
{
public:
    TextDragSource(WId target, QPoint rootPosition, QByteArray text);
    ~TextDragSource();
    bool finished() const { return m_finished.load(); }
    bool failed() const { return m_failed.load(); }

private:
    void run(WId target, QPoint rootPosition, const QByteArray &text);
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Notes what opens while a drop is being handled: a window shown, a question asked.
class InsideDrop : public QObject
{
public:
    bool now = false;
    QStringList opened;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (now && event->type() == QEvent::Show) {
            if (auto *w = qobject_cast<QWidget *>(watched);
                w && w->isWindow() && w->windowType() != Qt::ToolTip)
                opened << QStringLiteral("window: ") + QString::fromLatin1(w->metaObject()->className());
        }
        return false;
    }
};

// The windows that are the program's own but no walk opens, and why.
const QSet<QString> &notWalked()
{
    static const QSet<QString> names{
        QStringLiteral("FrmMain"),             // the window that closes
        QStringLiteral("FrmMorvikDictionary"), // the link window, never shown
    };
    return names;
}

// The windows the close walk opens: the program's, and those it makes of the toolkit's.
QList<WindowCase> closeWalkWindows(ProgramWindowsFixture *fx)
{
    QList<WindowCase> list;
    const QSet<QString> classes = programWindowClasses();
    for (const WindowCase &c : programWindows(fx)) {
        if (classes.contains(c.name.section(QLatin1Char(' '), 0, 0)))
            list << c;
    }
    list.append({QStringLiteral("FrmDelay"), [] { return new FrmDelay; }, {}});
    list.append({QStringLiteral("QMessageBox"),
                 [] {
                     return new QMessageBox(QMessageBox::Information, QStringLiteral("Morvik Quendal"),
                                            QStringLiteral("The disk is full."));
                 },
                 {}});
    list.append({QStringLiteral("QFileDialog"), [] { return new QFileDialog; }, {}});
    return list;
}

bool logBesideDatabase(const QString &folder)
{
    return QFile::exists(folder + "quendal2.db-wal") || QFile::exists(folder + "quendal2.db-shm");
}

// How many cards the database holds, read as the next start reads it.
int storedCards(const QString &folder)
{
    int count = -1;
    {
        QSqlDatabase next = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nextstart"));
        next.setDatabaseName(folder + QLatin1String(Database::FileName));
        if (next.open()) {
            QSqlQuery q(next);
            if (q.exec(QStringLiteral("SELECT count(*) FROM flashcard")) && q.next())
                count = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nextstart"));
    return count;
}

// Side A's stored text of a card, read as the next start reads it.
QString storedSideA(const QString &folder, int card)
{
    QString text;
    {
        QSqlDatabase next = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nextstart"));
        next.setDatabaseName(folder + QLatin1String(Database::FileName));
        if (next.open()) {
            QSqlQuery q(next);
            q.prepare(QStringLiteral("SELECT qnrtext FROM flashcard WHERE id=?"));
            q.addBindValue(card);
            if (q.exec() && q.next())
                text = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nextstart"));
    return text;
}

// The program itself, started with a data folder of its own (HOME) and run until its data is open;
// then ended by the test, in its own way.
class RunningProgram
{
public:
    explicit RunningProgram(const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        for (const QString &name : extra.keys())
            environment.insert(name, extra.value(name));
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~RunningProgram()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }
    QString folder() const { return m_home.path() + QStringLiteral("/morvik/quendal 2/"); }
    QProcess &process() { return m_program; }

    // Started and on until its data is open, with its lock.
    bool start()
    {
        if (!m_home.isValid())
            return false;
        m_program.start(TestPaths::build() + QStringLiteral("/bin/MorvikQuendal"), QStringList());
        if (!m_program.waitForStarted())
            return false;
        QElapsedTimer since;
        since.start();
        while (!QFile::exists(folder() + QStringLiteral("quendal2.db-wal")) &&
               m_program.state() == QProcess::Running && !since.hasExpired(HangGuardMs))
            QTest::qWait(20);
        return m_program.state() == QProcess::Running &&
               QFile::exists(folder() + QStringLiteral("quendal2.lock"));
    }

    // Ended of itself, within the bound, having left neither its lock nor the database's log.
    bool endedWhole()
    {
        return m_program.waitForFinished(HangGuardMs) && m_program.exitStatus() == QProcess::NormalExit &&
               !QFile::exists(folder() + QStringLiteral("quendal2.lock")) && !logBesideDatabase(folder());
    }

private:
    QTemporaryDir m_home;
    QProcess m_program;
};

// The main window shown with the study view, a card on show in it; null when none came.
Quendal *studyViewShown(FrmMain &main)
{
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return nullptr;
    main.LoadQuendal();
    if (!QTest::qWaitFor([&main] { return qobject_cast<Quendal *>(main.a()); }, HangGuardMs))
        return nullptr;
    auto *view = static_cast<Quendal *>(main.a());
    return QTest::qWaitFor([view] { return view->CardShown(); }, HangGuardMs) ? view : nullptr;
}

// The program's loops, left by an end that asks nothing (QCoreApplication::exit), run again for
// the tests that follow: a loop entered now would return at once.
void runLoopsAgain()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A point of the study view that a drop onto the view itself takes (not one of its card views').
std::optional<QPoint> dropPointOnView(Quendal *view)
{
    for (int y = view->height() / 4; y < view->height() * 3 / 4; y += 8) {
        for (int x = view->width() / 4; x < view->width() * 3 / 4; x += 8) {
            QWidget *child = view->childAt(x, y);
            bool onCard = false;
            for (QWidget *card :
                 {static_cast<QWidget *>(view->FlashCard1), static_cast<QWidget *>(view->FlashCard2)})
                onCard = onCard || (card && child && (child == card || card->isAncestorOf(child)));
            if (!onCard)
                return view->mapToGlobal(QPoint(x, y));
        }
    }
    return std::nullopt;
}
} // namespace

class TstProgramClose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        wireProgram();
    }

    void init()
    {
        // Nothing opens the data after the shutdown.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("after the shutdown")));
        Prompt::clear();
    }

    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                w->hide();
        }
    }

    // The walk meets every window of the program: one added to the program is met too, or the
    // walk fails naming it.
    void everyWindowIsWalked()
    {
        QSet<QString> walked = notWalked();
        for (const WindowCase &c : closeWalkWindows(nullptr))
            walked.insert(c.name.section(QLatin1Char(' '), 0, 0));
        const QSet<QString> classes = programWindowClasses();
        QVERIFY(classes.contains(QStringLiteral("FrmAdd")));
        QStringList missed = (classes - walked).values();
        missed.sort();
        QVERIFY2(missed.isEmpty(),
                 qPrintable(QStringLiteral("not walked: ") + missed.join(QStringLiteral(", "))));
    }

    void everyWindowOpenAtTheClose_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("answer");
        const auto list = closeWalkWindows(nullptr);
        for (int i = 0; i < list.size(); ++i) {
            for (const bool modal : {false, true}) {
                // A Cancel's row closes once more, answered No.
                for (const char *answer : {"yes", "cancel"})
                    QTest::addRow("%s %s %s", qPrintable(list.at(i).name), modal ? "modal" : "not modal",
                                  answer)
                        << i << modal << QString::fromLatin1(answer);
            }
        }
    }

    // Every window open at the close of the main window, shown modal or not: whatever it asks is
    // asked while the data is open, and the caller of a modal window takes its answer with the data
    // open and the main window there. A Cancel keeps the program whole and usable; Yes or No ends
    // it, the data shut down without a log beside it.
    void everyWindowOpenAtTheClose()
    {
        QFETCH(int, window);
        QFETCH(bool, modal);
        QFETCH(QString, answer);
        ProgramWindowsFixture fx;
        QVERIFY(fx.data.isValid());
        fx.fill();
        const QString folder = fx.data.path();
        // Before the close: a window that asks on opening hears "no" (or Cancel).
        bool closing = false;
        QList<bool> dataOpen;
        bool cancelled = false;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (!closing)
                return QVariant();
            dataOpen << Database::isOpen();
            if (q.kind == Prompt::InputBox)
                return answer == QLatin1String("cancel") ? QVariant() : QVariant(QStringLiteral("apple"));
            if (q.kind != Prompt::MessageBox && q.kind != Prompt::SystemMessage)
                return QVariant();
            // Yes 6, No 7, Cancel 2; OK 1 where the question has but that.
            const bool asks = q.buttons == 3 || q.buttons == 1 || q.buttons == 4;
            if (answer == QLatin1String("cancel") && (q.buttons == 3 || q.buttons == 1)) {
                cancelled = true;
                return 2;
            }
            if (!asks)
                return 1;
            return answer == QLatin1String("yes") ? (q.buttons == 1 ? 1 : 6) : (q.buttons == 1 ? 1 : 7);
        });

        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.LoadQuendal();
        QTRY_VERIFY(qobject_cast<Quendal *>(main.a()));
        const QPointer<QWidget> view = main.a();

        const WindowCase c = closeWalkWindows(&fx).at(window);
        QPointer<QWidget> w = c.open();
        QVERIFY(w);
        // Its user has typed into it.
        const auto type = [](QWidget *w) {
            for (QWidget *box : w->findChildren<QWidget *>()) {
                if (!box->isVisible())
                    continue;
                if (auto *text = qobject_cast<QTextEdit *>(box); text && !text->isReadOnly()) {
                    text->insertPlainText(QStringLiteral("apple"));
                    return;
                }
                if (auto *line = qobject_cast<QLineEdit *>(box); line && !line->isReadOnly()) {
                    line->insert(QStringLiteral("apple"));
                    return;
                }
            }
        };
        // After a Cancel: nothing was taken down and the data is usable; the next close, answered
        // No, ends the program.
        bool wholeAfterCancel = true;
        bool closedAgain = false;
        const auto afterCancel = [&] {
            wholeAfterCancel =
                view && view->isVisible() && w && w->isVisible() && main.isVisible() && Database::isOpen() &&
                Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard")).toInt() == 2;
            closedAgain = true;
            answer = QStringLiteral("no");
            closeLikeWindowManager(&main);
        };
        bool callerSawDataOpen = true;
        bool callerSawMain = true;
        if (!modal) {
            w->show();
            if (c.afterShown)
                QVERIFY(c.afterShown(w));
            type(w);
            closing = true;
            closeLikeWindowManager(&main);
            QTRY_VERIFY(!main.isVisible() || cancelled);
            if (cancelled) {
                QTest::qWait(50);
                afterCancel();
            }
        } else {
            // As its caller runs it: the close comes while its loop runs.
            w->setWindowModality(Qt::ApplicationModal);
            QEventLoop loop;
            QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, &loop, [&] {
                if (!w || !w->isVisible())
                    loop.quit();
                else if (cancelled && !closedAgain)
                    afterCancel();
            });
            QTimer::singleShot(0, &loop, [&] {
                if (c.afterShown && !c.afterShown(w))
                    qWarning("the window did not come up");
                type(w);
                closing = true;
                closeLikeWindowManager(&main);
                look.start(10);
            });
            QTimer::singleShot(HangGuardMs, &loop, &QEventLoop::quit);
            w->show();
            loop.exec();
            // What the caller does with the answer.
            callerSawDataOpen = Database::isOpen();
            callerSawMain = main.isVisible() && main.windowHandle() && main.windowHandle()->handle();
        }
        QVERIFY(callerSawDataOpen);
        QVERIFY(callerSawMain);
        QTRY_VERIFY(!main.isVisible());
        QCOMPARE(dataOpen, QList<bool>(dataOpen.size(), true));
        QCOMPARE(closedAgain, cancelled);
        QVERIFY(wholeAfterCancel);
        // The card typed into the add window is not let go without a question.
        if (c.name == QLatin1String("FrmAdd"))
            QVERIFY(!dataOpen.isEmpty());
        QVERIFY(!Database::isOpen());
        QVERIFY(!logBesideDatabase(folder));
        if (w)
            delete w.data();
    }

    void typedTextAtTheEnd_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("answer");
        for (const char *road : {"close box", "SIGTERM", "SIGHUP", "SIGTERM and SIGHUP", "session end"}) {
            for (const char *place : {"study side", "add window", "card list"}) {
                for (const char *answer : {"yes", "no"})
                    QTest::addRow("%s, %s, %s", road, place, answer) << road << place << answer;
            }
        }
        // Cancel keeps the program and the words; the next close, answered No, ends it. A
        // shutdown's two signals are one request, asked once.
        const std::pair<const char *, const char *> cancels[] = {{"close box", "study side"},
                                                                 {"SIGTERM", "study side"},
                                                                 {"SIGHUP", "add window"},
                                                                 {"SIGTERM and SIGHUP", "add window"},
                                                                 {"close box", "card list"}};
        for (const auto &[road, place] : cancels)
            QTest::addRow("%s, %s, cancel", road, place) << road << place << "cancel";
    }

    // Words typed and not stored, in a side of the study view in edit mode or in the add window,
    // when the program is ended by any road: its close box, SIGTERM, SIGHUP or the session's end.
    // The question is asked with the data open; Yes stores the words, No lets them go, and the
    // data is shut down without a log beside it. The study view's side was dropped unasked.
    void typedTextAtTheEnd()
    {
        QFETCH(QString, road);
        QFETCH(QString, place);
        QFETCH(QString, answer);
        ProgramWindowsFixture fx;
        QVERIFY(fx.data.isValid());
        fx.fill();
        const QString folder = fx.data.path();
        followEndSignals();
        bool closing = false;
        QList<bool> dataOpen;
        bool cancelled = false;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.extra.toString() == QLatin1String("FrmAdd"))
                return Prompt::showWindow();
            if (!closing)
                return QVariant();
            dataOpen << Database::isOpen();
            // The user takes a moment to answer, while the events go on.
            QTest::qWait(20);
            if (q.kind == Prompt::InputBox)
                return answer == QLatin1String("yes") ? QVariant(QStringLiteral("pear")) : QVariant();
            if (q.buttons != 3 && q.buttons != 4)
                return 1;
            if (answer == QLatin1String("cancel") && !cancelled) {
                cancelled = true;
                return q.buttons == 3 ? 2 : 7;
            }
            return answer == QLatin1String("yes") ? 6 : 7;
        });

        FrmMain main;
        const QPointer<Quendal> view = studyViewShown(main);
        QVERIFY(view);
        const int card = view->CurrentFlashcardId();
        const QString before = storedSideA(folder, card);
        QPointer<FrmAdd> add;
        QPointer<FrmList> list;
        if (place == QLatin1String("study side")) {
            view->FlashCard1->setLocked(false);
            view->FlashCard1->RTBHwnd()->moveCursor(QTextCursor::End);
            view->FlashCard1->RTBHwnd()->insertPlainText(QStringLiteral(" pear"));
        } else if (place == QLatin1String("card list")) {
            // The card on show in the card list window, its side A in edit mode.
            QVERIFY(studyHooks().showCardList(QLatin1Char('#') + QString::number(card),
                                              CardListQuery::DefaultOrder, QString()));
            list = FrmList::instance();
            QVERIFY(list && list->FlashCard1->id() == card);
            list->FlashCard1->setLocked(false);
            list->FlashCard1->RTBHwnd()->moveCursor(QTextCursor::End);
            list->FlashCard1->RTBHwnd()->insertPlainText(QStringLiteral(" pear"));
        } else {
            AddCardOpening opening;
            opening.sideA = QStringLiteral("pear");
            coreHooks().showAddCard(opening);
            add = FrmAdd::instance();
            QVERIFY(add && add->isVisible());
        }
        const auto end = [&] {
            closing = true;
            if (road == QLatin1String("close box")) {
                closeLikeWindowManager(&main);
            } else if (road == QLatin1String("SIGTERM")) {
                ::raise(SIGTERM);
            } else if (road == QLatin1String("SIGHUP")) {
                ::raise(SIGHUP);
            } else if (road == QLatin1String("SIGTERM and SIGHUP")) {
                ::raise(SIGTERM);
                ::raise(SIGHUP);
            } else {
                // What the session manager's last word to the program does.
                QTimer::singleShot(0, qApp, [] {
                    QEvent quit(QEvent::Quit);
                    QCoreApplication::sendEvent(qApp, &quit);
                });
            }
        };
        end();
        if (answer == QLatin1String("cancel")) {
            QTRY_VERIFY(cancelled);
            QTest::qWait(100);
            // Nothing was taken down: the words are where they were typed, the data open.
            QVERIFY(main.isVisible());
            QVERIFY(Database::isOpen());
            if (place == QLatin1String("study side")) {
                QVERIFY(!view->FlashCard1->Locked());
                QVERIFY(view->FlashCard1->RTBHwnd()->toPlainText().contains(QLatin1String("pear")));
            } else if (place == QLatin1String("card list")) {
                QVERIFY(list && list->isVisible() && !list->FlashCard1->Locked());
                QVERIFY(list->FlashCard1->RTBHwnd()->toPlainText().contains(QLatin1String("pear")));
            } else {
                QVERIFY(add && add->isVisible());
            }
            answer = QStringLiteral("no");
            end();
        }
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(!dataOpen.isEmpty());
        QCOMPARE(dataOpen, QList<bool>(dataOpen.size(), true));
        QVERIFY(!Database::isOpen());
        QVERIFY(!logBesideDatabase(folder));
        const bool stored = answer == QLatin1String("yes");
        if (place != QLatin1String("add window")) {
            QCOMPARE(storedSideA(folder, card).contains(QLatin1String("pear")), stored);
            if (!stored)
                QCOMPARE(storedSideA(folder, card), before);
        } else {
            QCOMPARE(storedCards(folder), stored ? 3 : 2);
        }
        if (add)
            delete add.data();
        if (list)
            delete list.data();
        EndSignals::uninstall();
        if (road == QLatin1String("session end"))
            runLoopsAgain();
    }

    // The same signal again while the close it started waits for an answer: no one is there to
    // give it, and the program ends at once without asking more, the data shut down whole.
    void secondSignalEndsUnasked()
    {
        ProgramWindowsFixture fx;
        QVERIFY(fx.data.isValid());
        fx.fill();
        const QString folder = fx.data.path();
        followEndSignals();
        FrmMain main;
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(); });
        const QPointer<Quendal> view = studyViewShown(main);
        QVERIFY(view);
        view->FlashCard1->setLocked(false);
        view->FlashCard1->RTBHwnd()->insertPlainText(QStringLiteral("pear"));
        int asked = 0;
        bool openAfter = true;
        Prompt::setAnswerer([&](const Prompt::Question &) -> QVariant {
            // The question stays open while the second signal comes.
            if (++asked == 1) {
                ::raise(SIGTERM);
                QTest::qWait(100);
                openAfter = Database::isOpen();
            }
            return 2;
        });
        ::raise(SIGTERM);
        QTRY_VERIFY(asked > 0);
        QTRY_VERIFY(!Database::isOpen());
        QCOMPARE(asked, 1);
        QVERIFY(!openAfter);
        QVERIFY(!logBesideDatabase(folder));
        EndSignals::uninstall();
        runLoopsAgain();
    }

    // A modal window's caller that takes its answer and then waits for a program of the user's
    // (as for the picture editor): the close ends that wait too and goes on, the data shut down.
    // It sat behind the wait, and after a minute gave the close up with the data open.
    void aWaitBegunAfterTheAnswer()
    {
        ProgramWindowsFixture fx;
        QVERIFY(fx.data.isValid());
        fx.fill();
        const QString folder = fx.data.path();
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(); });
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        QTimer::singleShot(0, &dialog, [&main] { closeLikeWindowManager(&main); });
        dialog.exec();
        // Bounded past the close's own bound for the loops it waits for.
        const int waited = ShellAndWait(QStringLiteral("sleep"), {QStringLiteral("100")}, 0, 90);
        QCOMPARE(waited, ProgramWaitEnded);
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(!Database::isOpen());
        QVERIFY(!logBesideDatabase(folder));
    }

    void theProgramEndsBySignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    // The program itself, ended by a signal as a shutdown or a closed terminal ends it: it ends as
    // its close box ends it, with status 0, and leaves neither its lock nor the database's log.
    // It died of the signal where it stood, and both were left.
    void theProgramEndsBySignal()
    {
        QFETCH(int, signal);
        RunningProgram program;
        QVERIFY(program.start());
        ::kill(pid_t(program.process().processId()), signal);
        QVERIFY(program.endedWhole());
        QCOMPARE(program.process().exitCode(), 0);
    }

    // The display goes away under the program (the session ended without a word to it): no one
    // can answer, the toolkit ends the process from its loop, and the data is shut down on the way
    // out. The database's log was left.
    void theProgramEndsWithItsDisplay()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            QSKIP("no X server to take away");
        QProcess display;
        // It says its display's number on its output once it takes connections.
        display.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("800x600x24")});
        QVERIFY(display.waitForStarted());
        QTRY_VERIFY(display.canReadLine() || display.state() == QProcess::NotRunning);
        const QByteArray number = display.readLine().trimmed();
        QVERIFY(!number.isEmpty());
        QProcessEnvironment onDisplay;
        onDisplay.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number));
        onDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        RunningProgram program(onDisplay);
        const bool started = program.start();
        display.terminate();
        display.waitForFinished();
        QVERIFY(started);
        QVERIFY(program.endedWhole());
    }

    void nothingOpensInsideADrop_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("dropped");
        const auto list = programWindows(nullptr);
        for (int i = 0; i < list.size(); ++i) {
            for (const char *dropped : {"text", "file"})
                QTest::addRow("%s %s", qPrintable(list.at(i).name), dropped)
                    << i << QString::fromLatin1(dropped);
        }
    }

    // Whatever a drop onto any control of any window opens or asks (the add window, a refusal, an
    // import) comes after the drop has returned: the program it came from is told at once that its
    // drop is over.
    void nothingOpensInsideADrop()
    {
        QFETCH(int, window);
        QFETCH(QString, dropped);
        ProgramWindowsFixture fx;
        QVERIFY(fx.data.isValid());
        fx.fill();
        const WindowCase c = programWindows(&fx).at(window);
        // Before the drops: a window that asks on opening hears "no" (or Cancel).
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(); });
        FrmMain main;
        QPointer<QWidget> w = c.open();
        QVERIFY(w);
        w->show();
        if (c.afterShown)
            QVERIFY(c.afterShown(w));
        QTest::qWait(20);

        QMimeData data;
        if (dropped == QLatin1String("text")) {
            data.setText(QStringLiteral("apple"));
        } else {
            const QString file = fx.data.path() + QStringLiteral("words.txt");
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("apple\tsib\n");
            f.close();
            data.setUrls({QUrl::fromLocalFile(file)});
        }
        InsideDrop inside;
        Prompt::setAnswerer([&inside](const Prompt::Question &q) -> QVariant {
            if (inside.now)
                inside.opened << QStringLiteral("question: ") + q.text;
            return QVariant();
        });
        qApp->installEventFilter(&inside);
        int drops = 0;
        const QList<QWidget *> targets = w->findChildren<QWidget *>() << w.data();
        for (const QPointer<QWidget> target : targets) {
            if (!target || !target->isVisible() || !target->acceptDrops())
                continue;
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            if (!target || !enter.isAccepted())
                continue;
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            inside.now = true;
            QCoreApplication::sendEvent(target, &drop);
            inside.now = false;
            ++drops;
            // What the drop opens comes now.
            QTest::qWait(20);
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top != w && top != &main && top->isVisible() && top->windowType() != Qt::ToolTip)
                    top->close();
            }
        }
        qApp->removeEventFilter(&inside);
        QVERIFY2(inside.opened.isEmpty(), qPrintable(inside.opened.join(QStringLiteral("; "))));
        if (w)
            delete w.data();
        Q_UNUSED(drops);
    }

    // Text dropped onto the study view by another program: the drop ends as soon as the text is
    // taken, and only then does the add window come up. The main window's close box meanwhile asks
    // the add window first; after its answer the program ends whole, the card kept. The add window
    // was run inside the drop, and the program died once the drop went on after the close.
    void textDroppedOnTheStudyView()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("another program's drop comes on X");
        ProgramWindowsFixture fx;
        QVERIFY(fx.data.isValid());
        fx.fill();
        const QString folder = fx.data.path();
        FrmMain main;
        main.resize(900, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(); });
        main.LoadQuendal();
        QTRY_VERIFY(qobject_cast<Quendal *>(main.a()));
        auto *view = static_cast<Quendal *>(main.a());
        QTest::qWait(100);
        const std::optional<QPoint> at = dropPointOnView(view);
        QVERIFY(at);

        // The add window runs as its user meets it; its question on the close is answered Yes and
        // the card titled.
        QList<bool> dataOpen;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.extra.toString() == QLatin1String("FrmAdd"))
                return Prompt::showWindow();
            dataOpen << Database::isOpen();
            if (q.kind == Prompt::InputBox)
                return QStringLiteral("apple");
            return q.buttons == 3 || q.buttons == 4 ? 6 : 1;
        });
        std::unique_ptr<TextDragSource> source;
        bool droppedBeforeShown = false;
        bool addShown = false;
        // Once the add window shows: whether the drop had ended by then; then the close box.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &main, [&] {
            QWidget *add = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                add = w->objectName() == QLatin1String("FrmAdd") && w->isVisible() ? w : add;
            if (!add || addShown)
                return;
            addShown = true;
            droppedBeforeShown = source->finished();
            closeLikeWindowManager(&main);
        });
        watch.start(0);
        source = std::make_unique<TextDragSource>(main.winId(), *at, QByteArrayLiteral("apple"));
        QTRY_VERIFY(addShown || source->failed());
        QVERIFY(!source->failed());
        QVERIFY2(droppedBeforeShown, "the drop was still under way when the add window came up");
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(!dataOpen.isEmpty());
        QCOMPARE(dataOpen, QList<bool>(dataOpen.size(), true));
        QVERIFY(!Database::isOpen());
        QVERIFY(!logBesideDatabase(folder));
        QCOMPARE(storedCards(folder), 3);
    }
};

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace {
TextDragSource::TextDragSource(WId target, QPoint rootPosition, QByteArray text)
    : m_thread([this, target, rootPosition, text] { run(target, rootPosition, text); })
{}

TextDragSource::~TextDragSource()
{
    m_stop = true;
    m_thread.join();
}

void TextDragSource::run(WId target, QPoint rootPosition, const QByteArray &text)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        m_failed = true;
        return;
    }
    const auto atom = [d](const char *name) { return XInternAtom(d, name, False); };
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = atom("XdndSelection");
    const Atom types[] = {atom("UTF8_STRING"), atom("text/plain;charset=utf-8"), atom("text/plain")};
    XSetSelectionOwner(d, selection, source, CurrentTime);
    const auto send = [&](const char *message, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Window(target);
        e.xclient.message_type = atom(message);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(d, Window(target), False, NoEventMask, &e);
        XFlush(d);
    };
    send("XdndEnter", 5L << 24, long(types[0]), long(types[1]), long(types[2]));
    send("XdndPosition", 0, (long(rootPosition.x()) << 16) | rootPosition.y(), CurrentTime,
         long(atom("XdndActionCopy")));
    bool dropped = false;
    QElapsedTimer since;
    since.start();
    while (!m_stop && !m_finished && !since.hasExpired(HangGuardMs)) {
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 20);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
            dropped = true;
            send("XdndDrop", 0, CurrentTime, 0, 0);
        } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
            m_finished = true;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent &r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = r.property;
            if (r.target == atom("TARGETS")) {
                const Atom list[] = {atom("TARGETS"), types[0], types[1], types[2]};
                XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(list), 4);
            } else if (r.target == types[0] || r.target == types[1] || r.target == types[2]) {
                XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(text.constData()), int(text.size()));
            } else {
                reply.xselection.property = 0;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        }
    }
    if (!m_finished && !dropped)
        m_failed = true;
    XDestroyWindow(d, source);
    XCloseDisplay(d);
}
} // namespace

QTEST_MAIN(TstProgramClose)
#include "tst_programclose.moc"
