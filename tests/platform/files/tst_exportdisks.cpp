// Exports killed on the disks people export sets onto, and settled by the next start or the next
// export: a disk that stamps a time on every rename (FAT through FUSE), a share that shows every
// file as another user's, a folder reached at another path than before, and two copies of the
// program exporting into one folder. Whatever happened, the folder ends holding the earlier
// export or the new one whole, with every file of the user's, and nothing of the work.
#include "platform/files/exportfolder.h"
#include "platform/files/installlock.h"
#include "platform/files/lockedfolder.h"
#include "platform/files/writewatch.h"
#include "platform/files/wholefile.h"
#include "support/fusemount.h"
#include "support/testpaths.h"
#include "support_exportfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using FuseMount::StandIn;

bool othersShown()
{
    return FuseMount::othersShown();
}

#define SKIP_WITHOUT_MOUNTS()                                                                                \
    do {                                                                                                     \
        if (!FuseMount::refusal().isEmpty())                                                                 \
            QSKIP(qPrintable(FuseMount::refusal()));                                                         \
    } while (false)

// The earlier export, the user's notes.txt and, at a name the next export adds, a clip of the
// user's own.
QMap<QString, QByteArray> earlierWithUsersClip()
{
    QMap<QString, QByteArray> files = earlierExport();
    files.insert(QStringLiteral("audio/0002a.mp3"), "the user's clip");
    return files;
}

void putEarlier(const QString &folder, const QString &list)
{
    putFiles(folder, earlierWithUsersClip());
    put(folder + QStringLiteral("/notes.txt"), "the user's");
    put(list, "old list");
}

// What only the program's own work leaves below root: private folders and their locks, hidden
// files of writes, files a FUSE disk keeps while they are open.
QStringList workLeftIn(const QString &root)
{
    QStringList found = leftoversIn(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QLatin1String(WholeFile::HiddenPrefix)))
            found << QDir(root).relativeFilePath(path);
    }
    return found;
}

