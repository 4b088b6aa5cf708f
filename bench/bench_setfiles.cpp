// Set file and backup export and import of a generated set of 50,000 cards without media (rich
// texts on both sides, 100 groups holding every card, 10 tags on half of them, one answer per
// card). The counter "cards/s" is the rate of each direction. A backup is imported into a new set
// (every card added) and restored into the set it came from (every card updated).
//
// The BM_Media* cases do the same with a set of 5,000 cards, each with a picture of 10 KB in the
// media store: what the writing and syncing of many media files costs.
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/backupfileimport.h"
#include "setfiles/backupfilev2.h"
#include "setfiles/importtarget.h"
#include "setfiles/mediafolder.h"
#include "setfiles/recordreader.h"
#include "setfiles/setfileerror.h"
#include "setfiles/setfileexport.h"
#include "setfiles/setfileimport.h"
#include "setfiles/setfilev2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int Cards = 50000;
int setId = 0;
int userId = 0;
QString filePath;
QString backupPath;
constexpr int MediaCards = 5000;
int mediaSetId = 0;
QString mediaFilePath;
QString mediaBackupPath;

// A set whose every card shows a picture of its own.
void makeMediaSet()
{
    mediaSetId =
        AddLibrary(QStringLiteral("Pictures"), userId, QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    Database::transact([&] {
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                           "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,"
                           "anstext,ansrtext,detail,boxnumber,nextaskdate,qnImage) "
                           "SELECT ?, ?, i, 'PICTPICTPICT' || char(65+i/17576%26, 65+i/676%26, "
                           "65+i/26%26, 65+i%26), 'word ' || i, 'word ' || i, '', 'meaning ' || i, '', "
                           "'', 0, 46000, 'qnImagePICTPICTPICT' || char(65+i/17576%26, 65+i/676%26, "
                           "65+i/26%26, 65+i%26) || '.jpg' FROM n"),
            {MediaCards, userId, mediaSetId});
    });
    MediaStore::makeSetFolders(mediaSetId);
    const QByteArray picture(10 * 1024, 'p');
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT qnImage FROM flashcard WHERE libraryid=?"), {mediaSetId});
    while (q.next()) {
        QFile f(MediaStore::filePath(mediaSetId, MediaStore::Image, q.value(0).toString()));
        if (f.open(QIODevice::WriteOnly))
            f.write(picture);
    }
}

void makeSet()
{
    userId = AddUser(QStringLiteral("bench"));
    appState().SetUserId(userId);
    setId = AddLibrary(QStringLiteral("Big"), userId, QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    Database::transact([&] {
        Database::exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                "INSERT INTO "
                "flashcard(userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,anstext,ansrtext,"
                "detail,boxnumber,nextaskdate) "
                // Guids of 16 capital letters, as the program gives them.
                "SELECT ?, ?, i, "
                "'GUIDGUIDGUID' || char(65+i/17576%26, 65+i/676%26, 65+i/26%26, 65+i%26), "
                "'word ' || i, 'word ' || i, "
                "'{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\pard\\ltrpar\\f0\\fs28 word ' || i || "
                "'\\par}', "
                "'meaning of word ' || i, "
                "'{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\pard\\ltrpar\\f0\\fs28 meaning of word ' || "
                "i || '\\par}', "
                "'<Creator Name=bench>', i % 6, 46000 + (i % 400) / 7.0 FROM n"),
            {Cards, userId, setId});
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100) "
                           "INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) "
                           "SELECT ?, 'group ' || i, NULL, i FROM n"),
            {setId});
        Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) SELECT "
                                      "(SELECT min(id) FROM [group] WHERE libraryid=?) + id % 100, id "
                                      "FROM flashcard WHERE libraryid=?"),
                       {setId, setId});
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10) "
                           "INSERT INTO label(libraryid,labelname) SELECT ?, 'tag ' || i FROM n"),
            {setId});
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(libraryid,flashcardid,labelid) SELECT ?, id, "
                           "(SELECT min(id) FROM label WHERE libraryid=?) + id % 10 "
                           "FROM flashcard WHERE libraryid=? AND id % 2 = 0"),
            {setId, setId, setId});
        Database::exec(
            QStringLiteral(
                "INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid) "
                "SELECT id, boxnumber, nextaskdate - 1.25, id % 2, libraryid, guid "
                "FROM flashcard WHERE libraryid=?"),
            {setId});
    });
}

