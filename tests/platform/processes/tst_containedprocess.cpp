// A program run below its keeper, given bytes on its standard input and its standard output kept:
// what it hands back, every way it can fail to, and its end with the keeper.
#include "platform/processes/containedprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

namespace {
// Long enough for any machine, however loaded: only a run that never ends reaches them.
constexpr int HangGuard = 120000;
// A wait for what takes a moment; QTRY waits twice as long again before it fails.
constexpr int MomentGuard = 30000;

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Whether the process still runs (a process ended but not yet waited for does not).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}
} // namespace

class TstContainedProcess : public QObject
{
    Q_OBJECT

private slots:
    // More than a pipe holds at once, in and out, waited for with and without an event loop.
    void handsBackItsOutput_data()
    {
        QTest::addColumn<bool>("eventLoop");
        QTest::newRow("blocking") << false;
        QTest::newRow("event loop") << true;
    }

    void handsBackItsOutput()
    {
        QFETCH(bool, eventLoop);
        const QByteArray big = pattern(3 * 1024 * 1024 + 5);
        ContainedProcess process;
        QVERIFY(process.start(QStringLiteral("/bin/cat"), {}, QString(), {big, big.size(), 0}));
        QVERIFY(eventLoop ? process.wait(QDeadlineTimer(HangGuard))
                          : process.waitHere(QDeadlineTimer(HangGuard)));
        QCOMPARE(process.state(), ContainedProcess::State::Exited);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.output(), big);

