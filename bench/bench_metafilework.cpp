// The work the metafile drawer charges each kind of record beside the processor time it takes: the
// calibration of the work meters (drawmetafile/wmfworkmeter.cpp, paintwork.cpp).
//
//   bench_metafilework [repeats [drawer]]   (default: 3 repeats, the drawer of the tests)
//
// Each metafile is drawn `repeats` times by the drawer of the tests (drawmetafile_tryouts, built in
// src/drawmetafile/, which says the work it charged), started alone. Prints for each its outcome,
// the median work charged (in millions) and processor time, both less those of an empty metafile of
// the same kind, and the nanoseconds of processor time a unit of work took. A kind charged near its
// cost takes as long a unit as the others: above them it is charged too little, and a drawing of
// it may reach the time backstop; below, too much, and it is refused early. A metafile refused for
// its work says so, with the time of the part drawn.
#include "platform/pictures/metafile.h"
#include "benchsets.h"
#include "../tests/support/metafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using namespace Metafiles;

struct Run
{
    int status = -1;
    double work = 0;    // millions
    double seconds = 0; // processor
};

// One drawing by the drawer, its input and its said work in files of the folder.
Run draw(const QString &drawer, const QTemporaryDir &dir, const char *kind, const QByteArray &bytes)
{
    const QString input = dir.filePath(QStringLiteral("input"));
    const QString said = dir.filePath(QStringLiteral("said"));
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    f.close();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray in = QFile::encodeName(input);
    const QByteArray err = QFile::encodeName(said);
    posix_spawn_file_actions_addopen(&files, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray program = QFile::encodeName(drawer);
    char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(kind), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    Run run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    QFile out(said);
    if (out.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : out.readAll().split('\n'))
            if (line.startsWith("work "))
                run.work = line.mid(5).toDouble() / 1e6;
    }
    return run;
}

Run median(const QString &drawer, const QTemporaryDir &dir, const char *kind, const QByteArray &bytes,
           int repeats)
{
    std::vector<Run> runs;
    for (int i = 0; i < repeats; ++i)
        runs.push_back(draw(drawer, dir, kind, bytes));
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

struct Case
{
    const char *name;
    const char *kind;
    QByteArray bytes;
};

QByteArray window(int size)
{
    return wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {size, size});
}

// A WMF and an EMF of size by size pixels, of the records given.
QByteArray wmfOf(int size, const QByteArray &records)
{
    return placeableWmf(size, size, 96, window(size) + records);
}

QByteArray emfOf(int size, const QByteArray &records)
{
    return emf(QRect(0, 0, size, size), records);
}

QByteArray repeated(int count, const std::function<QByteArray(int)> &one)
{
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += one(i);
    return all;
}

