// A start that settles an export killed while it put a large film in place, whose list names that
// file many times over: how long the window's thread is held, how long settling takes and how
// much it reads.
//
//   bench_exportsettle [MiB] [times named] [folder]   (default: 2048 MiB named 300 times, in /tmp)
//
// The folder may be on any disk (a stick mounted through FUSE, say).
#include "holdprobe.h"
#include "platform/files/exportfolder.h"
#include "platform/files/placedlist.h"
#include "platform/files/wholefile.h"
#include "platform/processes/asidework.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file of mib MiB, written a MiB at a time.
bool putLarge(const QString &path, qint64 mib)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, 'f');
    for (qint64 i = 0; i < mib; ++i) {
        chunk.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
        if (f.write(chunk) != chunk.size())
            return false;
    }
    return f.flush();
}

qint64 sizeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_size : -1;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 2048;
    const int times = argc > 2 ? std::atoi(argv[2]) : 300;
    QTemporaryDir work((argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath()) +
                       QStringLiteral("/exportsettle-XXXXXX"));
    if (!work.isValid() || mib <= 0 || times <= 0) {
        std::printf("cannot make a folder to work in\n");
        return 1;
    }
    const QString folder = work.filePath(QStringLiteral("lesson_Files"));
    const QString list = work.filePath(QStringLiteral("lesson.htm"));
    const QString film = QStringLiteral("video/film.mp4");
    if (!put(folder + QLatin1Char('/') + film, "the earlier film") || !put(list, "old list") ||
        !QDir().mkpath(work.filePath(QStringLiteral("data")))) {
        std::printf("cannot write the earlier export\n");
        return 1;
    }
    ExportFolder::keepRecord(work.filePath(QStringLiteral("data/installs.lst")));

    // The export, killed once the film stands in place, before its list is committed (the
    // install waits for the list's folder, held here meanwhile).
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
        return 1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        // A list written under a hidden name commits under the folder's lock, held here.
        WholeFile::useUnnamedFiles(false);
        ExportFolder out(folder);
        bool ok = out.open() && QDir().mkpath(out.staging() + QStringLiteral("video")) &&
                  putLarge(out.staging() + film, mib);
        WholeFile file(list);
        ok = ok && file.open(QIODevice::WriteOnly) && file.write("new list") == 8;
        char c = 0;
        ok = ok && ::write(ready[1], "r", 1) == 1 && ::read(go[0], &c, 1) == 1;
        ::_exit(out.install(ok, file) ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    bool staged = ::read(ready[0], &c, 1) == 1;
    const int held = ::open(QFile::encodeName(work.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    staged = staged && held >= 0 && ::flock(held, LOCK_EX) == 0 && ::write(go[1], "g", 1) == 1;
    QElapsedTimer waited;
    waited.start();
    while (staged && sizeOf(folder + QLatin1Char('/') + film) != mib << 20 && waited.elapsed() < 600000)
        ::usleep(1000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(held);
    const QStringList left =
        QDir(folder).entryList({QStringLiteral(".exporting-*")}, QDir::Dirs | QDir::Hidden);
    if (!staged || left.size() != 1) {
        std::printf("the export was not killed in its install\n");
        return 1;
    }
    // Its list names the film many times over, as a damaged or hostile list may.
    const QString placed =
        folder + QLatin1Char('/') + left.first() + QLatin1Char('/') + QLatin1String(ExportFolder::PlacedName);
    QFile in(placed);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    QList<QByteArray> edited;
    for (const QByteArray &line : std::as_const(lines)) {
        const int n = line.startsWith("file ") && line.endsWith(QFile::encodeName(film)) ? times : 1;
        for (int i = 0; i < n; ++i)
            edited << line;
    }
    if (!put(placed, edited.join('\n')))
        return 1;

    const qint64 before = PlacedList::bytesRead();
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    HoldProbe probe;
    const double hold = probe.runFor(
        0,
        [&] {
            // As the start does: the total for its progress, then the settling, both aside.
            AsideWork::run<bool>([] {
                ExportFolder::recordedBytes();
                ExportFolder::recoverRecorded();
                return true;
            });
            done = true;
        },
        [&] { return done; });
    const double took = double(clock.nsecsElapsed()) / 1e9;
    const qint64 read = PlacedList::bytesRead() - before;
    QFile back(folder + QLatin1Char('/') + film);
    const bool settled =
        back.open(QIODevice::ReadOnly) && back.readAll() == "the earlier film" &&
        QDir(folder).entryList({QStringLiteral(".exporting-*")}, QDir::Dirs | QDir::Hidden).isEmpty();
    std::printf("a %lld MiB film named %d times: settled in %.2f s, %.1f MiB read (%.2f of the film), "
                "the window held at most %.1f ms; %s\n",
                mib, times, took, double(read) / (1 << 20), double(read) / double(mib << 20), hold,
                settled ? "the earlier export whole" : "NOT SETTLED");
    return settled ? 0 : 1;
}
