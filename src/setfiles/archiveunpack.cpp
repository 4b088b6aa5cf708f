#include "archiveunpack.h"

#include "importlimits.h"

#include "core/languagetext.h"
#include "platform/files/pathutils.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Failure = ArchiveUnpack::Failure;

struct ReadFree
{
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ReadFree>;

// A reader of the archive open on fd, from its start; none when it is no archive of these kinds.
ArchiveReader openReader(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return nullptr;
    ArchiveReader in(archive_read_new());
    archive_read_support_filter_all(in.get());
    // The kinds an archive of sets comes in. Not mtree, among others: its entries name files of
    // this computer, which it would read.
    archive_read_support_format_zip(in.get());
    archive_read_support_format_7zip(in.get());
    archive_read_support_format_rar(in.get());
    archive_read_support_format_rar5(in.get());
    archive_read_support_format_tar(in.get());
    archive_read_support_format_empty(in.get());
    if (archive_read_open_fd(in.get(), fd, 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return in;
}

QString nameOf(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char *local = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(local);
    return QString();
}

// The steps of a name below the folder, "." steps left out: none for the folder itself.
QStringList stepsOf(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList steps = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    steps.removeAll(QStringLiteral("."));
    return steps;
}

// Reads the next header into entry and counts it: Failure::None, or why the unpacking stops. After
// the last entry, entry is null.
Failure nextHeader(archive *in, archive_entry *&entry, int &entries)
{
    const int r = archive_read_next_header(in, &entry);
    if (r == ARCHIVE_EOF) {
        entry = nullptr;
        return Failure::None;
    }
    if (r < ARCHIVE_WARN)
        return Failure::Unreadable;
    if (++entries > ImportLimits::active().maxEntries)
        return Failure::TooManyEntries;
    return Failure::None;
}

// A failure of the entry's own, such as a name too long for the file system or a file where the
// entry needs a folder: that entry alone is passed over. Other failures (a full disk, a file
// system that cannot be written) stop the unpacking.
bool entryOnly(int error)
{
    return error == ENAMETOOLONG || error == EISDIR || error == ENOTDIR || error == EEXIST ||
           error == ELOOP || error == EINVAL || error == EILSEQ;
}

// Makes each missing folder of steps below root; 0, or the errno of the step that failed.
int makeFolders(QByteArray path, const QStringList &steps)
{
    for (const QString &step : steps) {
        path += '/' + QFile::encodeName(step);
        if (::mkdir(path.constData(), 0700) == 0)
            continue;
        if (errno != EEXIST)
            return errno;
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ENOTDIR;
    }
    return 0;
}

// The bytes the entries may still take.
class Budget
{
public:
    Budget(qint64 archiveSize, const QString &folder)
    {
        const ImportLimits &limits = ImportLimits::active();
        const qint64 ratio = qMax(1, limits.maxRatio);
        const qint64 byRatio =
            archiveSize > (std::numeric_limits<qint64>::max() - limits.ratioFreeBytes) / ratio
                ? std::numeric_limits<qint64>::max()
                : limits.ratioFreeBytes + archiveSize * ratio;
        m_allowed = qMin(limits.maxUnpackedBytes, byRatio);
        m_bound = limits.maxUnpackedBytes <= byRatio ? Failure::TooLarge : Failure::TooCompressed;
        m_room = std::numeric_limits<qint64>::max();
        if (limits.checkFreeSpace) {
            QStorageInfo storage(folder);
            storage.refresh();
            m_room = storage.bytesAvailable() - limits.freeSpaceReserve;
        }
    }

    // Takes n more bytes: Failure::None when they fit.
    Failure take(qint64 n)
    {
        if (n > m_allowed - m_used)
            return m_bound;
        if (n > m_room - m_used)
            return Failure::NoSpace;
        m_used += n;
        return Failure::None;
    }
    // Whether n more bytes would fit, without taking them.
    Failure check(qint64 n) const
    {
        if (n > m_allowed - m_used)
            return m_bound;
        if (n > m_room - m_used)
            return Failure::NoSpace;
        return Failure::None;
    }

private:
    qint64 m_allowed = 0;
    qint64 m_room = 0;
    qint64 m_used = 0;
    Failure m_bound = Failure::TooLarge;
};

// Writes size bytes at offset; false with errno set when the system took fewer (a full disk).
bool writeAt(int fd, const char *data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

// Copies the data of the entry just read into fd, holes of a sparse entry kept as holes; asks
// goOn after each block.
Failure copyData(archive *in, int fd, Budget &budget, const std::function<bool(archive *)> &goOn)
{
    qint64 length = 0; // the file's length so far
    for (;;) {
        if (!goOn(in))
            return Failure::Cancelled;
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r < ARCHIVE_WARN)
            return Failure::Unreadable;
        // At its end the entry's length is the offset given (past a last hole, in a sparse one).
        const qint64 end = offset + qint64(size);
        if (offset < 0 || end < offset)
            return Failure::Unreadable;
        if (end > length) {
            const Failure f = budget.take(end - length);
            if (f != Failure::None)
                return f;
        }
        if (r == ARCHIVE_EOF) {
            if (end > length && ::ftruncate(fd, end) != 0)
                return Failure::WriteFailed;
            return Failure::None;
        }
        if (size > 0 && !writeAt(fd, static_cast<const char *>(block), size, offset))
            return Failure::WriteFailed;
        length = qMax(length, end);
    }
}
} // namespace

bool ArchiveUnpack::isSafeName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return false;
    // A drive letter ("C:...") is an absolute path on the system the archive was made on.
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':'))
        return false;
    const QStringList steps = stepsOf(n);
    return !steps.isEmpty() && !steps.contains(QLatin1String(".."));
}