// The hidden file the killed export's list was being written to, beside the list.
QString hiddenListIn(const QString &folder)
{
    const QStringList hidden = QDir(folder).entryList(
        {QLatin1String(WholeFile::HiddenPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    return hidden.size() == 1 ? folder + QLatin1Char('/') + hidden.first() : QString();
}
} // namespace

class TstExportDisks : public QObject
{
    Q_OBJECT

public:
    static void initMain() { FuseMount::enter(); }

private slots:
    // A killed export is settled on each disk: by the next start, by the next export, after the
    // disk was plugged back in, or, where its list had stood, as the new export whole. On a FUSE
    // disk plugged back in, which numbers its files and folders anew, the folder the export added
    // goes, empty; on a disk that stamps a time on every rename, the export's own files are still
    // known by what they hold; on a share that shows every file as another user's, the record and
    // what its private folder holds prove it the program's. The killed write's hidden file goes
    // too.
    void killedExportOnDisk_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("settle");
        for (const char *disk :
             {"plain", "FUSE", "time on rename", "another owner", "no delete while open"}) {
            for (const char *settle : {"start", "next export", "plugged back in", "its list stood"}) {
                if (qstrcmp(disk, "plain") != 0 || qstrcmp(settle, "plugged back in") != 0)
                    QTest::addRow("%s, %s", disk, settle)
                        << QString::fromLatin1(disk) << QString::fromLatin1(settle);
            }
        }
        // Killed under the version before, whose list does not say which files it added.
        QTest::newRow("plain, a list of the version before") << "plain"
                                                             << "version before";
    }

    void killedExportOnDisk()
    {
        QFETCH(QString, disk);
        QFETCH(QString, settle);
        QTemporaryDir dir;
        const QString real = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/real");
        QString root = real;
        QVERIFY(QDir().mkpath(real));
        std::unique_ptr<StandIn> standIn;
        if (disk != QLatin1String("plain")) {
            SKIP_WITHOUT_MOUNTS();
            QStringList options;
            if (disk == QLatin1String("time on rename"))
                options << QStringLiteral("--stamp-renames");
            if (disk == QLatin1String("no delete while open"))
                options << QStringLiteral("--refuse-unlink-open");
            if (disk == QLatin1String("another owner")) {
                if (!othersShown())
                    QSKIP("only the system's administrator can show files as another user's here");
                options = QStringList{QStringLiteral("--owner"), QStringLiteral("4321")};
            }
            root = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/disk");
            QVERIFY(QDir().mkpath(root));
            standIn = std::make_unique<StandIn>(real, root, options);
            QVERIFY(standIn->isMounted());
            if (disk == QLatin1String("another owner"))
                QCOMPARE(QFileInfo(root).ownerId(), 4321u);
        }
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const QString folder = root + QStringLiteral("/lesson_Files");
        const QString list = root + QStringLiteral("/lesson.txt");
        putEarlier(folder, list);

        QVERIFY(killExport(folder, list, nextExport(), KilledAt::Moved));
        const bool stood = settle == QLatin1String("its list stood");
        if (stood) {
            // Killed between the list taking its name and the mark that says so.
            const QString hidden = hiddenListIn(root);
            QVERIFY(!hidden.isEmpty());
            QCOMPARE(::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(list).constData()), 0);
        }
        if (settle == QLatin1String("version before"))
            secondForm(folder);
        if (settle == QLatin1String("plugged back in"))
            QVERIFY(standIn->remount());
        if (settle == QLatin1String("next export"))
            QVERIFY(!exportInto(folder, list, false));
        ExportFolder::recoverRecorded();

        QCOMPARE(tree(folder), treeOf(stood ? nextExport() : earlierWithUsersClip()));
        QCOMPARE(contentOf(list), stood ? QByteArray("new list") : QByteArray("old list"));
        QCOMPARE(workLeftIn(root), QStringList());
        QVERIFY(!QFileInfo::exists(record));
    }

    // On a share that refuses to delete a file still open (Samba through FUSE), an export that
    // goes well or fails leaves neither the folder's lock nor a hidden file of its writes.
    void shareRefusingOpenDeletes_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::newRow("installed") << true;
        QTest::newRow("failed") << false;
    }

    void shareRefusingOpenDeletes()
    {
        QFETCH(bool, ready);
        SKIP_WITHOUT_MOUNTS();
        QTemporaryDir dir;
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString real = base + QStringLiteral("/real");
        const QString root = base + QStringLiteral("/share");
        QVERIFY(QDir().mkpath(real) && QDir().mkpath(root));
        StandIn standIn(real, root, {QStringLiteral("--refuse-unlink-open")});
        QVERIFY(standIn.isMounted());
        // The share does refuse it.
        {
            QFile open(root + QStringLiteral("/open.txt"));
            QVERIFY(open.open(QIODevice::WriteOnly));
            QVERIFY(!QFile::remove(open.fileName()));
        }
        QVERIFY(QFile::remove(root + QStringLiteral("/open.txt")));
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const QString folder = root + QStringLiteral("/lesson_Files");
        const QString list = root + QStringLiteral("/lesson.txt");
        putEarlier(folder, list);

        QCOMPARE(exportInto(folder, list, ready), ready);
        QCOMPARE(contentOf(list), ready ? QByteArray("new list") : QByteArray("old list"));
        QCOMPARE(workLeftIn(root), QStringList());
        QVERIFY(!QFileInfo::exists(record));
    }

    // A folder reached at another path than the one its export was recorded under (a stick
    // mounted elsewhere, a folder bound to another place) is settled there. A start looks for it
    // on local disks only: a FUSE file system of a kind not known to serve one (it may lie on a
    // network, where a look could hang the start) is left to the next export into the folder.
    void settledAtAnotherPath_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("fuse");
        QTest::newRow("by the next start") << true << false;
        QTest::newRow("by the next export") << false << false;
        QTest::newRow("through FUSE, by the next start") << true << true;
        QTest::newRow("through FUSE, by the next export") << false << true;
    }

    void settledAtAnotherPath()
    {
        QFETCH(bool, atStart);
        QFETCH(bool, fuse);
        SKIP_WITHOUT_MOUNTS();
        QTemporaryDir dir;
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString real = base + QStringLiteral("/real");
        const QString first = base + QStringLiteral("/stick");
        const QString second = base + QStringLiteral("/stick1");
        QVERIFY(QDir().mkpath(real) && QDir().mkpath(first) && QDir().mkpath(second));
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        const auto bind = [&](const QString &at) {
            return ::mount(QFile::encodeName(real).constData(), QFile::encodeName(at).constData(), nullptr,
                           MS_BIND, nullptr) == 0;
        };
        QVERIFY(bind(first));
        putEarlier(first + QStringLiteral("/lesson_Files"), first + QStringLiteral("/lesson.txt"));
        QVERIFY(killExport(first + QStringLiteral("/lesson_Files"), first + QStringLiteral("/lesson.txt"),
                           nextExport(), KilledAt::Moved));
        QCOMPARE(::umount2(QFile::encodeName(first).constData(), MNT_DETACH), 0);
        // Where nothing of it is to be found, the record keeps its line.
        ExportFolder::recoverRecorded();
        QVERIFY(QFileInfo::exists(record));
        std::unique_ptr<StandIn> standIn;
        if (fuse) {
            standIn = std::make_unique<StandIn>(real, second, QStringList());
            QVERIFY(standIn->isMounted());
        } else {
            QVERIFY(bind(second));
        }
        const auto unbind = qScopeGuard([&] {
            if (!fuse)
                ::umount2(QFile::encodeName(second).constData(), MNT_DETACH);
        });

        const QString folder = second + QStringLiteral("/lesson_Files");
        if (fuse && atStart) {
            const QStringList killed = tree(folder);
            ExportFolder::recoverRecorded();
            QCOMPARE(tree(folder), killed);
            QVERIFY(QFileInfo::exists(record));
            return;
        }
        if (!atStart) {
            QVERIFY(!exportInto(folder, second + QStringLiteral("/lesson.txt"), false));
            QVERIFY(!QFileInfo::exists(record));
        }
        ExportFolder::recoverRecorded();
        QCOMPARE(tree(folder), treeOf(earlierWithUsersClip()));
        QCOMPARE(contentOf(second + QStringLiteral("/lesson.txt")), QByteArray("old list"));
        QCOMPARE(workLeftIn(real), QStringList());
        QVERIFY(!QFileInfo::exists(record));
    }

    // In a folder two users share, the lock file one user's killed export left is taken over by
    // the other's export; one that user may not open (left by an earlier version, readable by its
    // owner only) fails the export with the system's word for it, not as a folder in use.
    void anotherUsersLockFile_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("error");
        QTest::newRow("left by a killed export") << true << 0;
        QTest::newRow("readable by its owner only") << false << EACCES;
    }

    void anotherUsersLockFile()
    {
        QFETCH(bool, readable);
        QFETCH(int, error);
        if (!othersShown())
            QSKIP("files here cannot show another user as their owner");
        constexpr uid_t One = 65533;
        constexpr uid_t Other = 65534;
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("lesson_Files"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString &shared : {dir.path(), folder})
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        const auto asUser = [](uid_t user, const std::function<int()> &work) {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0 ? work()
                                                                                                 : 255);
            int status = 0;
            return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 254;
        };
        const QByteArray lock =
            QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(InstallLock::Name));
        if (readable) {
            // Killed while it held the folder: the lock file stays.
            QCOMPARE(asUser(One,
                            [&] {
                                ::umask(022);
                                const InstallLock held(folder, InstallLock::Wait::No);
                                ::_exit(held.isHeld() ? 0 : 1);
                                return 1;
                            }),
                     0);
        } else {
            const int made = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(made >= 0);
            ::close(made);
            QCOMPARE(::chown(lock.constData(), One, One), 0);
        }
        struct stat info = {};
        QCOMPARE(::lstat(lock.constData(), &info), 0);
        QCOMPARE(info.st_uid, One);

        const int said = asUser(Other, [&] {
            const WriteWatch watch;
            const bool done = exportInto(folder, dir.filePath(QStringLiteral("lesson.txt")));
            return done ? 0 : watch.error();
        });
        if (said == 255)
            QSKIP("this process may not take another user's number");
        QCOMPARE(said, error);
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("lesson.txt"))),
                 error ? QByteArray("(missing)") : QByteArray("new list"));
    }

    // While another copy of the program holds the folder, an export waits for it once, however
    // many killed exports it finds to settle there: the folder is left to the next export or
    // start, and the export goes on.
    void busyFolderWaitedForOnce()
    {
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/lesson_Files");
        const QString record = recordIn(dir);
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        QByteArray recorded;
        for (const char *name : {"/.exporting-Kill1a", "/.exporting-Kill2b"}) {
            const QString killed = folder + QLatin1String(name);
            put(killed + QLatin1Char('/') + QLatin1String(LockedFolder::LockName), QByteArray());
            put(killed + QLatin1Char('/') + QLatin1String(ExportFolder::AsideFolder) +
                    QStringLiteral("/0001a.mp3"),
                "old clip");
            recorded += QFile::encodeName(killed) + '\n';
        }
        put(record, recorded);
        // The other copy's lock.
        const int held = ::open(
            QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(InstallLock::Name)).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        {
            ExportFolder out(folder);
            QElapsedTimer waited;
            waited.start();
            QVERIFY(out.open());
            QVERIFY2(waited.elapsed() < InstallLock::WaitMs * 3 / 2,
                     qPrintable(QString::number(waited.elapsed())));
            QCOMPARE(privateFoldersIn(folder).size(), 3);
        }
        ::close(held);
        ExportFolder::recoverRecorded();
        QCOMPARE(tree(folder), QStringList{"0001a.mp3=old clip"});
        QVERIFY(!QFileInfo::exists(record));
    }

    // Two copies of the program (two data folders, two records) export into one folder. While one
    // installs, the other's start leaves the folder alone, also the export of its own that was
    // killed there; each settles its own once the folder is free, and the earlier export stands
    // whole again.
    void twoCopiesKeepApart()
    {
        QTemporaryDir dir;
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString folder = base + QStringLiteral("/lesson_Files");
        const QString list = base + QStringLiteral("/lesson.txt");
        QVERIFY(QDir().mkpath(base + QStringLiteral("/one")) &&
                QDir().mkpath(base + QStringLiteral("/other")));
        const QString ours = base + QStringLiteral("/one/installs.lst");
        const QString theirs = base + QStringLiteral("/other/installs.lst");
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        putEarlier(folder, list);

        // This copy's export was killed there.
        ExportFolder::keepRecord(ours);
        QVERIFY(killExport(folder, list, nextExport(), KilledAt::Moved));
        const QStringList killed = tree(folder);
        // The other copy installs its own export there, and is held half way.
        QMap<QString, QByteArray> others = nextExport();
        for (QByteArray &bytes : others)
            bytes.replace("new", "other");
        ExportFolder::keepRecord(theirs);
        ExportChild other(folder, list, others, KilledAt::Moved, "other list");
        QVERIFY(other.reached());
        const QStringList installing = tree(folder);
        QVERIFY(installing != killed);

        ExportFolder::keepRecord(ours);
        ExportFolder::recoverRecorded();
        QCOMPARE(tree(folder), installing);
        QVERIFY(QFileInfo::exists(ours));

        // The other copy is killed in turn; each start settles its own.
        other.kill();
        ExportFolder::keepRecord(theirs);
        ExportFolder::recoverRecorded();
        ExportFolder::keepRecord(ours);
        ExportFolder::recoverRecorded();
        QCOMPARE(tree(folder), treeOf(earlierWithUsersClip()));
        QCOMPARE(contentOf(list), QByteArray("old list"));
        QVERIFY(!QFileInfo::exists(ours));
        QVERIFY(!QFileInfo::exists(theirs));
        QCOMPARE(workLeftIn(base), QStringList());
    }
};

QTEST_MAIN(TstExportDisks)
#include "tst_exportdisks.moc"
