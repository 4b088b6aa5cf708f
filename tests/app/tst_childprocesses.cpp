// Which programs end with the program and which stay. The program's own helpers (the speech
// program, the metafile drawer) end with it, with everything they started, whether it closes or
// is killed, and a close does not wait for them; the user's programs (a browser through the
// desktop's opener, the picture editor) stay. The program is played by a copy of this test that
// starts one kind of child, and then closes as the main window does or is killed. (The
// converter's case is tst_importbounds' programEndsWhileConverting.)
#include "app/wiring.h"
#include "cards/speechclient.h"
#include "cardview/cardmediacommands.h"
#include "cardview/shownpictures.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/frmmain.h"
#include "core/runningcopy.h"
#include "platform/pictures/metafile.h"
#include "platform/processes/shellapp.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/testdatafolder.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {
const char *const ChildFlag = "--start-child";
// Where the stand-ins write "<role> <process id>", one a line. Not a variable of the program's
// own, which a program of the user's is not handed.
const char *const PidsVariable = "STAND_IN_PIDS";
// The file whose coming closes the program's copy.
const char *const CloseFile = "close";

// A stand-in for an outside program: a script that writes its roles' ids and goes on as told.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A program that starts a helper of its own and stays until it is ended.
QByteArray staysWithHelper(const QByteArray &role)
{
    return "sleep 600 &\necho \"helper $!\" >> \"$" + QByteArray(PidsVariable) + "\"\necho \"" + role +
           " $$\" >> \"$" + QByteArray(PidsVariable) + "\"\nwait\n";
}

// The side the picture editor works on: a stored picture, no window.
struct PaintedSide : CardMediaSide
{
    QWidget widget;
    QString picture;
    int bits = 5;

    QWidget *mediaWidget() override { return &widget; }
    int cardId() const override { return 1; }
    int sideNumber() const override { return 0; }
    int setId() const override { return 1; }
    QString cardGuid() const override { return QStringLiteral("ABCDEFGHIJKLMNOP"); }
    bool mediaEditable() const override { return true; }
    int layoutBits() const override { return bits; }
    void setLayoutBits(int b) override { bits = b; }
    QString mediumFile(int kind) const override { return kind == 0 ? picture : QString(); }
    void setMediumFile(int kind, const QString &path) override
    {
        if (kind == 0)
            picture = path;
    }
    QImage shownPicture() const override { return QImage(); }
    QString plainText() const override { return QString(); }
    bool insertPictureIntoText(const QImage &, const QByteArray &) override { return false; }
    bool insertMarkerIntoText(const QString &) override { return false; }
    QAction *popupMenu(QMenu *) override { return nullptr; }
    void focusText() override {}
    void playAudioClip() override {}
    void stopVideo() override {}
    void showSaveFailure() override {}
    qint16 hostWindowState() const override { return 0; }
    void setHostWindowState(qint16) override {}
};

