// Exports killed at random moments on a disk that is attached again before the next start, as
// after a power cut and a reboot, or a USB disk plugged back. Needs root (it makes a disk image and
// mounts it through loop devices); prints nothing else without.
//
//   bench_exportkills [rounds] [seed] [disk] [same]   (default: 100 rounds on ext4)
//
// disk: ext4, btrfs, xfs, exfat, ntfs or tmpfs, or an ext4 image shown through a layer: bind (a
// bind mount), overlay, bindfs, sshfs (to localhost; QUENDAL_SSHFS_OPTIONS holds its options),
// stamping (the tests' FUSE file system, built beside the bench, stamping a time on every rename)
// or othersowner (bindfs showing every file as nobody's, as a share mounted without the user's
// number does). exfat and ntfs mount the image the way many desktops mount a stick, through FUSE
// (exfat-fuse, ntfs-3g): such file systems number their files anew at each mount and refuse rename
// flags.
// "same" attaches the image again through the same loop device, as a stick plugged back into the
// same port gets the same device number; without it, through another one. tmpfs stays mounted
// (it would lose what it holds): its rounds are killed and settled without a disk attached again.
//
// The disk is mounted in a mount namespace of the program's own, so that no other process keeps
// it mounted. Each round: a folder of 20 files of an earlier export, the user's notes.txt and the earlier
// card list on the disk; an export of 20 new versions and 4 added files (and a new list) in a process of its
// own, killed at a random moment (two rounds in three while it installs); the disk unmounted and attached
// again through another loop device. Then, by the round's kind:
//   plain    the next start settles it;
//   edited   the user rewrites a file there in place at the same size and keeps its time, then
//            the start;
//   absent   a start while the disk is not attached (the record must keep its line), then the
//            disk back and a start;
//   export   the next export into the folder settles it (and fails on purpose), then a start;
//   other    another copy of the program (a record of its own) exports into the folder while this
//            one's start settles, is killed at a moment of its own, and its start follows.
// A round passes when the folder holds the earlier export whole or the new one whole, with the
// list that goes with it (or, where the start could not tell whose a file was, every earlier file
// kept beside under a name ending in "(earlier)" and the user told), the user's files unchanged,
// no private folder left and the record empty. Prints the failed rounds and a count.
#include "platform/files/exportfolder.h"
#include "platform/files/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString run(const QString &command)
{
    FILE *out = ::popen(qPrintable(command), "r");
    if (!out)
        return QString();
    QByteArray text;
    char buffer[512];
    while (size_t n = ::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, qsizetype(n));
    return ::pclose(out) == 0 ? QString::fromUtf8(text).trimmed() : QString();
}

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::printf("cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        std::exit(2); // the disk is let go on the way out
    }
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QMap<QString, QByteArray> filesIn(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        files.insert(name, QFileInfo(path).isDir() ? QByteArray("/") : contentOf(path));
    }
    return files;
}

QByteArray clip(const char *what, int i)
{
    // 40 KB each, so that an install takes some time.
    return QByteArray(what) + ' ' + QByteArray::number(i) + ' ' + QByteArray(40000, what[0]);
}

QString nameOf(int i)
{
    return QStringLiteral("audio/%1a.mp3").arg(i, 4, 10, QLatin1Char('0'));
}

// The disk: an image attached through a loop device and mounted at a folder, or (a layer) mounted
// at a folder of its own and shown at the folder through a bind mount, an overlay, bindfs, sshfs
// or the tests' FUSE file system.
struct Disk
{
    QString image;
    QString holder;
    QString mountAt;
    QString device;          // empty while not attached
    QString system = "ext4"; // ext4, btrfs, xfs, exfat, ntfs or tmpfs
    QString layer;           // empty, bind, overlay, bindfs, sshfs, stamping or othersowner
    QString base;            // where a layered disk's image is mounted
    bool sameDevice = false; // attached again through the device it had

