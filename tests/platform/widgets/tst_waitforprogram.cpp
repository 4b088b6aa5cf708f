#include "platform/processes/shellapp.h"
#include "platform/widgets/waitforprogram.h"
#include "support/hangguard.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

class TstWaitForProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shellAndWait()
    {
        QTemporaryDir dir;
        // A program in a folder with blanks runs from its argument list.
        const QString script = dir.path() + "/with blank/run me.sh";
        QDir().mkpath(dir.path() + "/with blank");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString out = dir.path() + "/out; rm -rf nothing.txt";
        QCOMPARE(ShellAndWait(script, {"it's $HOME", out}, SwHide, -1), 0);
        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), QByteArray("it's $HOME\n"));

        // A time-out returns -1 and leaves the program running. A bare name is looked up in PATH.
        const QString pidFile = dir.path() + "/pid";
        QCOMPARE(ShellAndWait("sh", {"-c", "echo $$ > \"$0\"; exec sleep 600", pidFile}, SwHide, 1), -1);
        const auto pid = [&] {
            QFile f(pidFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pid() > 0, 60000);
        QVERIFY(IsProcessAlive(pid()));
        ::kill(pid_t(pid()), SIGKILL); // the user's program: nothing here would end it

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ShellAndWait(dir.path() + "/missing", {}, SwHide, 1));
    }

    // The program's close ends the wait at once, with a value of its own, not the time-out's: the
    // outside program runs on.
    void closeEndsTheWait()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.path() + "/pid";
        QTimer::singleShot(300, [] { EndEveryProgramWait(); });
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(ShellAndWait("sh", {"-c", "echo $$ > \"$0\"; exec sleep 600", pidFile}, SwHide, 60),
                 ProgramWaitEnded);
        QVERIFY(waited.elapsed() < 30000);
        QFile f(pidFile);
        QTRY_VERIFY_WITH_TIMEOUT(f.exists() && f.size() > 0, 60000);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const qint64 pid = f.readAll().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QVERIFY(IsProcessAlive(pid));
        ::kill(pid_t(pid), SIGKILL);
    }

    // A program the user works in starts as the desktop starts one: no descendant of this
    // program's, in a session of its own, in the home folder, with nothing of this program's (its
    // files, its standard input and output, its own environment variables and start-up token).
    void userProgramStartsApart()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("editor.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\n"
            "s=$(cut -d' ' -f6 /proc/$$/stat)\n"
            "i=$(readlink /proc/$$/fd/0)\n"
            "o=$(readlink /proc/$$/fd/2)\n"
            "k=no; [ -e /proc/$$/fd/$2 ] && k=yes\n"
            "printf '%s\\n' \"$PPID\" \"$s\" \"$i\" \"$o\" \"$k\" \"$(pwd)\" \"${QUENDAL_TEST_OWN:-none}\" "
            "\"${DESKTOP_STARTUP_ID:-none}\" \"${HOME:-none}\" > \"$1\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A file of this program's that a child would keep open: not closed on exec.
        const int kept = ::open(script.toLocal8Bit().constData(), O_RDONLY);
        QVERIFY(kept > 2);
        qputenv("QUENDAL_TEST_OWN", "1");
        qputenv("DESKTOP_STARTUP_ID", "this-program");
        auto restore = qScopeGuard([kept] {
            ::close(kept);
            qunsetenv("QUENDAL_TEST_OWN");
            qunsetenv("DESKTOP_STARTUP_ID");
        });
        const QString report = dir.filePath("report");
        QCOMPARE(ShellAndWait(script, {report, QString::number(kept)}, SwShowNormal, -1), 0);
        QFile r(report);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QStringList seen = QString::fromLocal8Bit(r.readAll()).split('\n');
        QCOMPARE(seen.size(), 10);
        // Its parent (the starter, gone by now, or whoever took it in) is none of this program's.
        qint64 up = seen.at(0).toLongLong();
        for (int depth = 0; up > 1 && depth < 64; ++depth) {
            QVERIFY(up != QCoreApplication::applicationPid());
            QFile stat(QStringLiteral("/proc/%1/stat").arg(up));
            if (!stat.open(QIODevice::ReadOnly))
                break;
            const QByteArray line = stat.readAll();
            up = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
        }
        QVERIFY(seen.at(1).toLongLong() != qint64(::getsid(0)));
        QCOMPARE(seen.mid(2, 7), (QStringList{"/dev/null", "/dev/null", "no", QDir::homePath(), "none",
                                              "none", qEnvironmentVariable("HOME", "none")}));
    }

    // While the outside program runs the program's windows keep painting and its timers run, but
    // take no input; afterwards they are as they were (a window disabled before stays so).
    void shellAndWaitKeepsPainting()
    {
        QWidget window;
        window.show();
        QWidget alreadyOff;
        alreadyOff.setEnabled(false);
        alreadyOff.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool ranMeanwhile = false;
        bool lockedMeanwhile = false;
        QTimer::singleShot(150, [&] {
            ranMeanwhile = true;
            lockedMeanwhile = !window.isEnabled();
            window.repaint();
        });
        QCOMPARE(ShellAndWait("sleep", {"0.6"}, SwShowNormal, 30), 0);
        QVERIFY(ranMeanwhile);
        QVERIFY(lockedMeanwhile);
        QVERIFY(window.isEnabled());
        QVERIFY(!alreadyOff.isEnabled());
    }
};

QTEST_MAIN(TstWaitForProgram)
#include "tst_waitforprogram.moc"