// The copy of this test standing for the program: starts the child of that kind from its event
// loop, as a command does, and closes through its main window when the close file comes. Its exit
// code says what it found after the close: 3 when the picture editor's working copy was gone.
int startChild(int argc, char **argv)
{
    // Taken before the application and given back after it, as the program holds its data
    // folder's lock.
    std::unique_ptr<RunningCopy> lock;
    QApplication app(argc, argv);
    const QByteArray kind = argv[2];
    const QString folder = QString::fromLocal8Bit(argv[3]);
    wireProgram();
    TestDataFolder data;
    // Made once the program's loop runs, as the program makes its main window.
    std::unique_ptr<FrmMain> main;
    QTimer::singleShot(0, [&main] { main = std::make_unique<FrmMain>(); });
    PaintedSide side;
    CardMediaCommands commands(side);

    QTimer::singleShot(0, [&] {
        if (kind == "speech") {
            SetSpeechProgramPath(folder + QStringLiteral("/speech"));
            SpeakText(QStringLiteral("words"));
        } else if (kind == "editor") {
            side.picture = data.path() + QStringLiteral("picture.png");
            QImage(8, 8, QImage::Format_RGB32).save(side.picture);
            appState().EditImageProgram = folder + QStringLiteral("/paint");
            commands.MnuPaintToFlashCard->trigger();
        } else if (kind == "opener") {
            // The opener found in PATH: the test's stand-in, or the desktop's own in a trial.
            ShellOpen(QStringLiteral("http://127.0.0.1:9/quendalbox/help?uid=1&ver=2.0.0"));
        } else if (kind == "drawing") {
            lock = std::make_unique<RunningCopy>(folder + QStringLiteral("/quendal2.lock"));
            if (!lock->acquire())
                QCoreApplication::exit(2);
            // One drawing for a window, one for a command: each on a worker of its own kind.
            const QByteArray wmf = Metafiles::placeableWmf(20, 10, 96, Metafiles::wmfColours(20, 10));
            QFile file(data.path() + QStringLiteral("drawing.wmf"));
            if (file.open(QIODevice::WriteOnly))
                file.write(wmf);
            file.close();
            ShownPictures::look(file.fileName());
            QThreadPool::globalInstance()->start([wmf] { MetafileReader::read(wmf); });
        }
    });
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, &close, [&] {
        if (main && QFile::exists(folder + QLatin1Char('/') + QLatin1String(CloseFile)))
            main->close();
    });
    close.start(20);
    const int result = app.exec();
    // The copy handed out for this picture: one of its own in the data folder.
    if (kind == "editor" &&
        QDir(data.path()).entryList({QStringLiteral("tempimg-*.png")}, QDir::Files).isEmpty())
        return 3;
    return result;
}

struct Role
{
    QString name;
    qint64 pid = 0;
};

QList<Role> readRoles(const QString &file)
{
    QList<Role> roles;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                roles.append({QString::fromLatin1(parts[0]), parts[1].toLongLong()});
        }
    }
    return roles;
}

// This process's children but those listed; a child that has ended is waited for here.
QList<qint64> otherChildren(const QList<qint64> &listed)
{
    QList<qint64> children;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const qint64 pid = entry.toLongLong();
        if (fields.size() < 2 || fields.at(1) != self || listed.contains(pid))
            continue;
        if (fields.at(0) == "Z")
            ::waitpid(pid_t(pid), nullptr, WNOHANG);
        else
            children << pid;
    }
    return children;
}
} // namespace

class TstChildProcesses : public QObject
{
    Q_OBJECT