std::vector<Case> cases()
{
    const QByteArray wmfRed = wmfSolidBrush(0x0000FF) + wmfSelect(0);
    const QByteArray wmfNoPen = wmfRecord(0x02FA, {5, 0, 0, 0, 0}) + wmfSelect(1);
    const QByteArray emfRed = emfSolidBrush(1, 0x0000FF);
    const QByteArray thinPen = emfRecord(38, {5, 0, 1, 0, 0xFF0000}) + emfRecord(37, {5});
    const auto ellipses = [](int function, int count, int side) {
        return repeated(count, [=](int i) {
            const QRect box((i * 37) % (4000 - side), (i * 91) % (4000 - side), side, side);
            return function == 0x0418 ? wmfEllipse(box.left(), box.top(), box.right(), box.bottom())
                                      : wmfArc(function, box, box.topLeft(), box.bottomRight());
        });
    };
    const auto emfEllipses = [](int count, int side) {
        return repeated(count, [=](int i) {
            return emfBox(42, QRect((i * 37) % (4000 - side), (i * 91) % (4000 - side), side, side));
        });
    };
    const auto diagonals = [](int count, int length) {
        return repeated(count, [=](int i) {
            const QPoint from((i * 53) % (4000 - length), (i * 29) % (4000 - length));
            return emfPoints(4, {from, from + QPoint(length, length / 3), from + QPoint(length / 2, length)});
        });
    };
    QList<QList<QPoint>> small;
    for (int i = 0; i < 2000; ++i) {
        const QPoint c((i % 45) * 88 + 20, (i / 45) * 88 + 20);
        small << QList<QPoint>{c, c + QPoint(30, 5), c + QPoint(40, 30), c + QPoint(10, 40),
                               c + QPoint(-5, 20)};
    }
    return {
        {"WMF: nothing", "wmf", wmfOf(10, QByteArray())},
        {"WMF: the canvas, 4,000 by 4,000", "wmf", wmfOf(4000, QByteArray())},
        {"WMF: 4 fills of the canvas", "wmf",
         wmfOf(4000, wmfRed + wmfNoPen + wmfRectangle(0, 0, 4000, 4000).repeated(4))},
        {"WMF: 2,000 small polygons of 8 corners, one record", "wmf",
         wmfOf(4000, wmfRed + wmfNoPen + wmfSmallShapes(4000, 2000, 8, 20))},
        {"WMF: 1,000 small polygons of 16 corners, one record", "wmf",
         wmfOf(4000, wmfRed + wmfNoPen + wmfSmallShapes(4000, 1000, 16, 40))},
        {"WMF: a polygon of 1,000 corners over 4,000 rows", "wmf",
         wmfOf(4000, wmfRed + wmfNoPen + wmfZigzagPolygon(4000, 1000))},
        {"WMF: 300 ellipses of 200 pixels", "wmf", wmfOf(4000, wmfRed + ellipses(0x0418, 300, 200))},
        {"WMF: 300 pies of 200 pixels", "wmf", wmfOf(4000, wmfRed + ellipses(0x081A, 300, 200))},
        {"WMF: 300 chords of 200 pixels", "wmf", wmfOf(4000, wmfRed + ellipses(0x0830, 300, 200))},
        {"WMF: 300 arcs of 200 pixels", "wmf", wmfOf(4000, wmfRed + ellipses(0x0817, 300, 200))},
        {"WMF: 2,000 ellipses of 20 pixels", "wmf", wmfOf(4000, wmfRed + ellipses(0x0418, 2000, 20))},
        {"WMF: 100 arcs of 400 pixels, a pen 10 wide", "wmf",
         wmfOf(4000, wmfPen(10, 0, 0) + ellipses(0x0817, 100, 400))},
        {"WMF: 100 ellipses of 400 pixels, outlined 10 wide", "wmf",
         wmfOf(4000, wmfRed + wmfPen(10, 0, 1) + ellipses(0x0418, 100, 400))},
        {"WMF: 2,000 small polygons of 8 corners, a record each", "wmf",
         wmfOf(4000, wmfRed + wmfNoPen +
                         repeated(2000,
                                  [](int i) {
                                      const QPoint c((i % 45) * 88 + 20, (i / 45) * 88 + 20);
                                      return wmfPolyPolygon(
                                          {{c, c + QPoint(30, 5), c + QPoint(40, 30), c + QPoint(10, 40)}});
                                  }))},
        {"WMF: 20 lines with a pen 40 wide", "wmf",
         wmfOf(4000,
               wmfPen(40, 0, 0) +
                   repeated(
                       20,
                       [](int i) {
                           return wmfRecord(0x0214, {0, i * 200}) + wmfRecord(0x0213, {4000, 3999 - i * 200});
                       }))},
        {"WMF: a 2 by 2 bitmap over 2,000 by 2,000", "wmf", wmfOf(2000, wmfClaimingBitmap(40, 2, 2000))},
        {"EMF: nothing", "emf", emfOf(10, QByteArray())},
        {"EMF: the canvas, 4,000 by 4,000", "emf", emfOf(4000, QByteArray())},
        {"EMF: 20 fills of the canvas", "emf",
         emfOf(4000, emfRed + emfNullPen() + emfBox(43, QRect(0, 0, 4000, 4000)).repeated(20))},
        {"EMF: 20,000 rectangles of 20 by 20", "emf",
         emfOf(4000, emfRed + emfNullPen() +
                         repeated(20000,
                                  [](int i) {
                                      return emfBox(43, QRect((i * 37) % 3980, (i * 91) % 3980, 20, 20));
                                  }))},
        {"EMF: a line of 4,000 points a pixel wide", "emf",
         emfOf(4000, thinPen + emfPoints(4, zigzag(4000, 4000, 4000)))},
        {"EMF: a line of 10 points 2 wide over 1,000 rows", "emf",
         emfOf(4000, emfPen(5, 2) + emfPoints(4, zigzag(4000, 1000, 10)))},
        {"EMF: a line of 50 points 40 wide over 1,000 rows", "emf",
         emfOf(4000, emfPen(5, 40) + emfPoints(4, zigzag(4000, 1000, 50)))},
        {"EMF: a line of 400 points 10 wide over 100 rows", "emf",
         emfOf(4000, emfPen(5, 10) + emfPoints(4, zigzag(4000, 100, 400)))},
        {"EMF: 300 lines of 3 points 10 wide, 600 long", "emf",
         emfOf(4000, emfPen(5, 10) + diagonals(300, 600))},
        {"EMF: 2,000 lines of 3 points 3 wide, 60 long", "emf",
         emfOf(4000, emfPen(5, 3) + diagonals(2000, 60))},
        {"EMF: a polygon of 30 corners over 1,000 rows", "emf",
         emfOf(4000, emfRed + emfNullPen() + emfPoints(3, zigzag(4000, 1000, 30)))},
        {"EMF: a polygon of 1,000 corners over 100 rows", "emf",
         emfOf(4000, emfRed + emfNullPen() + emfPoints(3, zigzag(4000, 100, 1000)))},
        {"EMF: 2,000 small polygons, one record", "emf",
         emfOf(4000, emfRed + emfNullPen() + emfPolyPolygon(small))},
        {"EMF: 300 ellipses of 200 pixels", "emf",
         emfOf(4000, emfRed + emfNullPen() + emfEllipses(300, 200))},
        {"EMF: 300 ellipses of 200 pixels outlined 5 wide", "emf",
         emfOf(4000, emfRed + emfPen(5, 5) + emfEllipses(300, 200))},
        {"EMF: a 4 by 4 bitmap over 3,000 by 3,000", "emf", emfOf(3000, emfBitmap(3000, 3000))},
        {"EMF: 1,000 texts", "emf", emfOf(4000, emfGlyphTexts(100, 100, 1000))},
        {"EMF: a page of 200 texts, 999 by 499", "emf",
         emf(QRect(0, 0, 999, 499), emfTextPage(999, 499, 200))},
        {"EMF: a page of 1,000 texts, 999 by 499", "emf",
         emf(QRect(0, 0, 999, 499), emfTextPage(999, 499, 1000))},
        {"EMF: a page of 2,000 texts of 30 letters, 2,000 by 2,800", "emf",
         emf(QRect(0, 0, 2000, 2800), emfTextPage(2000, 2800, 2000, 30))},
        {"EMF: a page of 500 texts of 48 pixels, 2,000 by 2,800", "emf",
         emf(QRect(0, 0, 2000, 2800), emfTextPage(2000, 2800, 500, 14, 48))},
        {"EMF: a chart of 300 bars and a line, 2,000 by 1,500", "emf",
         emf(QRect(0, 0, 2000, 1500), emfChart(2000, 1500, 300))},
        {"EMF: a line of 40 points 60 wide, turned 30 degrees", "emf",
         emfOf(4000,
               emfTurned(30, QPointF(2000, 2000)) + emfPen(5, 60) + emfPoints(4, zigzag(4000, 4000, 40)))},
        {"EMF: a line of 40 points 60 wide, unturned", "emf",
         emfOf(4000, emfPen(5, 60) + emfPoints(4, zigzag(4000, 4000, 40)))},
        {"EMF: an ellipse outlined 200 wide, turned 30 degrees", "emf",
         emfOf(4000, emfTurned(30, QPointF(2000, 2000)) + emfPen(5, 200) +
                         emfBox(42, QRect(200, 800, 3600, 2400)))},
        {"EMF: the canvas, 4,096 by 4,096", "emf", emfOf(4096, QByteArray())},
        {"EMF: a photo of 1,400 by 1,050, 4.4 MB", "emf",
         emf(QRect(0, 0, 1400, 1050), emfPhoto(1400, 1050, QRect(0, 0, 1400, 1050)))},
        {"EMF: 40 clips, each filled", "emf",
         emfOf(4000, emfRed + emfNullPen() +
                         repeated(40,
                                  [](int i) {
                                      return emfBox(30, QRect(i * 10, i * 10, 2000, 2000)) +
                                             emfBox(43, QRect(0, 0, 4000, 4000));
                                  }))},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = countArgument(argc, argv, 1, 3);
    const QString drawer = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QFileInfo(MetafileReader::drawerProgram()).absolutePath() +
                                          QStringLiteral("/../src/drawmetafile/drawmetafile_tryouts");
    QTemporaryDir dir;
    std::printf("%-58s %7s %9s %10s %9s\n", "metafile", "outcome", "work (M)", "cpu (ms)", "ns/unit");
    Run empty[2];
    for (const Case &c : cases()) {
        const bool wmf = qstrcmp(c.kind, "wmf") == 0;
        const Run run = median(drawer, dir, c.kind, c.bytes, repeats);
        Run &base = empty[wmf ? 0 : 1];
        if (run.work < 0.01 && base.status < 0)
            base = run;
        const double work = run.work - base.work;
        const double ms = (run.seconds - base.seconds) * 1000;
        // A drawing refused for its work was charged the bound; its time is that of the part drawn.
        if (run.status == MetafileBounds::DrawerTooMuchWork)
            std::printf("%-58s %7s %9s %10.1f %9s\n", c.name, "refused", "bound", ms, "-");
        else
            std::printf("%-58s %7d %9.2f %10.1f %9.2f\n", c.name, run.status, work, ms,
                        work > 0 ? ms / work : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
