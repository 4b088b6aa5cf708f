#include "support_exportfolder.h"

#include "platform/files/placedlist.h"
#include "platform/files/wholefile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

const QMap<QString, QByteArray> &earlierExport()
{
    static const QMap<QString, QByteArray> files{{"All.MP3", "old merge"}, {"audio/0001a.mp3", "old clip"}};
    return files;
}

const QMap<QString, QByteArray> &nextExport()
{
    static const QMap<QString, QByteArray> files{{"All.MP3", "new merge"},
                                                 {"audio/0001a.mp3", "new clip"},
                                                 {"audio/0002a.mp3", "new clip 2"},
                                                 {"image/0001.jpg", "new picture"}};
    return files;
}

QStringList treeOf(const QMap<QString, QByteArray> &files)
{
    QStringList entries{"notes.txt=the user's"};
    QSet<QString> folders;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        entries << it.key() + QLatin1Char('=') + QString::fromUtf8(it.value());
        for (QString f = QFileInfo(it.key()).path(); f != QLatin1String("."); f = QFileInfo(f).path())
            folders.insert(f + QLatin1Char('/'));
    }
    entries += QStringList(folders.cbegin(), folders.cend());
    entries.sort();
    return entries;
}

void putFiles(const QString &folder, const QMap<QString, QByteArray> &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        put(folder + QLatin1Char('/') + it.key(), it.value());
}

