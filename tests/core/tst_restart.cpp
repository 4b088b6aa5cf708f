#include "core/restart.h"
#include "platform/processes/shellapp.h"

#include <QtTest>

// Longer than the suite lets a test run: a wait that should not happen shows as a hang.
constexpr int NoLimit = 24 * 3600 * 1000;

class TstRestart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        Restart::setLauncher({});
        Restart::setEnder({});
    }

    // The new copy is told which copy to wait for; "/App" and an earlier wait option go, the
    // rest of the command line stays as it was.
    void argumentsFor_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QStringList() << QStringList({"--after", "42"});
        QTest::newRow("file") << QStringList({"/home/a b/set.qdp"})
                              << QStringList({"--after", "42", "/home/a b/set.qdp"});
        QTest::newRow("/App dropped")
            << QStringList({"x.qdt2", "/App"}) << QStringList({"--after", "42", "x.qdt2"});
        QTest::newRow("earlier wait")
            << QStringList({"--after", "7", "Repair"}) << QStringList({"--after", "42", "Repair"});
        QTest::newRow("wait option elsewhere")
            << QStringList({"a", "--after", "7"}) << QStringList({"--after", "42", "a", "--after", "7"});
    }
    void argumentsFor()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, expected);
        QCOMPARE(Restart::argumentsFor(current, 42), expected);
    }

    // A restarted copy waits until the old one has ended, then goes on with its own arguments;
    // without the option nothing waits (a wait for a copy that never ends would hang the test).
    void waitsForOldCopy()
    {
        const qint64 pid = StartProgram(QStringLiteral("sleep"), {QStringLiteral("0.4")});
        QVERIFY(pid > 0);
        const QStringList rest =
            Restart::awaitPreviousCopy({"--after", QString::number(pid), "set.qdp"}, NoLimit);
        QVERIFY(!IsProcessAlive(pid));
        QCOMPARE(rest, QStringList({"set.qdp"}));

        const qint64 lasting = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(lasting > 0);
        const QString id = QString::number(lasting);
        QCOMPARE(Restart::awaitPreviousCopy({"set.qdp", "--after", id}, NoLimit),
                 QStringList({"set.qdp", "--after", id}));
        QCOMPARE(Restart::awaitPreviousCopy({"--after", "x"}, NoLimit), QStringList({"--after", "x"}));
        EndProcess(lasting);
    }

    // A waiting copy gives up after its time limit rather than never start: the old copy here
    // never ends.
    void waitHasALimit()
    {
        const qint64 pid = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(pid > 0);
        QCOMPARE(Restart::awaitPreviousCopy({"--after", QString::number(pid)}, 200), QStringList());
        QVERIFY(IsProcessAlive(pid));
        EndProcess(pid);
    }

    // A restart starts the program's own file behind this copy and then ends this copy the way
    // asked; when the new copy cannot start, this one keeps running.
    void restartProgram()
    {
        QVERIFY(!NeedsAppLocale(QStringLiteral("fa")));
        QVERIFY(!NeedsAppLocale(QStringLiteral("en")));
        QString program;
        QStringList args;
        bool startWorks = true;
        QList<bool> ends;
        Restart::setLauncher([&](const QString &p, const QStringList &a) {
            program = p;
            args = a;
            return startWorks;
        });
        Restart::setEnder([&](bool endNow) { ends << endNow; });

        RestartProgram(QStringLiteral("fa"), true);
        QCOMPARE(program, GetExePath());
        QCOMPARE(args.mid(0, 2),
                 QStringList({"--after", QString::number(QCoreApplication::applicationPid())}));
        RestartProgram(QStringLiteral("en"), false);
        QCOMPARE(ends, QList<bool>({true, false}));

        startWorks = false;
        RestartProgram(QStringLiteral("en"), false);
        QCOMPARE(ends.size(), 2);

        qputenv("QUENDAL_DEVELOPMENT_RUN", "1");
        program.clear();
        RestartProgram(QStringLiteral("en"), true);
        qunsetenv("QUENDAL_DEVELOPMENT_RUN");
        QVERIFY(program.isEmpty());
    }
};

QTEST_MAIN(TstRestart)
#include "tst_restart.moc"