        // No input is an empty one.
        ContainedProcess empty;
        QVERIFY(empty.start(QStringLiteral("/bin/cat"), {}, QString(), {QByteArray(), 10, 0}));
        QVERIFY(empty.waitHere(QDeadlineTimer(HangGuard)));
        QCOMPARE(empty.state(), ContainedProcess::State::Exited);
        QCOMPARE(empty.output(), QByteArray());
    }

    void nothingBack_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("cpuSeconds");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<bool>("ended"); // the wait saw its end: else the run was ended
        QTest::addColumn<int>("state");
        QTest::newRow("crashes") << "kill -SEGV $$" << 0 << HangGuard << true
                                 << int(ContainedProcess::State::Crashed);
        QTest::newRow("runs past its processor time")
            << "while :; do :; done" << 1 << HangGuard << true << int(ContainedProcess::State::Crashed);
        // The deadline is what is tried here.
        QTest::newRow("waits past its deadline")
            << "exec sleep 600" << 0 << 1000 << false << int(ContainedProcess::State::Ended);
        QTest::newRow("hands back more than its bound")
            << "head -c 100000 /dev/zero; sleep 600" << 0 << HangGuard << false
            << int(ContainedProcess::State::Ended);
        QTest::newRow("ends with a failure")
            << "echo half; exit 3" << 0 << HangGuard << true << int(ContainedProcess::State::Exited);
    }

    void nothingBack()
    {
        QFETCH(QString, script);
        QFETCH(int, cpuSeconds);
        QFETCH(int, deadline);
        QFETCH(bool, ended);
        QFETCH(int, state);
        ContainedProcess process;
        QVERIFY(process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, QString(),
                              {QByteArray(), 1000, cpuSeconds}));
        QCOMPARE(process.waitHere(QDeadlineTimer(deadline)), ended);
        QCOMPARE(int(process.state()), state);
        if (process.state() == ContainedProcess::State::Exited)
            QCOMPARE(process.exitCode(), 3);
    }

    // Its output kept in memory, read in place once it ended: what it wrote, and no more than its
    // bound, a write past which fails.
    void outputInMemory_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<qint64>("written");
        QTest::newRow("within its bound") << "cat" << 0 << qint64(3 * 1024 * 1024 + 5);
        QTest::newRow("past its bound") << "head -c 5000000 /dev/zero || exit 3" << 3 << qint64(-1);
    }

    void outputInMemory()
    {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(qint64, written);
        const QByteArray big = pattern(3 * 1024 * 1024 + 5);
        ContainedProcess::Options options{big, 4 * 1024 * 1024, 0};
        options.outputInMemory = true;
        ContainedProcess process;
        QVERIFY(process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, QString(), options));
        QVERIFY(process.waitHere(QDeadlineTimer(HangGuard)));
        QCOMPARE(process.state(), ContainedProcess::State::Exited);
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY(process.output().isEmpty());
        if (written < 0) {
            QVERIFY(process.outputSize() <= options.maxOutput);
            return;
        }
        QCOMPARE(process.outputSize(), written);
        QByteArray back(big.size(), '\0');
        QVERIFY(process.outputAt(0, back.data(), back.size()));
        QCOMPARE(back, big);
        QVERIFY(process.outputAt(big.size() - 5, back.data(), 5));
        QVERIFY(!process.outputAt(big.size() - 4, back.data(), 5));
    }

    // A run that sleeps, waiting on nothing that comes, is ended once it has slept its bound, all
    // its processes together; one that works, or whose child works, however long, is not.
    void stalls_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("state");
        QTest::newRow("asleep") << "exec sleep 600" << int(ContainedProcess::State::Stalled);
        QTest::newRow("waiting on a child asleep")
            << "sleep 600; exit 3" << int(ContainedProcess::State::Stalled);
        QTest::newRow("asleep, now and then, less than its bound in all")
            << "sleep 0.1; sleep 0.1; exit 3" << int(ContainedProcess::State::Exited);
        QTest::newRow("waiting on a child that works")
            << "sh -c 'i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done'; exit 3"
            << int(ContainedProcess::State::Exited);
    }

    void stalls()
    {
        QFETCH(QString, script);
        QFETCH(int, state);
        ContainedProcess::Options options;
        options.stallMilliseconds = 500;
        ContainedProcess process;
        QVERIFY(process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, QString(), options));
        QVERIFY(process.waitHere(QDeadlineTimer(HangGuard)));
        QCOMPARE(int(process.state()), state);
        if (process.state() == ContainedProcess::State::Exited)
            QCOMPARE(process.exitCode(), 3);
    }

    // A close ends every run being waited for, on whichever thread waits for it, at once; a run
    // started afterwards goes its way.
    void closeEndsTheWaits()
    {
        std::atomic<bool> started{false};
        std::atomic<int> worker{-1};
        std::thread waiting([&] {
            ContainedProcess run;
            started = run.start(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("exec sleep 600")}, QString());
            worker = started && run.waitHere(QDeadlineTimer(HangGuard)) ? 1 : 0;
        });
        auto join = qScopeGuard([&] { waiting.join(); });
        ContainedProcess here;
        QVERIFY(here.start(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("exec sleep 600")}, QString()));
        QTimer close;
        connect(&close, &QTimer::timeout, this, [&] {
            if (started) {
                close.stop();
                ContainedProcess::endEveryWait();
            }
        });
        close.start(10);
        QVERIFY(!here.wait(QDeadlineTimer(HangGuard)));
        QCOMPARE(here.state(), ContainedProcess::State::Ended);
        join.dismiss();
        waiting.join();
        QCOMPARE(worker.load(), 0);

        ContainedProcess later;
        QVERIFY(later.start(QStringLiteral("/bin/cat"), {}, QString(), {"later", 10, 0}));
        QVERIFY(later.waitHere(QDeadlineTimer(HangGuard)));
        QCOMPARE(later.output(), QByteArray("later"));
    }

    // The program ends with its keeper, also one killed before it could end the program.
    void endsWithItsKeeper()
    {
        QTemporaryDir dir;
        const QString idFile = dir.filePath(QStringLiteral("id"));
        ContainedProcess process;
        QVERIFY(process.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo $$ > id.part && mv id.part id && exec sleep 600")},
            dir.path()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(idFile), MomentGuard);
        QFile f(idFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const qint64 program = f.readAll().trimmed().toLongLong();
        QVERIFY(program > 0 && running(program));
        QVERIFY(::kill(pid_t(process.keeperId()), SIGKILL) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!running(program), MomentGuard);
    }
};

QTEST_MAIN(TstContainedProcess)
#include "tst_containedprocess.moc"
