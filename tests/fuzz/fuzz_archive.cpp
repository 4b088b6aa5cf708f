// Archives unpacked for an import: whatever libarchive reads of the bytes, written only inside
// the folder and within the bounds.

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
    ArchiveUnpack::unpack(archive, into);
    // Nothing came out beside the folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name != QLatin1String("input.zip") && name != QLatin1String("out"))
            std::abort();
    }
    return 0;
}
