// The folder beside an export: its files go over their own names only, once the export's file is
// whole too; nothing else in it, or behind a link to it, is ever removed.
#include "platform/exportfolder.h"
#include "platform/lockedfolder.h"
#include "platform/wholefile.h"
#include "platform/writewatch.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Every entry below a folder, hidden ones too, with the content of each file.
QStringList tree(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString what =
            info.isDir() ? QStringLiteral("/") : QStringLiteral("=") + QString::fromUtf8(contentOf(path));
        entries << QDir(root).relativeFilePath(path) + what;
    }
    entries.sort();
    return entries;
}

// An export of two files into folder, with its list at list; ready says whether it went well.
bool exportInto(const QString &folder, const QString &list, bool ready = true)
{
    ExportFolder out(folder);
    if (!out.open())
        return false;
    put(out.staging() + QStringLiteral("audio/0001a.mp3"), "new clip");
    put(out.staging() + QStringLiteral("All.MP3"), "new merge");
    WholeFile file(list);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("new list");
    return out.install(ready, file);
}
} // namespace

class TstExportFolder : public QObject
{
    Q_OBJECT

public:
    static void initMain() { SmallDisk::enter(); }

private slots:
    // Into a folder that stands there, or that a link names: the export's files replace those of
    // their names and the list is written; the user's files stay, and nothing of the work is left.
    void keepsWhatItDidNotWrite_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a folder") << false;
        QTest::newRow("a link to a folder") << true;
    }

    void keepsWhatItDidNotWrite()
    {
        QFETCH(bool, link);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        const QString real = link ? dir.filePath(QStringLiteral("elsewhere")) : folder;
        put(real + QStringLiteral("/notes.txt"), "the user's");
        put(real + QStringLiteral("/audio/0001a.mp3"), "old clip");
        put(real + QStringLiteral("/audio/mine.mp3"), "the user's clip");
        put(real + QStringLiteral("/sub/deeper.txt"), "kept");
        if (link)
            QVERIFY(QFile::link(real, folder));
        put(dir.filePath(QStringLiteral("lesson.txt")), "old list");

        QVERIFY(exportInto(folder, dir.filePath(QStringLiteral("lesson.txt"))));
        QCOMPARE(tree(real), (QStringList{"All.MP3=new merge", "audio/", "audio/0001a.mp3=new clip",
                                          "audio/mine.mp3=the user's clip", "notes.txt=the user's", "sub/",
                                          "sub/deeper.txt=kept"}));
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("lesson.txt"))), QByteArray("new list"));
        QCOMPARE(QFileInfo(folder).isSymLink(), link);

        // Once more: the same names again, nothing more.
        QVERIFY(exportInto(folder, dir.filePath(QStringLiteral("lesson.txt"))));
        QCOMPARE(tree(real).size(), 7);
    }

    // An export that goes wrong, at whatever step, leaves the list and the folder as they were,
    // and a folder it made goes again.
    void failureLeavesAllAsItWas_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("the export failed") << "not ready";
        QTest::newRow("a folder stands at a file's name") << "folder in the way";
        QTest::newRow("a file stands at a folder's name") << "file in the way";
        QTest::newRow("no folder stood there") << "new folder";
    }

    void failureLeavesAllAsItWas()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        const QString list = dir.filePath(QStringLiteral("lesson.txt"));
        if (failure != QLatin1String("new folder")) {
            put(folder + QStringLiteral("/notes.txt"), "the user's");
            // Replaced first (in name order), then put back.
            put(folder + QStringLiteral("/All.MP3"), "old merge");
            put(list, "old list");
        }
        if (failure == QLatin1String("folder in the way"))
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/audio/0001a.mp3")));
        if (failure == QLatin1String("file in the way"))
            put(folder + QStringLiteral("/audio"), "a file");
        const QStringList before = tree(dir.path());

        QVERIFY(!exportInto(folder, list,
                            failure != QLatin1String("not ready") && failure != QLatin1String("new folder")));
        QCOMPARE(tree(dir.path()), before);
    }

    // Where no folder can be: a file or a broken link at the folder's name.
    void noFolder_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a file") << false;
        QTest::newRow("a link to nothing") << true;
    }

    void noFolder()
    {
        QFETCH(bool, link);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        if (link)
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), folder));
        else
            put(folder, "a file");
        put(dir.filePath(QStringLiteral("lesson.txt")), "old list");
        const QStringList before = tree(dir.path());
        ExportFolder out(folder);
        QVERIFY(!out.open());
        QVERIFY(out.staging().isEmpty());
        QVERIFY(!exportInto(folder, dir.filePath(QStringLiteral("lesson.txt"))));
        QCOMPARE(tree(dir.path()), before);
    }

    // On a disk that fills at any point of the export's files (the list last), either every
    // file stands whole, or the list and the folder are as they were, nothing of the work is
    // left, and the failure names the file by its place in the folder, not in the private one.
    void fullDisk_data() { SmallDisk::pointRows(); }

    void fullDisk()
    {
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 1 << 20);
        QVERIFY(disk.isMounted());
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        const QString list = dir.filePath(QStringLiteral("lesson.htm"));
        put(folder + QStringLiteral("/All.MP3"), QByteArray(7000, 'o'));
        put(folder + QStringLiteral("/notes.txt"), "the user's");
        put(list, QByteArray(3000, 'o'));
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        const QByteArray clip(20000, 'c');
        const QByteArray merged(30000, 'm');
        const QByteArray page(9000, 'l');
        const qint64 needed =
            SmallDisk::pages(clip.size()) + SmallDisk::pages(merged.size()) + SmallDisk::pages(page.size());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), needed)));

        const WriteWatch watch;
        bool done = false;
        {
            ExportFolder out(folder);
            QVERIFY(out.open());
            QVERIFY(QDir().mkpath(out.staging() + QStringLiteral("audio")));
            const bool staged =
                WholeFile::writeFile(out.staging() + QStringLiteral("audio/0001a.mp3"), clip) &&
                WholeFile::writeFile(out.staging() + QStringLiteral("All.MP3"), merged);
            WholeFile file(list);
            const bool written = staged && file.open(QIODevice::WriteOnly) && file.write(page) == page.size();
            done = out.install(written, file);
        }
        QCOMPARE(done, point == SmallDisk::Enough);
        if (done) {
            QMap<QString, QByteArray> after = before;
            after.insert(QStringLiteral("lesson_Files/audio/"), QByteArray());
            after.insert(QStringLiteral("lesson_Files/audio/0001a.mp3"), clip);
            after.insert(QStringLiteral("lesson_Files/All.MP3"), merged);
            after.insert(QStringLiteral("lesson.htm"), page);
            QCOMPARE(SmallDisk::tree(dir.path()), after);
            QVERIFY(!watch.failed());
            return;
        }
        QCOMPARE(SmallDisk::tree(dir.path()), before);
        QCOMPARE(watch.error(), ENOSPC);
        QVERIFY2(QStringList(
                     {folder + QStringLiteral("/audio/0001a.mp3"), folder + QStringLiteral("/All.MP3"), list})
                     .contains(watch.path()),
                 qPrintable(watch.path()));
    }

    // A private folder that a killed export left goes at the next export into the folder: by its
    // lock, which nobody holds, or by its age where it has none. One in use, and one too young to
    // tell, stay, as does everything else in the folder.
    void leftoversGo()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        const auto leftover = [&](const QString &name, bool lock) {
            const QString path = folder + QLatin1Char('/') + name;
            put(path + QStringLiteral("/audio/0001a.mp3"), "half a clip");
            if (lock)
                put(path + QLatin1Char('/') + QLatin1String(LockedFolder::LockName), QByteArray());
            return path;
        };
        leftover(QStringLiteral(".exporting-killed"), true);
        const QString busy = leftover(QStringLiteral(".exporting-busy"), true);
        const QString old = leftover(QStringLiteral(".exporting-old"), false);
        leftover(QStringLiteral(".exporting-young"), false);
        put(folder + QStringLiteral("/.exporting-notes.txt"), "the user's file");
        put(folder + QStringLiteral("/mine/.lock"), "the user's folder");
        const timespec twoHoursAgo{::time(nullptr) - 7200, 0};
        const timespec times[2] = {twoHoursAgo, twoHoursAgo};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), times, 0), 0);
        // Another export holds this one's lock.
        const int held =
            ::open(QFile::encodeName(busy + QStringLiteral("/.lock")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

        QVERIFY(exportInto(folder, dir.filePath(QStringLiteral("lesson.txt"))));
        ::close(held);
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(left, (QStringList{".exporting-busy", ".exporting-notes.txt", ".exporting-young", "All.MP3",
                                    "audio", "mine"}));
        QCOMPARE(contentOf(busy + QStringLiteral("/audio/0001a.mp3")), QByteArray("half a clip"));
    }
};

QTEST_MAIN(TstExportFolder)
#include "tst_exportfolder.moc"