ArchiveUnpack::Result ArchiveUnpack::unpack(const QString &archivePath, const QString &folder,
                                            const Progress &progress)
{
    Result result;
    const auto stop = [&](Failure failure) {
        result.failure = failure;
        return result;
    };
    // A pipe would hold the open, a device never end.
    QFile archiveFile(archivePath);
    if (!OpenRegularFile(archiveFile))
        return result;
    const qint64 archiveSize = archiveFile.size();
    const auto goOn = [&](archive *in) {
        return !progress || progress(qMin(archive_filter_bytes(in, -1), archiveSize), archiveSize);
    };

    Budget budget(archiveSize, folder);
    // The entries are counted, and the sizes their headers give added up, before a file is
    // written: an archive of too many or too large entries writes nothing.
    {
        const ArchiveReader in = openReader(archiveFile.handle());
        if (!in)
            return result;
        Budget declared = budget;
        int entries = 0;
        archive_entry *entry = nullptr;
        for (;;) {
            const Failure f = nextHeader(in.get(), entry, entries);
            if (f != Failure::None)
                return stop(f);
            if (!entry)
                break;
            if (archive_entry_filetype(entry) == AE_IFREG && archive_entry_size_is_set(entry)) {
                const Failure fits = declared.take(archive_entry_size(entry));
                if (fits != Failure::None)
                    return stop(fits);
            }
            // Not a fraction of the bar: counting is quick beside unpacking, but it answers.
            if (progress && !progress(0, archiveSize))
                return stop(Failure::Cancelled);
        }
    }

    const ArchiveReader in = openReader(archiveFile.handle());
    if (!in)
        return result;
    const QByteArray root = QFile::encodeName(QDir(folder).absolutePath());
    int entries = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const Failure header = nextHeader(in.get(), entry, entries);
        if (header != Failure::None)
            return stop(header);
        if (!entry)
            break;
        if (!goOn(in.get()))
            return stop(Failure::Cancelled);
        const QString name = nameOf(entry);
        const mode_t type = archive_entry_filetype(entry);
        const bool link = archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr;
        QStringList steps = stepsOf(name);
        // A folder entry for the folder itself ("./" in a tar) has nothing to make.
        if (type == AE_IFDIR && !link && steps.isEmpty() && !name.isEmpty())
            continue;
        if (link || (type != AE_IFREG && type != AE_IFDIR) || !isSafeName(name)) {
            result.refused << name;
            continue;
        }
        if (type == AE_IFDIR) {
            const int error = makeFolders(root, steps);
            if (error != 0 && !entryOnly(error))
                return stop(Failure::WriteFailed);
            if (error != 0)
                result.refused << name;
            continue;
        }
        // A size the header gives is refused before a byte is written; the bytes that come are
        // counted all the same, whatever the header said.
        if (archive_entry_size_is_set(entry)) {
            const Failure f = budget.check(archive_entry_size(entry));
            if (f != Failure::None)
                return stop(f);
        }
        const QString file = steps.takeLast();
        int error = makeFolders(root, steps);
        int fd = -1;
        if (error == 0) {
            QByteArray path = root;
            for (const QString &step : std::as_const(steps))
                path += '/' + QFile::encodeName(step);
            path += '/' + QFile::encodeName(file);
            fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0)
                error = errno;
        }
        if (error != 0) {
            if (!entryOnly(error))
                return stop(Failure::WriteFailed);
            result.refused << name;
            continue;
        }
        Failure copied = copyData(in.get(), fd, budget, goOn);
        if (::close(fd) != 0 && copied == Failure::None)
            copied = Failure::WriteFailed;
        if (copied != Failure::None)
            return stop(copied);
    }
    result.failure = Failure::None;
    return result;
}

QString ArchiveUnpack::message(Failure failure)
{
    const ImportLimits &limits = ImportLimits::active();
    switch (failure) {
    case Failure::None:
        return QString();
    case Failure::Unreadable:
        return GetLangText("%101%");
    case Failure::TooLarge:
        return GetLangText("archivetoolarge")
            .replace(QLatin1String("%1"), ImportLimits::sizeText(limits.maxUnpackedBytes));
    case Failure::TooCompressed:
        return GetLangText("archiveratio")
            .replace(QLatin1String("%1"), QString::number(limits.maxRatio))
            .replace(QLatin1String("%2"), ImportLimits::sizeText(limits.ratioFreeBytes));
    case Failure::TooManyEntries:
        return GetLangText("archiveentries").replace(QLatin1String("%1"), QString::number(limits.maxEntries));
    case Failure::NoSpace:
        return GetLangText("archivenospace")
            .replace(QLatin1String("%1"), ImportLimits::sizeText(limits.freeSpaceReserve));
    case Failure::WriteFailed:
        return GetLangText("archivewritefailed");
    case Failure::Cancelled:
        break; // as the user asked
    }
    return QString();
}