    bool memory() const { return system == QLatin1String("tmpfs"); }
    // sshfs reaches its files through the ssh server, outside this process's mount namespace: they
    // lie in a plain folder of the system's disk, and only the sshfs mount comes and goes.
    bool remote() const { return layer == QLatin1String("sshfs"); }
    // Where the image's file system is mounted.
    QString imageAt() const { return layer.isEmpty() ? mountAt : base; }
    bool make() const
    {
        if (memory() || remote())
            return run(QStringLiteral("truncate -s 1M '%1' && echo ok").arg(holder)) == "ok";
        QString format = QStringLiteral("mkfs.ext4 -q -F '%1'");
        QString size = QStringLiteral("64M");
        if (system == QLatin1String("exfat"))
            format = QStringLiteral("mkfs.exfat '%1' >/dev/null");
        else if (system == QLatin1String("ntfs"))
            format = QStringLiteral("mkfs.ntfs -F -Q -q '%1' >/dev/null 2>&1");
        else if (system == QLatin1String("btrfs"))
            format = QStringLiteral("mkfs.btrfs -q -f '%1' >/dev/null"), size = QStringLiteral("256M");
        else if (system == QLatin1String("xfs"))
            format = QStringLiteral("mkfs.xfs -q -f '%1' >/dev/null"), size = QStringLiteral("320M");
        return run(QStringLiteral("truncate -s %1 '%2' && ").arg(size, image) + format.arg(image) +
                   QStringLiteral(" && truncate -s 1M '%1' && echo ok").arg(holder)) == "ok";
    }
    bool mount()
    {
        if (remote()) {
            run(QStringLiteral("mkdir -p '%1/tree'").arg(base));
            return run(QStringLiteral("sshfs %1 'localhost:%2/tree' '%3' && echo ok")
                           .arg(qEnvironmentVariable("QUENDAL_SSHFS_OPTIONS"), base, mountAt)) == "ok";
        }
        if (memory())
            return run(QStringLiteral("mount -t tmpfs -o size=64M tmpfs '%1' && echo ok").arg(mountAt)) ==
                   "ok";
        QString how = QStringLiteral("mount '%1' '%2'");
        if (system == QLatin1String("exfat"))
            how = QStringLiteral("mount.exfat-fuse -o nonempty '%1' '%2' >/dev/null 2>&1");
        else if (system == QLatin1String("ntfs"))
            how = QStringLiteral("ntfs-3g '%1' '%2'");
        if (run(how.arg(device, imageAt()) + QStringLiteral(" && echo ok")) != "ok")
            return false;
        if (layer.isEmpty())
            return true;
        const QString tree = base + QStringLiteral("/tree");
        run(QStringLiteral("mkdir -p '%1' '%2/upper' '%2/work' '%2/lower'").arg(tree, base));
        QString shown;
        if (layer == QLatin1String("bind"))
            shown = QStringLiteral("mount --bind '%1' '%2'").arg(tree, mountAt);
        else if (layer == QLatin1String("overlay"))
            shown = QStringLiteral("mount -t overlay overlay -o lowerdir='%1/lower',upperdir='%1/upper',"
                                   "workdir='%1/work' '%2'")
                        .arg(base, mountAt);
        else if (layer == QLatin1String("bindfs"))
            shown = QStringLiteral("bindfs '%1' '%2'").arg(tree, mountAt);
        else if (layer == QLatin1String("othersowner"))
            shown = QStringLiteral("bindfs -u nobody '%1' '%2'").arg(tree, mountAt);
        else if (layer == QLatin1String("sshfs"))
            shown = QStringLiteral("sshfs %1 'localhost:%2' '%3'")
                        .arg(qEnvironmentVariable("QUENDAL_SSHFS_OPTIONS"), tree, mountAt);
        else if (layer == QLatin1String("stamping"))
            shown = QStringLiteral(
                        "('%1/../tests/fusestandin' --stamp-renames '%2' '%3' >/dev/null &) ; sleep 0.3")
                        .arg(QCoreApplication::applicationDirPath(), tree, mountAt);
        return run(shown + QStringLiteral(" && echo ok")) == "ok";
    }
    // A FUSE disk's program writes what it holds and lets the device go a moment after the unmount.
    void waitForLetGo() const
    {
        for (int tries = 0;
             tries < 200 && !run(QStringLiteral("fuser '%1' 2>/dev/null").arg(device)).isEmpty(); ++tries)
            ::usleep(50000);
    }
    // Takes the layer away (its program lets the image's files go a moment after) and then the
    // image's file system.
    bool unmount() const
    {
        if (!layer.isEmpty() && run(QStringLiteral("umount '%1' && echo ok").arg(mountAt)) != "ok")
            return false;
        if (remote())
            return true;
        for (int tries = 0; tries < 200; ++tries) {
            if (run(QStringLiteral("umount '%1' 2>/dev/null && echo ok").arg(imageAt())) == "ok")
                return true;
            ::usleep(50000);
        }
        return false;
    }

