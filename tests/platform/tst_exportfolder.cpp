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
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What an install killed in folder leaves in its private folder staged (named name): the earlier
// All.MP3 and audio/0001a.mp3 aside, the new clips in place, and once it had marked the export
// done, the new All.MP3 too. Beside them the user's notes.txt.
QString killedInstallIn(const QString &folder, const QString &name, bool committed)
{
    const QString staged = folder + QLatin1Char('/') + name + QLatin1Char('/');
    put(folder + QStringLiteral("/notes.txt"), "the user's");
    put(staged + QLatin1String(LockedFolder::LockName), QByteArray());
    const QString asides = staged + QLatin1String(ExportFolder::AsideFolder) + QLatin1Char('/');
    put(asides + QStringLiteral("All.MP3"), "old merge");
    put(asides + QStringLiteral("audio/0001a.mp3"), "old clip");
    put(folder + QStringLiteral("/audio/0001a.mp3"), "new clip");
    put(folder + QStringLiteral("/audio/0002a.mp3"), "new clip 2");
    if (committed) {
        put(folder + QStringLiteral("/All.MP3"), "new merge");
        put(staged + QLatin1String(ExportFolder::InstalledName), QByteArray());
    }
    return staged;
}

// The folder once that is settled: every file the earlier one or the new one as the mark says.
QStringList settledInstall(bool committed)
{
    QStringList expected{"audio/", "audio/0002a.mp3=new clip 2", "notes.txt=the user's"};
    if (committed)
        expected << "All.MP3=new merge"
                 << "audio/0001a.mp3=new clip";
    else
        expected << "All.MP3=old merge"
                 << "audio/0001a.mp3=old clip";
    return expected;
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

    // A private folder that a killed export left goes at the next export into the folder, known
    // by its lock that nobody holds. One in use stays, as does anything that only looks like
    // one: a folder without the lock however old, another spelling, a file.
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
        leftover(QStringLiteral(".Exporting-Old"), true);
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
        left.sort();
        QCOMPARE(left, (QStringList{".Exporting-Old", ".exporting-busy", ".exporting-notes.txt",
                                    ".exporting-old", "All.MP3", "audio", "mine"}));
        QCOMPARE(contentOf(busy + QStringLiteral("/audio/0001a.mp3")), QByteArray("half a clip"));
    }

    // What a killed install left (earlier files aside in its private folder, new ones in place)
    // is put back by the next export when the export's own file had not stood yet, and let go
    // when it had.
    void killedInstallIsMended_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("before the export's file stood") << false;
        QTest::newRow("after the export's file stood") << true;
    }

    void killedInstallIsMended()
    {
        QFETCH(bool, committed);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        const QString list = dir.filePath(QStringLiteral("lesson.txt"));
        put(list, "list");
        killedInstallIn(folder, QStringLiteral(".exporting-Ab12Cd"), committed);

        QVERIFY(!exportInto(folder, list, false));
        QStringList expected = settledInstall(committed);
        expected.sort();
        QCOMPARE(tree(folder), expected);
        QCOMPARE(contentOf(list), QByteArray("list"));
    }

    // An export killed at whatever moment of its install, its earlier files in the private
    // folder or, with the folder of pictures on a disk of its own, in one made there: after the
    // next export, or after the next start, every earlier file is the earlier one when the install
    // had not marked the export done, the new one when it had, under its own name, and nothing of
    // the work is left.
    void killedInstall_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("otherDisk");
        QTest::newRow("settled by the next export") << false << false;
        QTest::newRow("settled at start") << true << false;
        QTest::newRow("another disk, settled by the next export") << false << true;
        QTest::newRow("another disk, settled at start") << true << true;
    }

    void killedInstall()
    {
        QFETCH(bool, atStart);
        QFETCH(bool, otherDisk);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        const QString list = dir.filePath(QStringLiteral("lesson.txt"));
        const QString record = dir.filePath(QStringLiteral("installs.lst"));
        std::optional<SmallDisk::Mount> disk;
        if (otherDisk) {
            SKIP_WITHOUT_SMALL_DISK();
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/image")));
            disk.emplace(folder + QStringLiteral("/image"), 64 << 20);
            QVERIFY(disk->isMounted());
        }
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        constexpr int Files = 1000;
        const auto name = [](int i) {
            return QStringLiteral("image/%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        };
        for (int i = 0; i < Files; ++i)
            put(folder + QLatin1Char('/') + name(i), "old " + QByteArray::number(i));
        put(list, "old list");
        // The private folders holding earlier files: the export's own, or one beside the pictures.
        const QString asidesIn = otherDisk ? folder + QStringLiteral("/image") : folder;
        const auto privateFolders = [&] {
            QStringList found;
            for (const QString &in : {folder, folder + QStringLiteral("/image")}) {
                for (const QString &f : QDir(in).entryList({QStringLiteral(".exporting-*")},
                                                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                    found << in + QLatin1Char('/') + f + QLatin1Char('/');
            }
            return found;
        };
        for (int round = 0; round < 3; ++round) {
            const pid_t child = ::fork();
            if (child == 0) {
                ExportFolder out(folder);
                bool ok = out.open() && QDir().mkpath(out.staging() + QStringLiteral("image"));
                for (int i = 0; i < Files && ok; ++i)
                    ok = WholeFile::writeFile(out.staging() + name(i), "new " + QByteArray::number(i) + " " +
                                                                           QByteArray::number(round));
                WholeFile file(list);
                ok = ok && file.open(QIODevice::WriteOnly) && file.write("new list") == 8;
                ::_exit(out.install(ok, file) ? 0 : 1);
            }
            // Killed as soon as its install has begun.
            bool installing = false;
            for (int tries = 0; tries < 2000000 && !installing; ++tries) {
                const QStringList staging =
                    QDir(asidesIn).entryList({QStringLiteral(".exporting-*")}, QDir::Dirs | QDir::Hidden);
                installing = !staging.isEmpty() &&
                             QFileInfo::exists(asidesIn + QLatin1Char('/') + staging.first() +
                                               QLatin1Char('/') + QLatin1String(ExportFolder::AsideFolder));
                if (!installing && ::waitpid(child, nullptr, WNOHANG) == child)
                    break;
            }
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);

            // Whether each private folder left says the export stood.
            const QStringList left = privateFolders();
            const auto marked = std::count_if(left.cbegin(), left.cend(), [](const QString &f) {
                return QFileInfo::exists(f + QLatin1String(ExportFolder::InstalledName));
            });
            if (installing && !left.isEmpty())
                QVERIFY2(contentOf(record).contains(
                             QFile::encodeName(QFileInfo(left.first()).canonicalFilePath())),
                         contentOf(record).constData());
            if (atStart)
                ExportFolder::recoverRecorded();
            else
                QVERIFY(!exportInto(folder, list, false));

            QCOMPARE(privateFolders(), QStringList());
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{"image"});
            QCOMPARE(QDir(folder + QStringLiteral("/image"))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                         .size(),
                     Files);
            for (int i = 0; i < Files; ++i) {
                const QByteArray content = contentOf(folder + QLatin1Char('/') + name(i));
                const QByteArray made = "new " + QByteArray::number(i) + " " + QByteArray::number(round);
                QVERIFY2(content == "old " + QByteArray::number(i) ||
                             content.startsWith("new " + QByteArray::number(i) + " "),
                         qPrintable(name(i) + QStringLiteral(": ") + QString::fromUtf8(content)));
                if (!left.isEmpty() && marked == 0)
                    QVERIFY2(content != made, qPrintable(name(i) + QStringLiteral(" not put back")));
                if (!left.isEmpty() && marked == left.size())
                    QCOMPARE(content, made);
            }
            const QByteArray listed = contentOf(list);
            QVERIFY(listed == "old list" || listed == "new list");
            // What the next export settled leaves the record at the next start.
            if (!atStart)
                ExportFolder::recoverRecorded();
            QVERIFY(!QFileInfo::exists(record));
        }
    }

    // At start, the record of installs under way is read: what each one killed left is put back,
    // or let go once the export's own file stood; an entry that is no private folder of ours (no
    // lock, another spelling, reached through a link, not a path at all) is left alone, and the
    // record goes.
    void recordedInstallsAtStart_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("before the export's file stood") << false;
        QTest::newRow("after the export's file stood") << true;
    }

    void recordedInstallsAtStart()
    {
        QFETCH(bool, committed);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/lesson_Files");
        const QString record = dir.filePath(QStringLiteral("installs.lst"));
        const QString staged = killedInstallIn(folder, QStringLiteral(".exporting-Ab12Cd"), committed);
        const auto killed = [&](const QString &name, bool lock) {
            const QString path = folder + QLatin1Char('/') + name + QLatin1Char('/');
            if (lock)
                put(path + QLatin1String(LockedFolder::LockName), QByteArray());
            put(path + QLatin1String(ExportFolder::AsideFolder) + QStringLiteral("/audio/0009a.mp3"),
                "aside in " + name.toUtf8());
            return path;
        };
        // Look-alikes, each named in the record too.
        const QString noLock = killed(QStringLiteral(".exporting-NoLock"), false);
        const QString spelling = killed(QStringLiteral(".Exporting-Caps"), true);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        killed(QStringLiteral("../elsewhere/.exporting-Real"), true);
        QVERIFY(QFile::link(elsewhere, folder + QStringLiteral("/linked")));
        const QString linked = folder + QStringLiteral("/linked/.exporting-Real/");
        const QStringList entries{staged,
                                  noLock,
                                  spelling,
                                  linked,
                                  QStringLiteral("audio/.exporting-x/"),
                                  QStringLiteral("no path at all")};
        QByteArray recorded;
        for (const QString &entry : entries)
            recorded += QFile::encodeName(QDir::cleanPath(entry)) + '\n';
        put(record, recorded);
        QStringList kept = tree(folder);
        kept = kept.filter(QRegularExpression(QStringLiteral("NoLock|Caps|linked")));
        const QStringList keptElsewhere = tree(elsewhere);

        ExportFolder::keepRecord(record);
        ExportFolder::recoverRecorded();
        ExportFolder::keepRecord(QString());

        QStringList expected = settledInstall(committed) + kept;
        expected.sort();
        QCOMPARE(tree(folder), expected);
        QCOMPARE(tree(elsewhere), keptElsewhere);
        QVERIFY(!QFileInfo::exists(record));
    }

    // With a folder inside the target on a disk of its own, the rename of an earlier file there
    // fails (EXDEV): the earlier file waits in a private folder made on that disk, never beside its
    // name, and a failed export puts it back.
    void acrossFileSystems()
    {
        SKIP_WITHOUT_SMALL_DISK();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/audio")));
        SmallDisk::Mount disk(folder + QStringLiteral("/audio"), 1 << 20);
        QVERIFY(disk.isMounted());
        put(folder + QStringLiteral("/audio/0001a.mp3"), "old clip");
        put(folder + QStringLiteral("/audio/mine.mp3"), "the user's clip");
        QCOMPARE(::chmod(QFile::encodeName(folder + QStringLiteral("/audio/0001a.mp3")).constData(), 0600),
                 0);
        put(dir.filePath(QStringLiteral("lesson.txt")), "old list");

        // A failure after the file on the other disk moved: a folder stands at a later name.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/video/0001a.mp4")));
        const QStringList before = tree(dir.path());
        {
            ExportFolder out(folder);
            QVERIFY(out.open());
            put(out.staging() + QStringLiteral("audio/0001a.mp3"), "new clip");
            put(out.staging() + QStringLiteral("video/0001a.mp4"), "new film");
            WholeFile file(dir.filePath(QStringLiteral("lesson.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(!out.install(true, file));
        }
        QCOMPARE(tree(dir.path()), before);
        QVERIFY(QDir().rmdir(folder + QStringLiteral("/video/0001a.mp4")));

        QVERIFY(exportInto(folder, dir.filePath(QStringLiteral("lesson.txt"))));
        QCOMPARE(tree(folder), (QStringList{"All.MP3=new merge", "audio/", "audio/0001a.mp3=new clip",
                                            "audio/mine.mp3=the user's clip", "video/"}));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/audio/0001a.mp3")).constData(), &info),
                 0);
        QCOMPARE(info.st_mode & 07777, 0600u);
    }

    // A file the export replaces keeps the permissions its owner gave it.
    void replacedFilesKeepTheirMode()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        put(folder + QStringLiteral("/audio/0001a.mp3"), "old clip");
        QCOMPARE(::chmod(QFile::encodeName(folder + QStringLiteral("/audio/0001a.mp3")).constData(), 0600),
                 0);
        QVERIFY(exportInto(folder, dir.filePath(QStringLiteral("lesson.txt"))));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/audio/0001a.mp3")).constData(), &info),
                 0);
        QCOMPARE(info.st_mode & 07777, 0600u);
        QCOMPARE(contentOf(folder + QStringLiteral("/audio/0001a.mp3")), QByteArray("new clip"));
    }
};

QTEST_MAIN(TstExportFolder)
#include "tst_exportfolder.moc"
