// How long the program's close takes while metafile drawings of its own hang, and whether the
// data folder's lock goes with it.
//
//   bench_close [drawings]   (default: 3 drawings)
//
// A copy of this program stands for the program: it takes the data folder's lock, starts
// `drawings` metafile drawings (for the card views' pictures and for a command, in turn) whose
// drawer hangs, waiting on nothing and using no processor time, so that only the drawing's clock
// guard (MetafileReader::MaxWallMilliseconds) would end it, and closes its main window once every
// drawer runs. Prints the time from the close to the copy's end, whether the lock file was gone
// then, and how many drawers were left.
#include "app/wiring.h"
#include "cardview/shownpictures.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "platform/pictures/metafile.h"
#include "core/runningcopy.h"
#include "platform/processes/shellapp.h"
#include "../tests/support/metafiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <csignal>
#include <memory>

namespace {
const char *const CopyFlag = "--program-copy";

QList<qint64> drawerIds(const QString &file)
{
    QList<qint64> ids;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                ids << line.trimmed().toLongLong();
        }
    }
    return ids;
}

// The program's copy: folder holds the stand-in drawer and the lock, and gets the close file.
int programCopy(int argc, char **argv)
{
    std::unique_ptr<RunningCopy> lock; // given back after the application, as the program's
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int drawings = QByteArray(argv[3]).toInt();
    wireProgram();
    QDir().mkpath(folder + QStringLiteral("/data"));
    appState().DataFolder = folder + QStringLiteral("/data/");
    if (Database::OpenDB() != 0)
        return 2;
    lock = std::make_unique<RunningCopy>(folder + QStringLiteral("/quendal2.lock"));
    if (!lock->acquire())
        return 2;
    // Made once the program's loop runs, as the program makes its main window.
    std::unique_ptr<FrmMain> main;
    QTimer::singleShot(0, [&main] { main = std::make_unique<FrmMain>(); });
    for (int i = 0; i < drawings; ++i) {
        const QByteArray wmf = Metafiles::placeableWmf(20 + i, 10, 96, Metafiles::wmfColours(20 + i, 10));
        if (i % 2 == 0) {
            QFile file(appState().DataFolder + QStringLiteral("picture%1.wmf").arg(i));
            if (!file.open(QIODevice::WriteOnly) || file.write(wmf) != wmf.size())
                return 2;
            file.close();
            ShownPictures::look(file.fileName());
        } else {
            QThreadPool::globalInstance()->start([wmf] { MetafileReader::read(wmf); });
        }
    }
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, &close, [&] {
        if (main && QFile::exists(folder + QStringLiteral("/close")))
            main->close();
    });
    close.start(2);
    return app.exec();
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], CopyFlag) == 0)
        return programCopy(argc, argv);
    QCoreApplication app(argc, argv);
    const int drawings = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    QTemporaryDir dir;
    const QString ids = dir.filePath(QStringLiteral("drawers"));
    const QString drawer = dir.filePath(QStringLiteral("drawer"));
    {
        QFile f(drawer);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("#!/bin/sh\necho $$ >> '" + ids.toUtf8() + "'\nexec sleep 600\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENDAL_METAFILE_DRAWER"), drawer);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QLatin1String(CopyFlag), dir.path(), QString::number(drawings)});
    if (!program.waitForStarted(60000))
        return 1;
    QElapsedTimer waiting;
    waiting.start();
    while (drawerIds(ids).size() < drawings && !program.waitForFinished(5) && waiting.elapsed() < 60000) {
    }
    if (drawerIds(ids).size() < drawings) {
        std::printf("the drawings did not start\n");
        return 1;
    }
    std::printf("%d drawings hang; the drawing's clock guard is %d ms\n", drawings,
                MetafileReader::MaxWallMilliseconds);
    QElapsedTimer closing;
    QFile marker(dir.filePath(QStringLiteral("close")));
    marker.open(QIODevice::WriteOnly);
    closing.start();
    program.waitForFinished(5 * MetafileReader::MaxWallMilliseconds);
    const qint64 took = closing.elapsed();
    const bool lockGone = !QFile::exists(dir.filePath(QStringLiteral("quendal2.lock")));
    int left = 0;
    for (const qint64 id : drawerIds(ids)) {
        if (IsProcessAlive(id)) {
            ++left;
            ::kill(pid_t(id), SIGKILL);
        }
    }
    std::printf("close to end: %lld ms; lock file gone then: %s; drawers left: %d; exit code %d\n",
                static_cast<long long>(took), lockGone ? "yes" : "no", left, program.exitCode());
    return 0;
}