    bool attach()
    {
        // Through another loop device than the last one. The image is never attached twice at
        // once: the last device goes first, and a small image of no use holds the free devices
        // that would give the same number until this one is attached.
        if (remote())
            return mount();
        if (memory())
            return device.isEmpty() ? (device = QStringLiteral("tmpfs"), mount()) : true;
        const QString before = device;
        if (sameDevice && !before.isEmpty())
            return run(QStringLiteral("losetup '%1' '%2' && echo ok").arg(before, image)) == "ok" && mount();
        if (!before.isEmpty())
            run(QStringLiteral("losetup -d '%1'").arg(before));
        QStringList held;
        while (!before.isEmpty() && held.size() < 8 && run(QStringLiteral("losetup -f")) == before)
            held << run(QStringLiteral("losetup -f --show '%1'").arg(holder));
        device = run(QStringLiteral("losetup -f --show '%1'").arg(image));
        for (const QString &h : std::as_const(held))
            run(QStringLiteral("losetup -d '%1'").arg(h));
        return !device.isEmpty() && mount();
    }
    // Whether the file system is sound (checked while it is not mounted).
    QString checkCommand() const
    {
        if (system == QLatin1String("exfat"))
            return QStringLiteral("fsck.exfat -n '%1'").arg(image);
        if (system == QLatin1String("ntfs"))
            return QStringLiteral("ntfsfix -n '%1'").arg(image);
        if (system == QLatin1String("btrfs"))
            return QStringLiteral("btrfs check --readonly '%1'").arg(image);
        if (system == QLatin1String("xfs"))
            return QStringLiteral("xfs_repair -n '%1'").arg(image);
        return QStringLiteral("e2fsck -fn '%1'").arg(image);
    }
    bool sound() const
    {
        return memory() || remote() ||
               run(checkCommand() + QStringLiteral(" >/dev/null 2>&1 && echo ok")) == "ok";
    }
    bool detach()
    {
        if (memory())
            return true;
        if (!unmount())
            return false;
        if (remote())
            return true;
        waitForLetGo();
        if (sameDevice)
            run(QStringLiteral("losetup -d '%1'").arg(device)); // the device number stays this one's
        return true;
    }
    void release()
    {
        if (!layer.isEmpty())
            run(QStringLiteral("umount '%1' 2>/dev/null").arg(mountAt));
        run(QStringLiteral("umount '%1' 2>/dev/null").arg(imageAt()));
        if (!device.isEmpty() && !memory() && !remote())
            run(QStringLiteral("losetup -d '%1'").arg(device));
        device.clear();
    }
    dev_t number() const
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(mountAt).constData(), &info) == 0 ? info.st_dev : 0;
    }
};

enum class Kind { Plain, Edited, Absent, Export, Other };
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Plain:
        return "plain";
    case Kind::Edited:
        return "edited";
    case Kind::Absent:
        return "absent";
    case Kind::Export:
        return "export";
    case Kind::Other:
        return "other";
    }
    return "";
}

