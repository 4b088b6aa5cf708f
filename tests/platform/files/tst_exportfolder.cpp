// The folder beside an export: its files go over their own names only, once the export's file is
// whole too; nothing else in it, or behind a link to it, is ever removed.
#include "platform/files/exportfolder.h"
#include "platform/files/lockedfolder.h"
#include "platform/files/placedlist.h"
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"
#include "support/smalldisk.h"
#include "support_exportfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <optional>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // An export that fails after it moved an earlier file aside, where that file cannot go back
    // at once: the earlier file waits in the private folder, which stays for the next start (or
    // export into the folder) to put it back.
    void earlierFileThatCannotGoBackWaits()
    {
        QTemporaryDir dir;
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const QString folder = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/lesson_Files");
        const QString list = dir.filePath(QStringLiteral("lesson.txt"));
        put(folder + QStringLiteral("/notes.txt"), "the user's");
        put(folder + QStringLiteral("/All.MP3"), "old merge");               // moved aside first
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/audio/0001a.mp3"))); // then the export fails
        put(list, "old list");
        const QStringList before = tree(dir.path());

        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(failSwaps() ? (exportInto(folder, list) ? 0 : 1) : 2);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            QSKIP("the system lets this process set no system-call filter");
        QCOMPARE(WEXITSTATUS(status), 1);
        QCOMPARE(privateFoldersIn(folder).size(), 1);

        ExportFolder::recoverRecorded();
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
        const qint64 needed = SmallDisk::pages(clip.size()) + SmallDisk::pages(merged.size()) +
                              SmallDisk::pages(page.size()) + SmallDisk::InstallListBytes;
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
        // The list of what the install moves is no file the user knows: the folder is named.
        QVERIFY2(QStringList({folder + QStringLiteral("/audio/0001a.mp3"),
                              folder + QStringLiteral("/All.MP3"), list, folder})
                     .contains(watch.path()),
                 qPrintable(watch.path()));
    }

    // A private folder that a killed export left goes at the next export into the folder, known
    // by the record that names it and its lock that nobody holds. One in use stays, as does
    // anything that only looks like one: a folder without the lock however old, another spelling,
    // a file, and one of the exact form with a free lock that the record does not name (a copy of
    // a disk, a folder of the user's) with everything in it.
    void leftoversGo()
    {
        QTemporaryDir dir;
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const QString folder = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/lesson_Files");
        const auto leftover = [&](const QString &name, bool lock) {
            const QString path = folder + QLatin1Char('/') + name;
            put(path + QStringLiteral("/audio/0001a.mp3"), "half a clip");
            if (lock)
                put(path + QLatin1Char('/') + QLatin1String(LockedFolder::LockName), QByteArray());
            return path;
        };
        put(record, QFile::encodeName(leftover(QStringLiteral(".exporting-killed"), true)) + '\n');
        const QString mine = leftover(QStringLiteral(".exporting-Mine12"), true);
        put(mine + QStringLiteral("/mine.txt"), "the user's");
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
        QCOMPARE(left, (QStringList{".Exporting-Old", ".exporting-Mine12", ".exporting-busy",
                                    ".exporting-notes.txt", ".exporting-old", "All.MP3", "audio", "mine"}));
        QCOMPARE(contentOf(busy + QStringLiteral("/audio/0001a.mp3")), QByteArray("half a clip"));
        QCOMPARE(tree(mine),
                 (QStringList{".lock=", "audio/", "audio/0001a.mp3=half a clip", "mine.txt=the user's"}));
    }

    // Only a private folder the record names is settled after a kill, so an export whose folder
    // the record cannot take (its folder gone, its disk full) does not begin: nothing is made,
    // into a folder that stands or one it would make, and the failure names the record.
    void unrecordedExportDoesNotBegin_data()
    {
        QTest::addColumn<bool>("folderStands");
        QTest::newRow("into a folder that stands") << true;
        QTest::newRow("into a folder it would make") << false;
    }

    void unrecordedExportDoesNotBegin()
    {
        QFETCH(bool, folderStands);
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("gone/installs.lst"));
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        if (folderStands)
            put(folder + QStringLiteral("/notes.txt"), "the user's");
        put(dir.filePath(QStringLiteral("lesson.txt")), "old list");
        const QStringList before = tree(dir.path());

        const WriteWatch watch;
        QVERIFY(!exportInto(folder, dir.filePath(QStringLiteral("lesson.txt"))));
        QCOMPARE(tree(dir.path()), before);
        QCOMPARE(watch.path(), record);
    }

    // An export killed over an earlier one, at whatever point, is settled by the next export
    // into the folder or by the next start, by what its install recorded: before the export's
    // own file stood, the earlier export whole again (the files and the folder it added gone);
    // once it was marked as standing, the new one whole. Nothing of the work is left, the user's
    // file stays, and so does the list as it stood. A list whose bytes did not change (only the
    // files in the folder did) stands from the start, and proves nothing: killed midway through
    // the moves, every earlier file is back.
    void killedExportIsSettled_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<QStringList>("notMoved");
        for (const bool atStart : {true, false}) {
            const char *by = atStart ? "settled at start" : "settled by the next export";
            QTest::addRow("killed before its install, %s", by)
                << int(KilledAt::Staged) << false << atStart << QByteArray("new list") << QStringList();
            QTest::addRow("killed before its own file stood, %s", by)
                << int(KilledAt::Moved) << false << atStart << QByteArray("new list") << QStringList();
            QTest::addRow("killed once marked as standing, %s", by)
                << int(KilledAt::Moved) << true << atStart << QByteArray("new list") << QStringList();
            QTest::addRow("the same list, killed before its own file stood, %s", by)
                << int(KilledAt::Moved) << false << atStart << QByteArray("old list") << QStringList();
            QTest::addRow("the same list, killed midway through the moves, %s", by)
                << int(KilledAt::Moved) << false << atStart << QByteArray("old list")
                << QStringList{"image/0001.jpg", "audio/0002a.mp3", "audio/0001a.mp3"};
            QTest::addRow("the same list, killed once marked as standing, %s", by)
                << int(KilledAt::Moved) << true << atStart << QByteArray("old list") << QStringList();
        }
    }

    void killedExportIsSettled()
    {
        QFETCH(int, at);
        QFETCH(bool, marked);
        QFETCH(bool, atStart);
        QFETCH(QByteArray, listed);
        QFETCH(QStringList, notMoved);
        const EarlierExport earlier;
        const QString &folder = earlier.folder;
        const QString &list = earlier.list;
        QVERIFY(killExport(folder, list, nextExport(), KilledAt(at), listed));
        undoMoves(folder, notMoved);
        const QStringList left = privateFoldersIn(folder);
        QCOMPARE(left.size(), 1);
        if (marked)
            put(left.first() + QLatin1Char('/') + QLatin1String(ExportFolder::InstalledName), QByteArray());
        if (atStart)
            ExportFolder::recoverRecorded();
        else
            QVERIFY(!exportInto(folder, list, false));

        QCOMPARE(tree(folder), treeOf(marked ? nextExport() : earlierExport()));
        QCOMPARE(contentOf(list), QByteArray("old list"));
        if (!atStart)
            ExportFolder::recoverRecorded();
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // The first export into a folder that was not there, killed before it was done: the folders
    // it made for its target go at the next start too, unless the user put something in them.
    void killedFirstExportLeavesNoFolder_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("usersFile");
        QTest::newRow("killed before its install") << int(KilledAt::Staged) << false;
        QTest::newRow("killed before its own file stood") << int(KilledAt::Moved) << false;
        QTest::newRow("the user's file put in it since") << int(KilledAt::Moved) << true;
    }

    void killedFirstExportLeavesNoFolder()
    {
        QFETCH(int, at);
        QFETCH(bool, usersFile);
        QTemporaryDir dir;
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const QString folder = dir.filePath(QStringLiteral("out/lesson_Files"));
        const QString list = dir.filePath(QStringLiteral("lesson.txt"));
        QVERIFY(killExport(folder, list, nextExport(), KilledAt(at)));
        if (usersFile)
            put(dir.filePath(QStringLiteral("out/mine.txt")), "the user's");

        ExportFolder::recoverRecorded();
        const QStringList left =
            usersFile ? QStringList{"data/", "out/", "out/mine.txt=the user's"} : QStringList{"data/"};
        // (The list's hidden file, of a write killed where it had no unnamed file, goes at the
        // next write into its folder.)
        QStringList found = tree(dir.path());
        found.removeIf([](const QString &e) { return e.startsWith(QLatin1String(WholeFile::HiddenPrefix)); });
        QCOMPARE(found, left);
    }

    // What the user did in the folder after the kill stays: a file the export put there that
    // the user changed or replaced since is no longer the export's, and its earlier copy is kept
    // beside it, never let go. A name the user emptied gets its earlier file back.
    void userChangesAfterKillStay_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("atStart");
        QTest::newRow("a new version edited") << "edit All.MP3" << true;
        QTest::newRow("a new version edited, next export") << "edit All.MP3" << false;
        QTest::newRow("a new version replaced") << "replace audio/0001a.mp3" << true;
        QTest::newRow("an added file edited") << "edit audio/0002a.mp3" << true;
        QTest::newRow("an added folder given a file") << "add image/mine.jpg" << true;
        QTest::newRow("a new version removed") << "remove audio/0001a.mp3" << true;
        QTest::newRow("a new version rewritten, its time kept") << "rewrite All.MP3" << true;
        QTest::newRow("a new version rewritten, its time kept, next export") << "rewrite All.MP3" << false;
        QTest::newRow("an added file rewritten, its time kept") << "rewrite audio/0002a.mp3" << true;
    }

    void userChangesAfterKillStay()
    {
        QFETCH(QString, change);
        QFETCH(bool, atStart);
        const EarlierExport earlier;
        const QString &folder = earlier.folder;
        const QString &list = earlier.list;
        QVERIFY(killExport(folder, list, nextExport(), KilledAt::Moved));

        const QString how = change.section(QLatin1Char(' '), 0, 0);
        const QString name = change.section(QLatin1Char(' '), 1);
        const QString path = folder + QLatin1Char('/') + name;
        QMap<QString, QByteArray> expected = earlierExport();
        if (how == QLatin1String("edit")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(" and the user's");
            expected[name] = nextExport().value(name) + " and the user's";
        } else if (how == QLatin1String("replace")) {
            put(earlier.dir.filePath(QStringLiteral("mine.mp3")), "the user's clip");
            QVERIFY(::rename(QFile::encodeName(earlier.dir.filePath(QStringLiteral("mine.mp3"))).constData(),
                             QFile::encodeName(path).constData()) == 0);
            expected[name] = "the user's clip";
        } else if (how == QLatin1String("add")) {
            put(path, "the user's picture");
            expected[name] = "the user's picture";
        } else if (how == QLatin1String("rewrite")) {
            QByteArray mine = nextExport().value(name);
            mine.replace(0, 3, "MYN");
            rewriteKeepingTime(path, mine);
            expected[name] = mine;
        } else {
            QVERIFY(QFile::remove(path));
        }
        if (how != QLatin1String("remove") && earlierExport().contains(name)) {
            const QFileInfo kept(name);
            expected[(kept.path() == QLatin1String(".") ? QString() : kept.path() + QLatin1Char('/')) +
                     kept.completeBaseName() + QStringLiteral(" (earlier).") + kept.suffix()] =
                earlierExport().value(name);
        }
        if (atStart)
            ExportFolder::recoverRecorded();
        else
            QVERIFY(!exportInto(folder, list, false));
        QCOMPARE(tree(folder), treeOf(expected));
        QCOMPARE(contentOf(list), QByteArray("old list"));
    }

    // An export killed at whatever moment of its install, its earlier files in the private
    // folder or, with the folder of pictures on a disk of its own, in one made there: after the
    // next export, or after the next start, the folder holds the earlier export whole when the
    // export's own file had not stood, the new one whole when it had (the files it added too),
    // and nothing of the work is left.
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
        // Each export has new versions of the earlier files and files of names they lack.
        constexpr int Files = 1000;
        constexpr int Added = 100;
        const auto name = [](int i) {
            return QStringLiteral("image/%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        };
        for (int i = 0; i < Files; ++i)
            put(folder + QLatin1Char('/') + name(i), "old " + QByteArray::number(i));
        put(list, "old list");
        const auto privateFolders = [&] {
            return privateFoldersIn(folder) + privateFoldersIn(folder + QStringLiteral("/image"));
        };
        for (int round = 0; round < 3; ++round) {
            const QMap<QString, QByteArray> earlier = SmallDisk::tree(folder);
            const QByteArray earlierList = contentOf(list);
            const QByteArray newList = "new list " + QByteArray::number(round);
            QMap<QString, QByteArray> made{{"image/", QByteArray()}};
            for (int i = 0; i < Files + Added * (round + 1); ++i)
                made.insert(name(i), "new " + QByteArray::number(i) + " " + QByteArray::number(round));
            const pid_t child = ::fork();
            if (child == 0) {
                ExportFolder out(folder);
                bool ok = out.open() && QDir().mkpath(out.staging() + QStringLiteral("image"));
                for (auto it = made.cbegin(); it != made.cend() && ok; ++it) {
                    if (!it.key().endsWith(QLatin1Char('/')))
                        ok = WholeFile::writeFile(out.staging() + it.key(), it.value());
                }
                WholeFile file(list);
                ok = ok && file.open(QIODevice::WriteOnly) && file.write(newList) == newList.size();
                ::_exit(out.install(ok, file) ? 0 : 1);
            }
            // Killed at a moment of its install (its folder for earlier files is there).
            const QString asidesIn = otherDisk ? folder + QStringLiteral("/image") : folder;
            bool installing = false;
            for (int tries = 0; tries < 200000 && !installing; ++tries) {
                if (tries > 0)
                    ::usleep(100);
                const QStringList staging = privateFoldersIn(asidesIn);
                installing =
                    !staging.isEmpty() && QFileInfo::exists(staging.first() + QLatin1Char('/') +
                                                            QLatin1String(ExportFolder::AsideFolder));
                if (!installing && ::waitpid(child, nullptr, WNOHANG) == child)
                    break;
            }
            ::usleep(QRandomGenerator::global()->bounded(30000));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);

            // Every private folder left is in the record.
            for (const QString &left : privateFolders())
                QVERIFY2(contentOf(record).contains(QFile::encodeName(QFileInfo(left).canonicalFilePath())),
                         contentOf(record).constData());
            if (atStart)
                ExportFolder::recoverRecorded();
            else
                QVERIFY(!exportInto(folder, list, false));

            QCOMPARE(privateFolders(), QStringList());
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{"image"});
            const QByteArray listed = contentOf(list);
            QVERIFY(listed == earlierList || listed == newList);
            const QMap<QString, QByteArray> after = SmallDisk::tree(folder);
            if (listed == newList)
                QVERIFY2(after == made, "the new export is not whole");
            else
                QVERIFY2(after == earlier, "the earlier export is not whole");
            // What the next export settled leaves the record at the next start.
            if (!atStart)
                ExportFolder::recoverRecorded();
            QVERIFY(!QFileInfo::exists(record));
        }
    }

    // At start, the record of installs under way is read: what each killed one left is settled,
    // and nothing else is touched. An entry that is no private folder of ours left by a kill (no
    // lock, another spelling, reached through a link, not a path at all, one in use) is left
    // alone, and so is a killed one the record does not name (the next export into its folder
    // settles it). The record then names only the one in use.
    void recordedInstallsAtStart_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("before the export's file stood") << false;
        QTest::newRow("once marked as standing") << true;
    }

    void recordedInstallsAtStart()
    {
        QFETCH(bool, marked);
        const EarlierExport earlier;
        const QTemporaryDir &dir = earlier.dir;
        const QString &folder = earlier.folder;
        const QString &record = earlier.record;
        QVERIFY(killExport(folder, earlier.list, nextExport(), KilledAt::Moved));
        QCOMPARE(privateFoldersIn(folder).size(), 1);
        if (marked)
            put(privateFoldersIn(folder).first() + QLatin1Char('/') +
                    QLatin1String(ExportFolder::InstalledName),
                QByteArray());

        const auto killed = [&](const QString &name, bool lock) {
            const QString path = folder + QLatin1Char('/') + name + QLatin1Char('/');
            if (lock)
                put(path + QLatin1String(LockedFolder::LockName), QByteArray());
            put(path + QLatin1String(ExportFolder::AsideFolder) + QStringLiteral("/audio/0009a.mp3"),
                "aside in " + name.toUtf8());
            return QDir::cleanPath(path);
        };
        const QString busy = killed(QStringLiteral(".exporting-Busy12"), true);
        const int held =
            ::open(QFile::encodeName(busy + QStringLiteral("/.lock")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        killed(QStringLiteral(".exporting-Unrec1"), true);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        killed(QStringLiteral("../elsewhere/.exporting-Real12"), true);
        QVERIFY(QFile::link(elsewhere, folder + QStringLiteral("/linked")));
        const QStringList lookAlikes{killed(QStringLiteral(".exporting-NoLck1"), false),
                                     killed(QStringLiteral(".Exporting-Caps12"), true),
                                     folder + QStringLiteral("/linked/.exporting-Real12"),
                                     QStringLiteral("audio/.exporting-x"),
                                     QStringLiteral("no path at all"),
                                     busy};
        QByteArray recorded = contentOf(record);
        for (const QString &entry : lookAlikes)
            recorded += QFile::encodeName(entry) + '\n';
        put(record, recorded);
        QStringList kept = tree(folder);
        kept = kept.filter(QRegularExpression(QStringLiteral("NoLck1|Caps12|linked|Unrec1|Busy12")));
        const QStringList keptElsewhere = tree(elsewhere);

        ExportFolder::recoverRecorded();

        QStringList expected = treeOf(marked ? nextExport() : earlierExport()) + kept;
        expected.sort();
        QCOMPARE(tree(folder), expected);
        QCOMPARE(tree(elsewhere), keptElsewhere);
        QCOMPARE(contentOf(record), QFile::encodeName(busy) + '\n');
    }

    // A start killed while it settles a killed export leaves what the next start settles: the
    // lock file goes last, so a private folder without one is empty, and the record names it
    // until it is gone. Each start is killed at a moment of its own; the last one runs to its end.
    void startKilledWhileSettling()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        const QString list = dir.filePath(QStringLiteral("lesson.txt"));
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        // Folders recorded as a kill can leave them before they are filled: only made, and made
        // with their lock file.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/.exporting-Made12")));
        put(folder + QStringLiteral("/.exporting-Lock12/.lock"), QByteArray());
        put(record, QFile::encodeName(
                        QFileInfo(folder).canonicalFilePath() + QStringLiteral("/.exporting-Made12\n") +
                        QFileInfo(folder).canonicalFilePath() + QStringLiteral("/.exporting-Lock12\n")));
        ExportFolder::recoverRecorded();
        QCOMPARE(privateFoldersIn(folder), QStringList());
        QVERIFY(!QFileInfo::exists(record));

        QMap<QString, QByteArray> earlier;
        QMap<QString, QByteArray> next;
        for (int i = 0; i < 1500; ++i) {
            const QString name = QStringLiteral("audio/%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
            if (i < 1000)
                earlier.insert(name, "old " + QByteArray::number(i));
            next.insert(name, "new " + QByteArray::number(i));
        }
        putFiles(folder, earlier);
        put(folder + QStringLiteral("/notes.txt"), "the user's");
        put(list, "old list");
        QVERIFY(killExport(folder, list, next, KilledAt::Moved));
        int rounds = 0;
        for (; rounds < 40 && !privateFoldersIn(folder).isEmpty(); ++rounds) {
            const pid_t child = ::fork();
            if (child == 0) {
                ExportFolder::recoverRecorded();
                ::_exit(0);
            }
            ::usleep(QRandomGenerator::global()->bounded(1000 + rounds * 1000));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            // Each file is the earlier one, or the new one still waiting to give way to it.
            for (auto it = next.cbegin(); it != next.cend(); ++it) {
                const QByteArray content = contentOf(folder + QLatin1Char('/') + it.key());
                QVERIFY2(content == it.value() || content == earlier.value(it.key(), "(missing)"),
                         qPrintable(it.key() + QStringLiteral(": ") + QString::fromUtf8(content)));
            }
            // A folder left is settled by the next start: the record names it.
            for (const QString &left : privateFoldersIn(folder))
                QVERIFY(contentOf(record).contains(QFile::encodeName(QFileInfo(left).canonicalFilePath())));
        }
        ExportFolder::recoverRecorded();
        QCOMPARE(privateFoldersIn(folder), QStringList());
        QMap<QString, QByteArray> expected = earlier;
        expected.insert(QStringLiteral("audio/"), QByteArray());
        expected.insert(QStringLiteral("notes.txt"), "the user's");
        QVERIFY2(SmallDisk::tree(folder) == expected, "the earlier export is not whole");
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

    // The disk of the folder attached again under another device number before the next start or
    // export (a reboot after a power cut, a disk plugged back): the export's files are still known
    // as its own, and the folder is settled whole as on the same mount.
    void remountedDiskIsSettled_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("atStart");
        QTest::newRow("before the export's file stood, at start") << false << true;
        QTest::newRow("before the export's file stood, next export") << false << false;
        QTest::newRow("once marked as standing, at start") << true << true;
    }

    void remountedDiskIsSettled()
    {
        QFETCH(bool, marked);
        QFETCH(bool, atStart);
        const EarlierExport earlier;
        QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
        shiftDevices(earlier.folder);
        if (marked)
            put(privateFoldersIn(earlier.folder).first() + QLatin1Char('/') +
                    QLatin1String(ExportFolder::InstalledName),
                QByteArray());
        if (atStart)
            ExportFolder::recoverRecorded();
        else
            QVERIFY(!exportInto(earlier.folder, earlier.list, false));

        QCOMPARE(tree(earlier.folder), treeOf(marked ? nextExport() : earlierExport()));
        QCOMPARE(contentOf(earlier.list), QByteArray("old list"));
        ExportFolder::recoverRecorded();
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // A list an earlier version wrote knows no file by what it holds, so it proves none the
    // export's: nothing is removed, each earlier file is kept beside the one at its name under a
    // name that says so, and the folder is told once.
    void earlierListKeepsBoth_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("at start") << true;
        QTest::newRow("next export") << false;
    }

    void earlierListKeepsBoth()
    {
        QFETCH(bool, atStart);
        // Only what this one keeps: the folders the tests before kept files in are told first.
        ExportFolder::setKeptNotice([](const QStringList &) {});
        ExportFolder::recoverRecorded();
        const EarlierExport earlier;
        QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
        earlierForm(earlier.folder);
        QStringList told;
        ExportFolder::setKeptNotice([&](const QStringList &folders) { told += folders; });
        const auto noNotice = qScopeGuard([] { ExportFolder::setKeptNotice({}); });
        if (atStart)
            ExportFolder::recoverRecorded();
        else
            QVERIFY(!exportInto(earlier.folder, earlier.list, false));

        QMap<QString, QByteArray> expected = nextExport();
        expected.insert(QStringLiteral("All (earlier).MP3"), "old merge");
        expected.insert(QStringLiteral("audio/0001a (earlier).mp3"), "old clip");
        QCOMPARE(tree(earlier.folder), treeOf(expected));
        QCOMPARE(contentOf(earlier.list), QByteArray("old list"));
        told.sort();
        QCOMPARE(told, (QStringList{earlier.folder, earlier.folder + QStringLiteral("/audio")}));
        ExportFolder::recoverRecorded();
        QCOMPARE(told.size(), 2);
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // An export that settles a killed one deeper in its folder, through a link, where an earlier
    // file is kept beside the user's, says so once it has let its folder go: another copy
    // exporting there is not kept waiting while the user reads it.
    void keptToldOnceFolderLetGo()
    {
        ExportFolder::setKeptNotice([](const QStringList &) {});
        ExportFolder::recoverRecorded();
        const EarlierExport earlier;
        const QString elsewhere =
            QFileInfo(earlier.dir.path()).canonicalFilePath() + QStringLiteral("/elsewhere");
        put(elsewhere + QStringLiteral("/0001a.mp3"), "the user's clip");
        QVERIFY(QDir().mkpath(earlier.folder + QStringLiteral("/sub")));
        QVERIFY(QFile::link(elsewhere, earlier.folder + QStringLiteral("/sub/deep")));
        // What a killed export left there, its earlier file aside, with a list that proves none
        // of the files there its own.
        const QString killed = elsewhere + QStringLiteral("/.exporting-Kill12");
        put(killed + QLatin1Char('/') + QLatin1String(LockedFolder::LockName), QByteArray());
        put(killed + QLatin1Char('/') + QLatin1String(ExportFolder::AsideFolder) +
                QStringLiteral("/0001a.mp3"),
            "old clip");
        put(killed + QLatin1Char('/') + QLatin1String(ExportFolder::PlacedName),
            "quendal-placed 3\nmain " + QFile::encodeName(elsewhere) + "/.exporting-Gone12\nfile 1 2 8 3 4 " +
                QByteArray(64, '0') + " 0001a.mp3\n");
        put(earlier.record, QFile::encodeName(killed) + '\n');
        QStringList told;
        QStringList lockedWhileTold;
        ExportFolder::setKeptNotice([&](const QStringList &folders) {
            told += folders;
            if (QFileInfo::exists(earlier.folder + QLatin1Char('/') + QLatin1String(InstallLock::Name)))
                lockedWhileTold << earlier.folder;
        });
        const auto noNotice = qScopeGuard([] { ExportFolder::setKeptNotice({}); });

        QVERIFY(exportInto(earlier.folder, earlier.list, true, {{"sub/deep/0002a.mp3", "new clip 2"}}));
        QCOMPARE(told, QStringList{earlier.folder + QStringLiteral("/sub/deep")});
        QCOMPARE(lockedWhileTold, QStringList());
        QCOMPARE(tree(elsewhere), (QStringList{"0001a (earlier).mp3=old clip", "0001a.mp3=the user's clip",
                                               "0002a.mp3=new clip 2"}));
    }

    // A start while the folder of a killed export is not there (its disk not attached, a stick
    // not plugged in) keeps the record's line, and a later start that finds the folder settles it.
    void absentFolderWaits_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("an earlier export's folder") << false;
        QTest::newRow("a first export's new folder") << true;
    }

    void absentFolderWaits()
    {
        QFETCH(bool, first);
        const EarlierExport earlier;
        const QString folder =
            first ? earlier.dir.filePath(QStringLiteral("out/lesson_Files")) : earlier.folder;
        const QString away = first ? earlier.dir.filePath(QStringLiteral("out")) : earlier.folder;
        QVERIFY(killExport(folder, earlier.list, nextExport(), KilledAt::Moved));
        // Each line of what lies in the folder that goes away stays.
        QList<QByteArray> recorded = contentOf(earlier.record).split('\n');
        recorded.removeIf([&](const QByteArray &line) { return !line.contains(QFile::encodeName(away)); });
        QCOMPARE(recorded.size(), first ? 3 : 1);
        QVERIFY(QDir().rename(away, away + QStringLiteral(".unplugged")));
        ExportFolder::recoverRecorded();
        for (const QByteArray &line : std::as_const(recorded))
            QVERIFY2(contentOf(earlier.record).contains(line + '\n'), line.constData());

        QVERIFY(QDir().rename(away + QStringLiteral(".unplugged"), away));
        ExportFolder::recoverRecorded();
        QCOMPARE(tree(earlier.folder), treeOf(earlierExport()));
        QVERIFY(!QFileInfo::exists(earlier.dir.filePath(QStringLiteral("out"))));
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // A folder beside the export's private folder is acted on only where the list names the very
    // folder the install made: one of the user's that a list names by its path, or with another
    // folder's identity, stays with all it holds, even in the form of a private folder.
    void besideActsOnlyOnItsOwn()
    {
        const EarlierExport earlier;
        QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
        const QString elsewhere =
            QFileInfo(earlier.dir.path()).canonicalFilePath() + QStringLiteral("/elsewhere");
        const QString mine = elsewhere + QStringLiteral("/.exporting-Mine12");
        put(mine + QStringLiteral("/.lock"), QByteArray());
        put(mine + QStringLiteral("/mine.txt"), "the user's");
        const QStringList kept = tree(elsewhere);
        struct stat other = {};
        QCOMPARE(::stat(QFile::encodeName(elsewhere).constData(), &other), 0);
        editList(earlier.folder, [&](const QList<QByteArray> &fields) {
            if (fields.first() != "quendal-placed")
                return fields.join(' ');
            const QByteArray besides = fields.last() == "1"
                                           ? QByteArray()
                                           : QByteArray::number(quint64(other.st_dev)) + ' ' +
                                                 QByteArray::number(quint64(other.st_ino)) + " 0 0 0 ";
            return fields.join(' ') + "\nbeside " + besides + QFile::encodeName(mine);
        });

        ExportFolder::recoverRecorded();
        QCOMPARE(tree(elsewhere), kept);
        QCOMPARE(tree(earlier.folder), treeOf(earlierExport()));
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // What the export put there is known by what it holds, whatever numbers the file system gives
    // its files: a disk that numbers them anew at each mount, attached again under the same
    // device number, or a placed file replaced by a copy of itself that kept its time, on the same
    // mount or after a remount. Either way the folder is settled whole, and nothing of the earlier
    // export is lost.
    void judgedByWhatFilesHold_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("atStart");
        QTest::newRow("numbered anew on the same device, at start") << "renumber" << true;
        QTest::newRow("numbered anew on the same device, next export") << "renumber" << false;
        QTest::newRow("a copy of a placed file, at start") << "copy" << true;
        QTest::newRow("a copy of a placed file, next export") << "copy" << false;
        QTest::newRow("a copy of a placed file, after a remount") << "copy remount" << true;
    }

    void judgedByWhatFilesHold()
    {
        QFETCH(QString, change);
        QFETCH(bool, atStart);
        const EarlierExport earlier;
        QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
        if (change == QLatin1String("renumber")) {
            renumberFiles(earlier.folder);
        } else {
            copyKeepingTime(earlier.folder + QStringLiteral("/audio/0001a.mp3"));
            if (change.endsWith(QLatin1String("remount")))
                shiftDevices(earlier.folder);
        }
        if (atStart)
            ExportFolder::recoverRecorded();
        else
            QVERIFY(!exportInto(earlier.folder, earlier.list, false));

        QCOMPARE(tree(earlier.folder), treeOf(earlierExport()));
        QCOMPARE(contentOf(earlier.list), QByteArray("old list"));
        ExportFolder::recoverRecorded();
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // On a file system that refuses renames with a flag (FUSE, NFS and SMB answer EINVAL) the
    // export keeps its promise by a road of its own: a first export makes its folder, an export
    // adds a folder, a killed one is settled, and an earlier file that cannot be judged is kept
    // beside; nothing of the work is left.
    void renameFlagsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a first export into a folder not there") << "first";
        QTest::newRow("an export that adds a folder") << "adds";
        QTest::newRow("a failed export") << "fails";
        QTest::newRow("a killed export, settled at start") << "killed";
        QTest::newRow("a killed export, settled by the next export") << "killed next";
        QTest::newRow("a killed export of an earlier list, at start") << "earlier";
        // A start killed after it took the file at a name out of the way, before the earlier
        // file took the name: the file taken out is the export's, or one the user put there
        // a moment before.
        QTest::newRow("a start killed while the export's file was out of the way") << "taken";
        QTest::newRow("a start killed while the user's file was out of the way") << "taken user's";
    }

    void renameFlagsRefused()
    {
        QFETCH(QString, what);
        const EarlierExport earlier;
        if (what == QLatin1String("first")) {
            const QString folder = earlier.dir.filePath(QStringLiteral("out/lesson_Files"));
            QVERIFY(withoutRenameFlags([&] { return exportInto(folder, earlier.list, true, nextExport()); }));
            QCOMPARE(tree(folder),
                     treeOf(nextExport()).filter(QRegularExpression(QStringLiteral("^(?!notes)"))));
            QCOMPARE(leftoversIn(earlier.dir.path()), QStringList());
            return;
        }
        if (what == QLatin1String("adds") || what == QLatin1String("fails")) {
            const bool ready = what == QLatin1String("adds");
            QVERIFY(withoutRenameFlags(
                [&] { return exportInto(earlier.folder, earlier.list, ready, nextExport()) == ready; }));
            QCOMPARE(tree(earlier.folder), treeOf(ready ? nextExport() : earlierExport()));
            QCOMPARE(contentOf(earlier.list), ready ? QByteArray("new list") : QByteArray("old list"));
            QCOMPARE(leftoversIn(earlier.dir.path()), QStringList());
            return;
        }
        QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
        if (what == QLatin1String("earlier"))
            earlierForm(earlier.folder);
        const QString merge = earlier.folder + QStringLiteral("/All.MP3");
        if (what.startsWith(QLatin1String("taken"))) {
            const QString taken = privateFoldersIn(earlier.folder).value(0) + QLatin1Char('/') +
                                  QLatin1String(ExportFolder::TakenName) + QStringLiteral("/All.MP3");
            QVERIFY(QDir().mkpath(QFileInfo(taken).path()));
            if (what == QLatin1String("taken user's"))
                put(merge, "the user's late merge");
            QVERIFY(QFile::rename(merge, taken));
        }
        QVERIFY(withoutRenameFlags([&] {
            if (what == QLatin1String("killed next"))
                return !exportInto(earlier.folder, earlier.list, false);
            ExportFolder::recoverRecorded();
            return true;
        }));
        QMap<QString, QByteArray> expected = earlierExport();
        if (what == QLatin1String("earlier")) {
            expected = nextExport();
            expected.insert(QStringLiteral("All (earlier).MP3"), "old merge");
            expected.insert(QStringLiteral("audio/0001a (earlier).mp3"), "old clip");
        }
        if (what == QLatin1String("taken user's")) {
            expected.insert(QStringLiteral("All.MP3"), "the user's late merge");
            expected.insert(QStringLiteral("All (earlier).MP3"), "old merge");
        }
        QCOMPARE(tree(earlier.folder), treeOf(expected));
        QCOMPARE(contentOf(earlier.list), QByteArray("old list"));
        ExportFolder::recoverRecorded();
        QCOMPARE(leftoversIn(earlier.dir.path()), QStringList());
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // A private folder goes with its lock file let go first: a file system that keeps a file
    // removed while it is open (FUSE keeps it as a hidden file) would keep the folder for good.
    void lockLetGoBeforeItGoes()
    {
        QTemporaryDir dir;
        LockedFolder folder(dir.path(), QLatin1String(ExportFolder::StagingPrefix));
        QVERIFY(folder.isValid());
        put(folder.path() + QStringLiteral("/audio/0001a.mp3"), "a clip");
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(),
                                    IN_CLOSE_NOWRITE | IN_CLOSE_WRITE | IN_DELETE) >= 0);
        folder.remove();
        QVERIFY(!QFileInfo::exists(folder.path()));
        QStringList events;
        alignas(struct inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(at);
                if (event->len && QByteArray(event->name) == LockedFolder::LockName)
                    events << ((event->mask & IN_DELETE) ? QStringLiteral("gone") : QStringLiteral("closed"));
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        QCOMPARE(events, (QStringList{"closed", "gone"}));
    }

    // On a FUSE disk (as exFAT and NTFS are mounted on many desktops): renames with flags are
    // refused, a file removed while it is open stays as a hidden file, and no file is made
    // without a name. Exports there, whole, failed or killed, leave nothing of their work.
    void onFuseDisk_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a first export") << "first";
        QTest::newRow("an export over an earlier one") << "over";
        QTest::newRow("a failed export") << "fails";
        QTest::newRow("a killed export, settled at start") << "killed";
        QTest::newRow("a killed export, settled by the next export") << "killed next";
    }

    void onFuseDisk()
    {
        QFETCH(QString, what);
        SKIP_WITHOUT_SMALL_DISK();
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty())
            QSKIP("no FUSE file system to mount here: bindfs is not installed");
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real"));
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(real) && QDir().mkpath(disk));
        if (QProcess::execute(bindfs, {real, disk}) != 0)
            QSKIP("no FUSE disk can be mounted here");
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const QString folder = disk + QStringLiteral("/lesson_Files");
        const QString list = disk + QStringLiteral("/lesson.txt");
        if (what == QLatin1String("first")) {
            QVERIFY(exportInto(folder, list, true, nextExport()));
            QCOMPARE(tree(folder),
                     treeOf(nextExport()).filter(QRegularExpression(QStringLiteral("^(?!notes)"))));
        } else {
            putFiles(folder, earlierExport());
            put(folder + QStringLiteral("/notes.txt"), "the user's");
            put(list, "old list");
            const bool killed = what.startsWith(QLatin1String("killed"));
            if (killed) {
                QVERIFY(killExport(folder, list, nextExport(), KilledAt::Moved));
                if (what == QLatin1String("killed"))
                    ExportFolder::recoverRecorded();
                else
                    QVERIFY(!exportInto(folder, list, false));
            } else {
                const bool ready = what == QLatin1String("over");
                QCOMPARE(exportInto(folder, list, ready, nextExport()), ready);
            }
            const bool newOne = what == QLatin1String("over");
            QCOMPARE(tree(folder), treeOf(newOne ? nextExport() : earlierExport()));
            QCOMPARE(contentOf(list), newOne ? QByteArray("new list") : QByteArray("old list"));
        }
        ExportFolder::recoverRecorded();
        QCOMPARE(leftoversIn(disk), QStringList());
        QVERIFY(!QFileInfo::exists(record));
    }

    // An earlier file is kept beside only where it holds something else than the file at its name
    // and every copy kept before: exports killed again and again over lists that prove nothing
    // keep one copy of each earlier version, not one each time.
    void keptCopiesDoNotPileUp()
    {
        const EarlierExport earlier;
        for (int round = 0; round < 3; ++round) {
            QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
            earlierForm(earlier.folder);
            ExportFolder::recoverRecorded();
        }
        QMap<QString, QByteArray> expected = nextExport();
        expected.insert(QStringLiteral("All (earlier).MP3"), "old merge");
        expected.insert(QStringLiteral("audio/0001a (earlier).mp3"), "old clip");
        QCOMPARE(tree(earlier.folder), treeOf(expected));
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // The names a list gives never lead through a link: a name whose folder is now a link to
    // another folder leaves that folder's files as they are. An export into a folder with a link
    // in it lists the files it puts where the link leads in a private folder there, so that a kill
    // is settled there, by bare names.
    void listsLeadThroughNoLink()
    {
        const EarlierExport earlier;
        const QString elsewhere =
            QFileInfo(earlier.dir.path()).canonicalFilePath() + QStringLiteral("/elsewhere");
        put(elsewhere + QStringLiteral("/far.txt"), "the user's far file");
        QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
        PlacedList::Id far;
        QVERIFY(PlacedList::fileId(elsewhere + QStringLiteral("/far.txt"), far));
        editList(earlier.folder, [&](const QList<QByteArray> &fields) {
            QByteArray line = fields.join(' ');
            if (fields.first() == "quendal-placed")
                line += "\nfile " + QByteArray::number(far.device) + ' ' + QByteArray::number(far.inode) +
                        ' ' + QByteArray::number(far.size) + ' ' + QByteArray::number(far.seconds) + ' ' +
                        QByteArray::number(far.nanoseconds) + ' ' + far.digest.toHex() + " sub/far.txt";
            return line;
        });
        QVERIFY(QFile::link(elsewhere, earlier.folder + QStringLiteral("/sub")));
        ExportFolder::recoverRecorded();
        QCOMPARE(contentOf(elsewhere + QStringLiteral("/far.txt")), QByteArray("the user's far file"));
        QVERIFY(QFile::remove(earlier.folder + QStringLiteral("/sub")));
        QCOMPARE(tree(earlier.folder), treeOf(earlierExport()));

        // The pictures of the folder are a link to the user's pictures on the same disk.
        const QString pictures =
            QFileInfo(earlier.dir.path()).canonicalFilePath() + QStringLiteral("/pictures");
        put(pictures + QStringLiteral("/0001.jpg"), "old picture");
        put(pictures + QStringLiteral("/holiday.jpg"), "the user's picture");
        QVERIFY(QFile::link(pictures, earlier.folder + QStringLiteral("/image")));
        const QStringList picturesBefore = tree(pictures);
        QVERIFY(killExport(earlier.folder, earlier.list, nextExport(), KilledAt::Moved));
        QCOMPARE(contentOf(pictures + QStringLiteral("/0001.jpg")), QByteArray("new picture"));
        for (const QString &privateFolder : privateFoldersIn(earlier.folder)) {
            const QByteArray listed =
                contentOf(privateFolder + QLatin1Char('/') + QLatin1String(ExportFolder::PlacedName));
            QVERIFY2(!listed.contains(" image/"), listed.constData());
        }
        QCOMPARE(privateFoldersIn(pictures).size(), 1);
        ExportFolder::recoverRecorded();
        QCOMPARE(tree(pictures), picturesBefore);
        QCOMPARE(QFileInfo(earlier.folder + QStringLiteral("/image")).symLinkTarget(), pictures);
        QCOMPARE(leftoversIn(earlier.dir.path()), QStringList());
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // The work a start has to settle counts each file the lists name, not only the bytes it may
    // read: a folder of many small files is no longer all but done once they are read, while
    // they are put back or let go. What is done comes to the whole when the settling ends,
    // whichever way the export ended.
    void settlingCountsEveryFile_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("before the export's file stood") << false;
        QTest::newRow("once marked as standing") << true;
    }

    void settlingCountsEveryFile()
    {
        QFETCH(bool, marked);
        const EarlierExport earlier;
        QMap<QString, QByteArray> next = nextExport();
        next[QStringLiteral("video/film.mp4")] = QByteArray(1 << 20, 'f');
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("audio/%1a.mp3").arg(i + 10, 4, 10, QLatin1Char('0'));
            next[name] = "n";
            put(earlier.folder + QLatin1Char('/') + name, "e");
        }
        QVERIFY(killExport(earlier.folder, earlier.list, next, KilledAt::Moved));
        if (marked) {
            const QStringList left = privateFoldersIn(earlier.folder);
            QCOMPARE(left.size(), 1);
            put(left.first() + QLatin1Char('/') + QLatin1String(ExportFolder::InstalledName), QByteArray());
        }
        const qint64 total = ExportFolder::recordedWork();
        QVERIFY(total >= qint64(next.size()) * ExportFolder::FileWork + (1 << 20));
        const qint64 before = ExportFolder::settledWork();
        ExportFolder::recoverRecorded();
        QCOMPARE(ExportFolder::settledWork() - before, total);
        QCOMPARE(contentOf(earlier.folder + QStringLiteral("/audio/0010a.mp3")),
                 marked ? QByteArray("n") : QByteArray("e"));
        QVERIFY(!QFileInfo::exists(earlier.record));
    }

    // A start reads each file a list names once at most, however often the list names it.
    void eachFileReadOnce()
    {
        const EarlierExport earlier;
        QMap<QString, QByteArray> next = nextExport();
        next[QStringLiteral("All.MP3")] = QByteArray(1 << 20, 'n');
        QVERIFY(killExport(earlier.folder, earlier.list, next, KilledAt::Moved));
        editList(earlier.folder, [](const QList<QByteArray> &fields) {
            QByteArray line = fields.join(' ');
            if (fields.first() == "file" && fields.last() == "All.MP3")
                line = QList<QByteArray>(300, line).join('\n');
            return line;
        });
        qint64 listed = 0;
        for (auto it = next.cbegin(); it != next.cend(); ++it)
            listed += it.value().size();
        QCOMPARE(ExportFolder::recordedBytes(), listed + qint64(strlen("new list")));
        const qint64 before = PlacedList::bytesRead();
        ExportFolder::recoverRecorded();
        QVERIFY2(PlacedList::bytesRead() - before <= listed + 64,
                 qPrintable(QString::number(PlacedList::bytesRead() - before)));
        QCOMPARE(tree(earlier.folder), treeOf(earlierExport()));
    }
};

QTEST_MAIN(TstExportFolder)
#include "tst_exportfolder.moc"
