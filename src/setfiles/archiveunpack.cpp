#include "archiveunpack.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {
struct ReadFree
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteFree
{
    void operator()(archive *a) const { archive_write_free(a); }
};

QString nameOf(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char *local = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(local);
    return QString();
}

bool copyData(archive *from, archive *to)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(from, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN)
            return false;
        if (archive_write_data_block(to, block, size, offset) < ARCHIVE_WARN)
            return false;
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
    const QStringList steps = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !steps.isEmpty() && !steps.contains(QLatin1String(".."));
}

ArchiveUnpack::Result ArchiveUnpack::unpack(const QString &archivePath, const QString &folder)
{
    Result result;
    std::unique_ptr<archive, ReadFree> in(archive_read_new());
    archive_read_support_filter_all(in.get());
    archive_read_support_format_all(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK)
        return result;

    // The name checks below decide; libarchive's own guards stay on beneath them.
    std::unique_ptr<archive, WriteFree> out(archive_write_disk_new());
    archive_write_disk_set_options(out.get(),
                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    const QDir target(folder);
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            return result;
        const QString name = nameOf(entry);
        const mode_t type = archive_entry_filetype(entry);
        const bool link = archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr;
        if (link || (type != AE_IFREG && type != AE_IFDIR) || !isSafeName(name)) {
            result.refused << name;
            continue;
        }
        QString relative = name;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = target.absoluteFilePath(relative);
        archive_entry_set_pathname(entry, QFile::encodeName(path).constData());
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0700 : 0600);
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN)
            return result;
        if (type == AE_IFREG && !copyData(in.get(), out.get()))
            return result;
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN)
            return result;
    }
    result.unpacked = archive_write_close(out.get()) == ARCHIVE_OK;
    return result;
}