constexpr int Earlier = 20;
constexpr int Added = 4;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    QRandomGenerator random(argc > 2 && std::atoi(argv[2]) ? quint32(std::atoi(argv[2]))
                                                           : quint32(::getpid()));
    const QString system = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("ext4");
    const bool sameDevice = argc > 4 && QByteArray(argv[4]) == "same";
    const QStringList systems{"ext4", "btrfs", "xfs", "exfat", "ntfs", "tmpfs"};
    const QStringList layers{"bind", "overlay", "bindfs", "sshfs", "stamping", "othersowner"};
    if (!systems.contains(system) && !layers.contains(system)) {
        std::printf("no such disk kind: %s (%s)\n", qPrintable(system),
                    qPrintable((systems + layers).join(", ")));
        return 2;
    }
    if (::geteuid() != 0) {
        std::printf("needs root (loop devices)\n");
        return 0;
    }
    // In a mount namespace of its own: a process that makes its own namespace meanwhile (a test
    // run beside this) would otherwise keep a copy of the disk's mount, so that it is never really
    // unmounted, and attaching it again mounts one file system twice.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::printf("cannot have a mount namespace of its own\n");
        return 1;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/exportkills-XXXXXX"));
    static Disk disk{work.filePath(QStringLiteral("disk.img")), work.filePath(QStringLiteral("holder.img")),
                     work.filePath(QStringLiteral("disk")), QString()};
    disk.system = layers.contains(system) ? QStringLiteral("ext4") : system;
    disk.layer = layers.contains(system) ? system : QString();
    disk.base = work.filePath(QStringLiteral("base"));
    disk.sameDevice = sameDevice;
    QDir().mkpath(disk.mountAt);
    QDir().mkpath(disk.base);
    std::atexit([] { disk.release(); });
    if (!disk.make() || !disk.attach()) {
        std::printf("cannot make or attach the disk image\n");
        disk.release();
        return 1;
    }
    const QString record = work.filePath(QStringLiteral("data/installs.lst"));
    QDir().mkpath(work.filePath(QStringLiteral("data")));
    ExportFolder::keepRecord(record);
    const QString folder = disk.mountAt + QStringLiteral("/lesson_Files");
    const QString list = disk.mountAt + QStringLiteral("/lesson.htm");

    const QString otherRecord = work.filePath(QStringLiteral("other/installs.lst"));
    QDir().mkpath(work.filePath(QStringLiteral("other")));
    QMap<QString, QByteArray> earlier;
    QMap<QString, QByteArray> next;
    QMap<QString, QByteArray> others;
    for (int i = 1; i <= Earlier + Added; ++i) {
        if (i <= Earlier)
            earlier.insert(nameOf(i), clip("old", i));
        next.insert(nameOf(i), clip("new", i));
        others.insert(nameOf(i), clip("other", i));
    }
    int failed = 0;
    int keptBoth = 0;
    int endedNew = 0;
    int killedMidway = 0;
    int byKind[5] = {};
    int failedByKind[5] = {};
    for (int round = 0; round < rounds; ++round) {
        Kind kind = Kind(random.bounded(5));
        if (kind == Kind::Absent && disk.memory())
            kind = Kind::Plain; // a disk in memory is never away
        ++byKind[int(kind)];
        run(QStringLiteral("rm -rf '%1' '%2'").arg(folder, list));
        QFile::remove(record);
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            put(folder + QLatin1Char('/') + it.key(), it.value());
        put(folder + QStringLiteral("/notes.txt"), "the user's");
        put(list, "old list");
        ::sync();

        const bool atInstall = random.bounded(3) != 0;
        // A FUSE disk takes some ten times as long for each step.
        const bool fuse = system == QLatin1String("exfat") || system == QLatin1String("ntfs") ||
                          system == QLatin1String("bindfs") || system == QLatin1String("sshfs") ||
                          system == QLatin1String("stamping") || system == QLatin1String("othersowner");
        const int slower = fuse ? 10 : 1;
        const int delay = int(random.bounded(atInstall ? 4000 * slower : 40000 * slower));
        const pid_t child = ::fork();
        if (child == 0) {
            ExportFolder out(folder);
            bool ok = out.open();
            for (auto it = next.cbegin(); ok && it != next.cend(); ++it)
                ok = QDir().mkpath(QFileInfo(out.staging() + it.key()).path()) &&
                     WholeFile::writeFile(out.staging() + it.key(), it.value());
            WholeFile file(list);
            ok = ok && file.open(QIODevice::WriteOnly) && file.write("new list") == 8;
            ::_exit(out.install(ok, file) ? 0 : 1);
        }
        if (atInstall) {
            // From the moment its earlier files have a place to wait in.
            for (int tries = 0; tries < 100000; ++tries) {
                const QStringList staging =
                    QDir(folder).entryList({QStringLiteral(".exporting-*")}, QDir::Dirs | QDir::Hidden);
                if (!staging.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + staging.first() +
                                                            QStringLiteral("/.replaced")))
                    break;
                if (::waitpid(child, nullptr, WNOHANG) == child)
                    break;
                ::usleep(50);
            }
        }
        ::usleep(delay);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const dev_t was = disk.number();
        // (An export that ran to its end before the kill leaves nothing to settle.)
        const bool left =
            !QDir(folder).entryList({QStringLiteral(".exporting-*")}, QDir::Dirs | QDir::Hidden).isEmpty();
        bool ok = disk.detach();
        QString why;
        if (ok && kind == Kind::Absent) {
            ExportFolder::recoverRecorded();
            const bool lined = QFile::exists(record) && contentOf(record).contains("lesson_Files");
            if (left && !lined)
                why = QStringLiteral("the record dropped the line of an absent folder; ");
        }
        if (ok && !disk.sound()) {
            std::printf("round %d: the file system on the image is damaged; stopping\n%s\n", round,
                        qPrintable(run(disk.checkCommand() + QStringLiteral(" 2>&1 | head -20; true"))));
            disk.release();
            return 1;
        }
        ok = ok && disk.attach();
        if (!ok || (!sameDevice && system == QLatin1String("ext4") && disk.layer.isEmpty() &&
                    disk.number() == was)) {
            std::printf("round %d: the disk could not be attached again%s\n", round,
                        sameDevice ? "" : " under another number");
            disk.release();
            return 1;
        }
        QByteArray edited;
        if (kind == Kind::Edited) {
            // Whichever version stands there, rewritten at its size, its time kept.
            const QString path = folder + QLatin1Char('/') + nameOf(1 + int(random.bounded(Earlier)));
            struct stat info = {};
            if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
                edited = contentOf(path);
                edited.replace(0, 4, "mine");
                put(path, edited);
                const timespec times[2] = {info.st_atim, info.st_mtim};
                ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
                edited.prepend(QFile::encodeName(QDir(folder).relativeFilePath(path)) + '\n');
            }
        }
        if (kind == Kind::Export) {
            ExportFolder out(folder);
            WholeFile file(list + QStringLiteral(".unused"));
            out.open();
            out.install(false, file);
        }
        if (kind == Kind::Other) {
            // Another copy of the program (a data folder of its own) exports into the folder while
            // this one's start settles, and is killed at a moment of its own; then its start.
            QFile::remove(otherRecord);
            ExportFolder::keepRecord(otherRecord);
            const pid_t other = ::fork();
            if (other == 0) {
                ExportFolder out(folder);
                bool done = out.open();
                for (auto it = others.cbegin(); done && it != others.cend(); ++it)
                    done = QDir().mkpath(QFileInfo(out.staging() + it.key()).path()) &&
                           WholeFile::writeFile(out.staging() + it.key(), it.value());
                WholeFile file(list);
                done = done && file.open(QIODevice::WriteOnly) && file.write("other list") == 10;
                ::_exit(out.install(done, file) ? 0 : 1);
            }
            ExportFolder::keepRecord(record);
            ::usleep(random.bounded(3000 * slower));
            ExportFolder::recoverRecorded();
            ::usleep(random.bounded(3000 * slower));
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
            ExportFolder::keepRecord(otherRecord);
            ExportFolder::recoverRecorded();
            ExportFolder::keepRecord(record);
            if (QFile::exists(otherRecord))
                why += QStringLiteral("the other copy's record kept a line; ");
        }
        ExportFolder::recoverRecorded();

        // The outcome.
        const QByteArray listed = contentOf(list);
        endedNew += listed == "new list";
        killedMidway += left;
        QMap<QString, QByteArray> found = filesIn(folder);
        QMap<QString, QByteArray> expected = listed == "new list"     ? next
                                             : listed == "other list" ? others
                                                                      : earlier;
        expected.insert(QStringLiteral("audio"), "/");
        expected.insert(QStringLiteral("notes.txt"), "the user's");
        if (!edited.isEmpty()) {
            const QString name = QString::fromUtf8(edited.left(edited.indexOf('\n')));
            const QByteArray mine = edited.mid(edited.indexOf('\n') + 1);
            if (found.value(name) != mine)
                why += QStringLiteral("the user's edit of %1 was undone; ").arg(name);
            found.remove(name);
            expected.remove(name);
            // The earlier copy of that file may go or stay beside.
            found.remove(name.left(name.size() - 4) + QStringLiteral(" (earlier).mp3"));
        }
        // Earlier files kept beside the new ones, where the start could not tell whose a file
        // was: every earlier one must be there, at its name or beside it.
        bool kept = false;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            kept = kept || it.key().contains(QStringLiteral("(earlier)"));
        if (kept) {
            ++keptBoth;
            for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
                const QString beside = it.key().left(it.key().size() - 4) + QStringLiteral(" (earlier).mp3");
                if (found.value(it.key()) != it.value() && found.value(beside) != it.value())
                    why += QStringLiteral("%1 lost; ").arg(it.key());
            }
        } else {
            if (listed != "old list" && listed != "new list" && listed != "other list")
                why += QStringLiteral("no list; ");
            if (found != expected) {
                int mixed = 0;
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    mixed += found.value(it.key()) != it.value();
                for (auto it = found.cbegin(); it != found.cend(); ++it)
                    mixed += !expected.contains(it.key());
                why += QStringLiteral("a mixture (%1 of %2 names wrong beside the %3 list); ")
                           .arg(mixed)
                           .arg(expected.size())
                           .arg(QString::fromUtf8(listed));
            }
        }
        if (!QDir(folder).entryList({QStringLiteral(".exporting-*")}, QDir::Dirs | QDir::Hidden).isEmpty())
            why += QStringLiteral("a private folder left; ");
        if (QFile::exists(record))
            why += QStringLiteral("the record kept a line; ");
        // Nor any of the work's files: a hidden file of a killed write, a folder's lock.
        for (const QString &at : {disk.mountAt, folder}) {
            for (const QString &name : QDir(at).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (name.startsWith(QLatin1String(WholeFile::HiddenPrefix)) ||
                    name == QLatin1String(InstallLock::Name) ||
                    name.startsWith(QLatin1String(".fuse_hidden")))
                    why += QStringLiteral("%1 left; ").arg(name);
            }
        }
        if (!why.isEmpty()) {
            ++failed;
            ++failedByKind[int(kind)];
            std::printf("round %d (%s, killed %s after %d us): %s\n", round, kindName(kind),
                        atInstall ? "in its install" : "from its start", delay, qPrintable(why));
        }
    }
    disk.release();
    std::printf("%d rounds on %s%s, %d failed; earlier files kept beside in %d\n", rounds, qPrintable(system),
                sameDevice ? " (attached again on the same device)" : "", failed, keptBoth);
    std::printf("  %d killed with a private folder left, %d ended with the new export\n", killedMidway,
                endedNew);
    for (const Kind kind : {Kind::Plain, Kind::Edited, Kind::Absent, Kind::Export, Kind::Other})
        std::printf("  %s: %d rounds, %d failed\n", kindName(kind), byKind[int(kind)],
                    failedByKind[int(kind)]);
    return failed == 0 ? 0 : 1;
}