void BM_Export(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QDir(MediaFolder::besideFile(filePath)).removeRecursively(); // each export makes its own
        state.ResumeTiming();
        if (!SetFileExport::write(setId, filePath, true, true))
            state.SkipWithError("the export failed");
    }
    state.counters["cards/s"] = benchmark::Counter(Cards, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(QFile(filePath).size()) / 1e6;
}

// Imports the set file at path as a new set in each round; each import must store all its cards.
void importRounds(benchmark::State &state, const QString &path, const QString &mediaFolder,
                  const QString &name, int cards)
{
    int round = 0;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no file");
            break;
        }
        const SetFileV2 content = SetFileV2::parse(file.readAll());
        ImportTarget target;
        target.stop = false;
        target.newSet = true;
        target.NewSetName = name.arg(++round);
        target.NewSetDelays = content.set.delays;
        if (SetFileImport::store(content, target, MediaFolder(mediaFolder)) != cards)
            state.SkipWithError("the import lost cards");
    }
}

void BM_Import(benchmark::State &state)
{
    importRounds(state, filePath, QString(), QStringLiteral("Imported %1"), Cards);
    state.counters["cards/s"] = benchmark::Counter(Cards, benchmark::Counter::kIsIterationInvariantRate);
}

// Reading and checking a file alone, the part of an import before the database, read as the
// import reads it: from the file, through the reader's window.
template <typename Parse> void parseRate(benchmark::State &state, const QString &path, Parse parse)
{
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(RecordReader::parseFile(path, parse).cards.size());
        } catch (const SetFileError &) {
            state.SkipWithError("the file was refused");
            return;
        }
    }
    state.counters["cards/s"] = benchmark::Counter(Cards, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Parse(benchmark::State &state)
{
    parseRate(state, filePath, [](RecordReader &in) { return SetFileV2::parse(in); });
}

void BM_BackupExport(benchmark::State &state)
{
    for (auto _ : state) {
        if (!BackupFileExport::write(setId, backupPath, true, false))
            state.SkipWithError("the export failed");
    }
    state.counters["cards/s"] = benchmark::Counter(Cards, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(QFile(backupPath).size()) / 1e6;
}

BackupFileV2 readBackup()
{
    QFile file(backupPath);
    return file.open(QIODevice::ReadOnly) ? BackupFileV2::parse(file.readAll()) : BackupFileV2();
}

// Into a new set (target set 0) or the set the backup came from.
void backupImport(benchmark::State &state, int target)
{
    for (auto _ : state) {
        const BackupFileV2 content = readBackup();
        const BackupFileImport::Result r =
            BackupFileImport::store(content, {}, {userId, target}, MediaFolder(QString()));
        if (r.added + r.updated != Cards)
            state.SkipWithError("the import lost cards");
    }
    state.counters["cards/s"] = benchmark::Counter(Cards, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BackupImport(benchmark::State &state)
{
    backupImport(state, 0);
}

void BM_BackupRestore(benchmark::State &state)
{
    backupImport(state, setId);
}

void BM_BackupParse(benchmark::State &state)
{
    parseRate(state, backupPath, [](RecordReader &in) { return BackupFileV2::parse(in); });
}

void BM_MediaExport(benchmark::State &state)
{
    for (auto _ : state) {
        if (!SetFileExport::write(mediaSetId, mediaFilePath, true, true))
            state.SkipWithError("the export failed");
    }
    state.counters["files/s"] = benchmark::Counter(MediaCards, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MediaBackup(benchmark::State &state)
{
    for (auto _ : state) {
        if (!BackupFileExport::write(mediaSetId, mediaBackupPath, true, true))
            state.SkipWithError("the backup failed");
    }
    state.counters["files/s"] = benchmark::Counter(MediaCards, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MediaImport(benchmark::State &state)
{
    importRounds(state, mediaFilePath, MediaFolder::besideFile(mediaFilePath),
                 QStringLiteral("Imported pictures %1"), MediaCards);
    state.counters["files/s"] = benchmark::Counter(MediaCards, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_MediaExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MediaBackup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MediaImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupRestore)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    makeSet();
    makeMediaSet();
    QTemporaryDir out;
    filePath = out.filePath(QStringLiteral("big.qdp2"));
    backupPath = out.filePath(QStringLiteral("big.qdt2"));
    mediaFilePath = out.filePath(QStringLiteral("pictures.qdp2"));
    mediaBackupPath = out.filePath(QStringLiteral("pictures.qdt2"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
