// Every program this program starts ends with it, also when it is killed. The program is played by
// a copy of this test that starts one kind of child and waits; the test kills that copy with
// SIGKILL and then sees the child, and whatever the child started, gone. (The converter's case is
// tst_importbounds' programEndsWhileConverting.)
#include "cards/speechclient.h"
#include "platform/shellapp.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
const char *const ChildFlag = "--start-child";
// Where the stand-in programs write their process ids, one a line.
const char *const PidsVariable = "QUENDAL_FAKE_PIDS";

// A stand-in for an outside program: it writes its process id, with tree also that of a process
// it starts, and stays.
void writeStandIn(const QString &path, bool tree)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n");
    if (tree)
        f.write("sleep 600 &\necho $! >> \"$QUENDAL_FAKE_PIDS\"\necho $$ >> \"$QUENDAL_FAKE_PIDS\"\nwait\n");
    else
        f.write("echo $$ >> \"$QUENDAL_FAKE_PIDS\"\nexec sleep 600\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The copy of this test standing for the program: starts the child of that kind and waits to be
// killed.
int startChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray kind = argv[2];
    const QString standIn = QString::fromLocal8Bit(argv[3]);
    TestDataFolder data;
    if (kind == "speech") {
        SetSpeechProgramPath(standIn);
        if (!RunSpeech(false))
            return 2;
    } else if (kind == "editor") {
        ShellAndWait(standIn, {data.path() + QStringLiteral("picture.png")}, SwShowNormal, 0);
    } else if (kind == "opener") {
        // The stand-in is the desktop's opener, found in PATH.
        ShellOpen(data.path() + QStringLiteral("help.htm"));
    }
    return app.exec();
}

QList<qint64> readPids(const QString &file)
{
    QList<qint64> pids;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
        }
    }
    return pids;
}
} // namespace

class TstChildProcesses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endWithTheProgram_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("name"); // the stand-in's file name
        QTest::addColumn<bool>("tree");    // it starts a process of its own
        QTest::newRow("speech program") << QByteArray("speech") << "speech" << false;
        QTest::newRow("picture editor") << QByteArray("editor") << "paint" << true;
        QTest::newRow("browser through the desktop's opener") << QByteArray("opener") << "xdg-open" << true;
    }

    void endWithTheProgram()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, name);
        QFETCH(bool, tree);
        QTemporaryDir dir;
        const QString standIn = dir.filePath(name);
        writeStandIn(standIn, tree);
        const QString pidFile = dir.filePath(QStringLiteral("pids"));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(PidsVariable), pidFile);
        env.insert(QStringLiteral("PATH"), dir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(ChildFlag), QString::fromLatin1(kind), standIn});
        QVERIFY(program.waitForStarted(HangGuardMs));
        const int expected = tree ? 2 : 1;
        QTRY_COMPARE_WITH_TIMEOUT(readPids(pidFile).size(), expected, HangGuardMs);
        const QList<qint64> pids = readPids(pidFile);
        // What a failure leaves is not left for the next test.
        auto tidy = qScopeGuard([&] {
            for (const qint64 pid : pids) {
                if (IsProcessAlive(pid))
                    ::kill(pid_t(pid), SIGKILL);
            }
        });
        for (const qint64 pid : pids)
            QVERIFY(IsProcessAlive(pid));
        QCOMPARE(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(HangGuardMs));
        for (const qint64 pid : pids)
            QTRY_VERIFY2_WITH_TIMEOUT(!IsProcessAlive(pid), qPrintable(QString::number(pid)), HangGuardMs);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], ChildFlag) == 0)
        return startChild(argc, argv);
    QApplication app(argc, argv);
    TstChildProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_childprocesses.moc"