    // Starts the program's copy of that kind with the stand-ins in dir, and waits for the roles.
    bool startProgram(QProcess &program, const QByteArray &kind, const QTemporaryDir &dir, int roles)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(PidsVariable), dir.filePath(QStringLiteral("pids")));
        // The copy's data folder too goes with dir, also when the copy is killed.
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("PATH"), dir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        if (kind == "drawing")
            env.insert(QStringLiteral("QUENDAL_METAFILE_DRAWER"), dir.filePath(QStringLiteral("drawer")));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(ChildFlag), QString::fromLatin1(kind), dir.path()});
        if (!program.waitForStarted(HangGuardMs))
            return false;
        QTest::qWaitFor([&] { return readRoles(dir.filePath(QStringLiteral("pids"))).size() >= roles; },
                        HangGuardMs);
        return readRoles(dir.filePath(QStringLiteral("pids"))).size() == roles;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // What the program's copy leaves comes to this process, so that the test can wait until
        // whatever was to end it (a keeper) has gone before it looks.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    }

    void ownOrTheUsers_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("name");        // the stand-in's file name
        QTest::addColumn<QByteArray>("script");   // what it does
        QTest::addColumn<QStringList>("staying"); // the roles that outlive the program
        QTest::addColumn<bool>("killed");         // else closed
        const QByteArray browser = "sleep 600 &\necho \"browser $!\" >> \"$" + QByteArray(PidsVariable) +
                                   "\"\necho \"opener $$\" >> \"$" + QByteArray(PidsVariable) + "\"\n";
        for (const bool killed : {false, true}) {
            const char *end = killed ? "killed" : "closed";
            QTest::addRow("speech program, %s", end)
                << QByteArray("speech") << "speech" << staysWithHelper("speech") << QStringList() << killed;
            QTest::addRow("picture editor, %s", end)
                << QByteArray("editor") << "paint" << staysWithHelper("editor")
                << QStringList{"editor", "helper"} << killed;
            // The opener hands the address to the browser it starts and returns at once.
            QTest::addRow("browser through the desktop's opener, %s", end)
                << QByteArray("opener") << "xdg-open" << browser << QStringList{"browser"} << killed;
        }
    }

    void ownOrTheUsers()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, name);
        QFETCH(QByteArray, script);
        QFETCH(QStringList, staying);
        QFETCH(bool, killed);
        QTemporaryDir dir;
        writeScript(dir.filePath(name), script);
        QProcess program;
        const bool started = startProgram(program, kind, dir, 2);
        const QList<Role> roles = readRoles(dir.filePath(QStringLiteral("pids")));
        QList<qint64> pids;
        for (const Role &role : roles)
            pids << role.pid;
        // What a failure leaves is not left for the next test.
        auto tidy = qScopeGuard([&] {
            for (const qint64 pid : pids) {
                if (::kill(pid_t(pid), SIGKILL) == 0)
                    ::waitpid(pid_t(pid), nullptr, 0);
            }
        });
        QVERIFY(started);
        // The opener has returned; the browser it started runs while the program does.
        for (const Role &role : roles) {
            if (role.name == QLatin1String("opener"))
                QTRY_VERIFY(!IsProcessAlive(role.pid));
            else
                QVERIFY2(IsProcessAlive(role.pid), qPrintable(role.name));
        }
        QCOMPARE(program.state(), QProcess::Running);

        if (killed) {
            ::kill(pid_t(program.processId()), SIGKILL);
        } else {
            QFile closing(dir.filePath(QLatin1String(CloseFile)));
            QVERIFY(closing.open(QIODevice::WriteOnly));
        }
        QVERIFY(program.waitForFinished(HangGuardMs));
        if (!killed) {
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            // The picture editor's working copy stays for it: the next start clears it.
            QCOMPARE(program.exitCode(), 0);
        }
        // Whatever was to end what it held has done so, and gone.
        QTRY_COMPARE(otherChildren(pids), QList<qint64>());
        for (const Role &role : roles) {
            if (role.name != QLatin1String("opener"))
                QCOMPARE(IsProcessAlive(role.pid), staying.contains(role.name));
        }
    }

    // The working copy that a close left to the picture editor goes at the next start.
    void nextStartClearsEditorsCopy()
    {
        TestDataFolder data;
        wireProgram();
        // A hand-off's own copy, and the one copy of earlier runs.
        const QStringList working{data.path() + QStringLiteral("tempimg-Xy12Zq.png"),
                                  data.path() + QStringLiteral("tempimg.png")};
        for (const QString &path : working) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(coreHooks().sweepImportFolders);
        coreHooks().sweepImportFolders(); // as the main window's load step does
        for (const QString &path : working)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
    }

    // A close ends the drawings under way at once, so the program, and with it the lock on its
    // data folder, goes well before a hanging drawer's guard would end the drawer.
    void closeEndsDrawings()
    {
        QTemporaryDir dir;
        // A drawer that waits on something outside, using no processor time.
        writeScript(dir.filePath(QStringLiteral("drawer")),
                    "echo \"drawer $$\" >> \"$" + QByteArray(PidsVariable) + "\"\nexec sleep 600\n");
        QProcess program;
        const bool started = startProgram(program, "drawing", dir, 2);
        const QList<Role> roles = readRoles(dir.filePath(QStringLiteral("pids")));
        auto tidy = qScopeGuard([&] {
            for (const Role &role : roles)
                ::kill(pid_t(role.pid), SIGKILL);
            program.kill();
            program.waitForFinished(HangGuardMs);
        });
        QVERIFY(started);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("quendal2.lock"))));

        QFile closing(dir.filePath(QLatin1String(CloseFile)));
        QVERIFY(closing.open(QIODevice::WriteOnly));
        QVERIFY(program.waitForFinished(MetafileReader::MaxWallMilliseconds / 2));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("quendal2.lock"))));
        QTRY_COMPARE(otherChildren({}), QList<qint64>());
        for (const Role &role : roles)
            QVERIFY(!IsProcessAlive(role.pid));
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
