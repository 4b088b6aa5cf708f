#include "jarfile.h"

#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

struct ArchiveReadCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct ArchiveWriteCloser
{
    void operator()(archive *a) const { archive_write_free(a); }
};
struct EntryFree
{
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ArchiveReadCloser>;
using Writer = std::unique_ptr<archive, ArchiveWriteCloser>;

Reader openZip(const QString &path)
{
    // A template is a plain file: a pipe would hold the export for good, a device never end.
    if (IsSpecialFile(path))
        return nullptr;
    Reader r(archive_read_new());
    archive_read_support_format_zip(r.get());
    if (archive_read_open_filename(r.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return r;
}

// A write the disk refuses is kept by the file, whose commit then fails, and the jar stops at the
// next entry; libarchive hears of no failure, as it cannot free an archive whose writes failed
// without leaking its buffers.
la_ssize_t writeTo(archive *, void *device, const void *buffer, size_t length)
{
    static_cast<WholeFile *>(device)->write(static_cast<const char *>(buffer), qint64(length));
    return la_ssize_t(length);
}

QString nameOf(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    return QString::fromLocal8Bit(archive_entry_pathname(entry));
}

// Copies a template entry's data within the bounds: the entry's own, and what is left of the
// template's (total, taken from).
JarFile::WriteResult copyData(archive *from, archive *to, qint64 &total)
{
    char buffer[64 * 1024];
    qint64 entry = JarFile::MaxTemplateEntryBytes;
    for (;;) {
        const la_ssize_t n = archive_read_data(from, buffer, sizeof buffer);
        if (n == 0)
            return JarFile::Written;
        if (n < 0)
            return JarFile::Failed;
        if (n > entry || n > total)
            return JarFile::TemplateTooLarge;
        entry -= n;
        total -= n;
        if (archive_write_data(to, buffer, size_t(n)) != n)
            return JarFile::Failed;
    }
}

bool addEntry(archive *to, const JarFile::Entry &e, time_t now)
{
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), e.name.toUtf8().constData());
    archive_entry_set_mtime(entry.get(), now, 0);
    if (e.file.isEmpty()) {
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
        archive_entry_set_size(entry.get(), 0);
        return archive_write_header(to, entry.get()) == ARCHIVE_OK;
    }
    // A medium of the data folder: a pipe there would hold the export for good, and what is
    // copied is what the entry declares, should the file grow meanwhile.
    QFile file(e.file);
    if (!OpenRegularFile(file))
        return false;
    const qint64 size = file.size();
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    if (archive_write_header(to, entry.get()) != ARCHIVE_OK)
        return false;
    for (qint64 left = size; left > 0;) {
        const QByteArray chunk = file.read(std::min<qint64>(left, 64 * 1024));
        if (chunk.isEmpty() ||
            archive_write_data(to, chunk.constData(), size_t(chunk.size())) != chunk.size())
            return false;
        left -= chunk.size();
    }
    return true;
}

JarFile::WriteResult fillJar(archive *in, archive *jar, const QList<JarFile::Entry> &entries, WholeFile &out)
{
    QSet<QString> added;
    for (const JarFile::Entry &e : entries)
        added.insert(e.name);
    archive_entry *entry = nullptr;
    int status = in ? ARCHIVE_OK : ARCHIVE_EOF;
    qint64 total = JarFile::MaxTemplateBytes;
    while (in && (status = archive_read_next_header(in, &entry)) == ARCHIVE_OK) {
        const QString name = nameOf(entry);
        if (name.isEmpty())
            return JarFile::Failed; // an entry without a name is no jar's
        if (added.contains(name))
            continue; // the export's own entry takes its place
        // A size the entry states past the bounds is refused before anything of it is written.
        if (archive_entry_size_is_set(entry) &&
            (archive_entry_size(entry) > JarFile::MaxTemplateEntryBytes || archive_entry_size(entry) > total))
            return JarFile::TemplateTooLarge;
        if (archive_write_header(jar, entry) != ARCHIVE_OK)
            return JarFile::Failed;
        const JarFile::WriteResult copied = copyData(in, jar, total);
        if (copied != JarFile::Written)
            return copied;
        if (out.failure())
            return JarFile::Failed;
    }
    if (status != ARCHIVE_EOF)
        return JarFile::Failed;
    const time_t now = time_t(QDateTime::currentSecsSinceEpoch());
    for (const JarFile::Entry &e : entries) {
        if (!addEntry(jar, e, now) || out.failure())
            return JarFile::Failed;
    }
    return archive_write_close(jar) == ARCHIVE_OK && !out.failure() ? JarFile::Written : JarFile::Failed;
}

JarFile::WriteResult writeJar(const QString &templatePath, const QList<JarFile::Entry> &entries,
                              WholeFile &out)
{
    Reader in = templatePath.isEmpty() ? nullptr : openZip(templatePath);
    if (!templatePath.isEmpty() && !in)
        return JarFile::Failed;
    Writer jar(archive_write_new());
    archive_write_set_format_zip(jar.get());
    // Phones read plain zip entries: no 64-bit extensions, whatever is known of a size beforehand.
    archive_write_set_format_option(jar.get(), "zip", "zip64", nullptr);
    archive_write_zip_set_compression_deflate(jar.get());
    archive_write_set_bytes_in_last_block(jar.get(), 1);
    if (archive_write_open(jar.get(), &out, nullptr, writeTo, nullptr) != ARCHIVE_OK)
        return JarFile::Failed;
    // A jar given up halfway is closed as it stands when it is freed, which ends its entry and
    // frees its buffers (marking it failed first would leave its entry's compressor behind).
    return fillJar(in.get(), jar.get(), entries, out);
}

} // namespace

JarFile::TemplateState JarFile::checkTemplate(const QString &path)
{
    if (!QFile::exists(path))
        return Missing;
    Reader in = openZip(path);
    archive_entry *entry = nullptr;
    if (!in || archive_read_next_header(in.get(), &entry) != ARCHIVE_OK)
        return NotJar;
    return Usable;
}

JarFile::WriteResult JarFile::write(const QString &templatePath, const QList<Entry> &entries,
                                    const QString &path)
{
    WholeFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return Failed;
    const WriteResult written = writeJar(templatePath, entries, out);
    if (written != Written) {
        out.cancelWriting();
        return written;
    }
    return out.commit() ? Written : Failed;
}
