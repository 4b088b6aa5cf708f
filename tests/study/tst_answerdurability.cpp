// A process killed while it answers keeps every answer it had finished: at most the answer in
// flight is lost, and the database is whole. The child is this program, answering until killed,
// with the log copied and started over every few answers so that kills also land in those steps.
#include "study/studysession.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/walcheckpointer.h"
#include "support/testdatafolder.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {
const char *const ChildFlag = "--answer-until-killed";

// The child: answers the due cards of the set one by one and reports each answer once it is
// stored ("<answers so far> <card id>").
int answerUntilKilled(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    WalCheckpointer::CheckpointPages = 20;
    appState().DataFolder = QString::fromLocal8Bit(argv[2]);
    if (Database::OpenDB() != 0)
        return 2;
    appState().SetUserId(QByteArray(argv[3]).toInt());
    appState().SetLibraryId(QByteArray(argv[4]).toInt());
    StudySession session;
    for (int answered = 1;; ++answered) {
        const int id = session.nextDueCard();
        if (!id)
            return 0;
        session.CurrentFlashcardId = id;
        session.recordKnown({2, QStringLiteral("Day{1,2,3}"), QStringLiteral("GUIDGUIDGUIDGUID")});
        std::printf("%d %d\n", answered, id);
        std::fflush(stdout);
        QCoreApplication::processEvents();
    }
}
} // namespace

class TstAnswerDurability : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedWhileAnswering_data()
    {
        QTest::addColumn<QList<int>>("killAfter");
        QTest::newRow("early") << QList<int>{5};
        QTest::newRow("three kills in one run") << QList<int>{150, 400, 900};
    }
    void killedWhileAnswering()
    {
        QFETCH(QList<int>, killAfter);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int cards = 2000;
        Database::transact([&] {
            Database::exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                    "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,boxnumber,"
                    "nextaskdate,qnrtext) SELECT ?, ?, i, printf('G%015d', i), 'card ' || i, 2, ?, "
                    "printf('%.300c', 'q') FROM n"),
                {cards, appState().UserId(), set, SerialDate::now() - 1});
        });
        const QString folder = data.path();
        const QString user = QString::number(appState().UserId());
        Database::CloseDB(true);

        QList<QList<int>> reportedRuns; // the cards whose answers the child had finished, per run
        for (const int after : killAfter) {
            QList<int> &reported = reportedRuns.emplace_back();
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel); // what ends it early shows
            child.start(QCoreApplication::applicationFilePath(),
                        {QLatin1String(ChildFlag), folder, user, QString::number(set)});
            QVERIFY(child.waitForStarted());
            int runAnswers = 0;
            QByteArray pending;
            const auto readReports = [&] {
                pending += child.readAllStandardOutput();
                qsizetype end;
                while ((end = pending.indexOf('\n')) >= 0) {
                    const QList<QByteArray> fields = pending.left(end).split(' ');
                    pending.remove(0, end + 1);
                    runAnswers = fields.at(0).toInt();
                    reported << fields.at(1).toInt();
                }
            };
            QElapsedTimer waited;
            waited.start();
            while (runAnswers < after && child.state() == QProcess::Running && waited.elapsed() < 60000) {
                child.waitForReadyRead(100);
                readReports();
            }
            QCOMPARE(child.state(), QProcess::Running);
            child.kill();
            QVERIFY(child.waitForFinished());
            readReports();
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        }

        QCOMPARE(Database::OpenDB(), 0);
        QSqlQuery check = Database::query(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        // Every finished answer is stored, its card and its history row together; beyond them at
        // most the one in flight of each run.
        QList<int> historyCards, answeredCards;
        QSqlQuery h = Database::query(QStringLiteral("SELECT flashcardid FROM flashcardhistory ORDER BY id"));
        while (h.next())
            historyCards << h.value(0).toInt();
        QSqlQuery a =
            Database::query(QStringLiteral("SELECT id FROM flashcard WHERE boxnumber=3 ORDER BY id"));
        while (a.next())
            answeredCards << a.value(0).toInt();
        qsizetype at = 0;
        for (qsizetype run = 0; run < reportedRuns.size(); ++run) {
            const QList<int> &reported = reportedRuns.at(run);
            QCOMPARE(historyCards.mid(at, reported.size()), reported);
            at += reported.size();
            const int nextReported = run + 1 < reportedRuns.size() && !reportedRuns.at(run + 1).isEmpty()
                                         ? reportedRuns.at(run + 1).first()
                                         : -1;
            if (at < historyCards.size() && historyCards.at(at) != nextReported)
                ++at; // the answer in flight, stored before the kill came
        }
        QCOMPARE(at, historyCards.size());
        QList<int> sorted = historyCards;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(answeredCards, sorted);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], ChildFlag) == 0)
        return answerUntilKilled(argc, argv);
    QCoreApplication app(argc, argv);
    TstAnswerDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_answerdurability.moc"
