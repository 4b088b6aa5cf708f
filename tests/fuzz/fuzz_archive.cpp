// Archives unpacked for an import: whatever libarchive reads of the bytes, written only inside
// the folder, as plain files and folders (no link), and within the bounds.

#include "fuzzsupport.h"

#include "setfiles/archiveunpack.h"
#include "setfiles/importlimits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bounds a fuzzer's inputs meet quickly, so that no input writes for long.
    ImportLimits &limits = ImportLimits::active();
    limits.maxUnpackedBytes = 4 * ImportLimits::MiB;
    limits.ratioFreeBytes = ImportLimits::MiB;
    limits.maxEntries = 200;

    const QString folder = Fuzz::emptyFolder();
    const QString archive = QDir(folder).filePath(QStringLiteral("input.zip"));
    const QString into = QDir(folder).filePath(QStringLiteral("out"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return 0;
    }
    QDir().mkpath(into);
    const ArchiveUnpack::Result result = ArchiveUnpack::unpack(archive, into);
    // Nothing came out beside the folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name != QLatin1String("input.zip") && name != QLatin1String("out"))
            std::abort();
    }
    // Inside, only plain files and folders, no more of them and no more bytes than the bounds
    // allow; what a refused archive left may pass its bound by the block that met it.
    qint64 bytes = 0;
    int entries = 0;
    QDirIterator inside(into, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (inside.hasNext()) {
        const QFileInfo entry(inside.next());
        if (entry.isSymLink() || !(entry.isFile() || entry.isDir()))
            std::abort();
        ++entries;
        bytes += entry.isFile() ? entry.size() : 0;
    }
    const qint64 bound =
        qMin(limits.maxUnpackedBytes, qint64(size) * limits.maxRatio + limits.ratioFreeBytes);
    const qint64 slack = result.unpacked() ? 0 : 1024 * 1024;
    if (bytes > bound + slack || entries > limits.maxEntries)
        std::abort();
    return 0;
}