QStringList privateFoldersIn(const QString &folder)
{
    QStringList found;
    for (const QString &f : QDir(folder).entryList({QStringLiteral(".exporting-*")},
                                                   QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (f != QLatin1String(InstallLock::Name))
            found << folder + QLatin1Char('/') + f;
    }
    return found;
}

QString recordIn(const QTemporaryDir &dir)
{
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    return dir.filePath(QStringLiteral("data/installs.lst"));
}

ExportChild::ExportChild(const QString &folder, const QString &list, const QMap<QString, QByteArray> &files,
                         KilledAt at, const QByteArray &listed)
{
    int said[2];
    int go[2];
    if (::pipe(said) != 0 || ::pipe(go) != 0)
        return;
    // A file is moved in once another entry than before stands at its name: an export may bring
    // the very bytes that stand there already.
    QMap<QString, ino_t> before;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        struct stat info = {};
        before[it.key()] =
            ::lstat(QFile::encodeName(folder + QLatin1Char('/') + it.key()).constData(), &info) == 0
                ? info.st_ino
                : 0;
    }
    m_child = ::fork();
    if (m_child == 0) {
        ::close(said[0]);
        ::close(go[1]);
        WholeFile::useUnnamedFiles(false);
        ExportFolder out(folder);
        bool ok = out.open();
        for (auto it = files.cbegin(); ok && it != files.cend(); ++it)
            ok = QDir().mkpath(QFileInfo(out.staging() + it.key()).path()) &&
                 WholeFile::writeFile(out.staging() + it.key(), it.value());
        WholeFile file(list);
        ok = ok && file.open(QIODevice::WriteOnly) && file.write(listed) == listed.size();
        char c = 0;
        ok = ok && ::write(said[1], "s", 1) == 1 && ::read(go[0], &c, 1) == 1;
        ::_exit(out.install(ok, file) ? 0 : 1);
    }
    ::close(said[1]);
    ::close(go[0]);
    char c = 0;
    m_reached = m_child > 0 && ::read(said[0], &c, 1) == 1;
    if (m_reached && at == KilledAt::Moved) {
        m_held = ::open(QFile::encodeName(QFileInfo(list).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_reached = m_held >= 0 && ::flock(m_held, LOCK_EX) == 0 && ::write(go[1], "g", 1) == 1;
        const auto moved = [&](auto it) {
            const QString path = folder + QLatin1Char('/') + it.key();
            struct stat info = {};
            return ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
                   info.st_ino != before[it.key()] && contentOf(path) == it.value();
        };
        // The files move in the order of their names: the last one in place, all are.
        QElapsedTimer waited;
        waited.start();
        while (m_reached && !files.isEmpty() && !moved(std::prev(files.cend())) &&
               ::waitpid(m_child, nullptr, WNOHANG) == 0 && waited.elapsed() < 120000)
            ::usleep(500);
        for (auto it = files.cbegin(); m_reached && it != files.cend(); ++it)
            m_reached = moved(it);
    }
    ::close(said[0]);
    m_go = go[1];
}

ExportChild::~ExportChild()
{
    kill();
}

void ExportChild::kill()
{
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    m_child = -1;
    letGo();
}

bool ExportChild::finish()
{
    if (m_child <= 0)
        return false;
    if (m_go >= 0 && m_held < 0)
        ::write(m_go, "g", 1); // held before its install: on it goes
    letGo();
    int status = 0;
    const bool done =
        ::waitpid(m_child, &status, 0) == m_child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m_child = -1;
    return done;
}

void ExportChild::letGo()
{
    if (m_held >= 0)
        ::close(m_held);
    m_held = -1;
    if (m_go >= 0)
        ::close(m_go);
    m_go = -1;
}

bool killExport(const QString &folder, const QString &list, const QMap<QString, QByteArray> &files,
                KilledAt at, const QByteArray &listed)
{
    ExportChild child(folder, list, files, at, listed);
    return child.reached();
}

void undoMoves(const QString &folder, const QStringList &names)
{
    const QStringList left = privateFoldersIn(folder);
    QCOMPARE(left.size(), 1);
    for (const QString &name : names) {
        const QString target = folder + QLatin1Char('/') + name;
        const QString aside = left.first() + QLatin1Char('/') + QLatin1String(ExportFolder::AsideFolder) +
                              QLatin1Char('/') + name;
        QVERIFY(QFile::rename(target, left.first() + QLatin1Char('/') + name));
        if (QFileInfo::exists(aside))
            QVERIFY(QFile::rename(aside, target));
    }
}

void editList(const QString &folder, const std::function<QByteArray(const QList<QByteArray> &fields)> &edit)
{
    const QStringList left = privateFoldersIn(folder);
    QCOMPARE(left.size(), 1);
    const QString path = left.first() + QLatin1Char('/') + QLatin1String(ExportFolder::PlacedName);
    const QList<QByteArray> lines = contentOf(path).split('\n');
    QByteArray edited;
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            edited += edit(line.split(' ')) + '\n';
    }
    put(path, edited);
}

void shiftDevices(const QString &folder)
{
    editList(folder, [](QList<QByteArray> fields) {
        if (fields.size() > 2 &&
            QList<QByteArray>{"own", "file", "folder", "beside"}.contains(fields.first()))
            fields[1] = QByteArray::number(fields.at(1).toULongLong() + 1);
        return fields.join(' ');
    });
}

void renumberFiles(const QString &folder)
{
    editList(folder, [](QList<QByteArray> fields) {
        if (fields.size() > 3 && QList<QByteArray>{"own", "file", "folder"}.contains(fields.first()))
            fields[2] = QByteArray::number(fields.at(2).toULongLong() + 1000);
        return fields.join(' ');
    });
}

void copyKeepingTime(const QString &path)
{
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    const QString copy = path + QStringLiteral(".copy");
    put(copy, contentOf(path));
    const timespec times[2] = {info.st_atim, info.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    struct stat now = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
    QVERIFY(now.st_ino != info.st_ino);
}

bool refuseRenameFlags()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args) + 4 * sizeof(__u64)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool withoutRenameFlags(const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(refuseRenameFlags() && work() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void secondForm(const QString &folder)
{
    editList(folder, [](QList<QByteArray> fields) {
        if (fields.first().startsWith("quendal-placed"))
            return QByteArray("quendal-placed 2");
        if (fields.first() == "added")
            fields.first() = "file";
        return fields.join(' ');
    });
}

void earlierForm(const QString &folder)
{
    secondForm(folder);
    editList(folder, [](QList<QByteArray> fields) {
        if (fields.first().startsWith("quendal-placed"))
            return QByteArray("quendal-placed 1");
        if ((fields.first() == "own" || fields.first() == "file") && fields.size() == 8)
            fields.removeAt(6);
        if (fields.first() == "beside" && fields.size() == 7)
            fields = {fields.first(), fields.last()};
        return fields.join(' ');
    });
}

void rewriteKeepingTime(const QString &path, const QByteArray &bytes)
{
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(qint64(bytes.size()), qint64(info.st_size));
    put(path, bytes);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

bool failSwaps()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args) + 4 * sizeof(__u64)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, RENAME_EXCHANGE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool exportInto(const QString &folder, const QString &list, bool ready,
                const QMap<QString, QByteArray> &files)
{
    ExportFolder out(folder);
    if (!out.open())
        return false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QDir().mkpath(QFileInfo(out.staging() + it.key()).path());
        if (!WholeFile::writeFile(out.staging() + it.key(), it.value()))
            return false;
    }
    WholeFile file(list);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("new list");
    return out.install(ready, file);
}

QStringList leftoversIn(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(QLatin1String(ExportFolder::StagingPrefix)) ||
            name.startsWith(QLatin1String(".fuse_hidden")))
            found << QDir(root).relativeFilePath(it.filePath());
    }
    return found;
}
