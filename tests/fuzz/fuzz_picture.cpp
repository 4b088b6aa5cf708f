// Pictures from files, as a card's picture is read (set pictures and the update service's pictures
// go through the same reader from their bytes), and as the export plans them from their header.
// Metafiles have targets of their own.

#include "fuzzsupport.h"

#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile)
        return 0;
    const QString folder = Fuzz::emptyFolder();
    if (!Fuzz::writeFile(folder, QStringLiteral("picture.jpg"), bytes))
        return 0;
    const QString path = QDir(folder).filePath(QStringLiteral("picture.jpg"));
    const QImage picture = LoadImageFile(path);
    const QSize planned = PictureShownSize(path);
    const qint64 cost = PictureCost(path);
    if (picture.isNull())
        return 0;
    // No picture is kept larger than it is shown, and what the header planned is what was read:
    // the export budgets its memory by it.
    if (qint64(picture.width()) * picture.height() > MaxShownPixels || picture.size() != planned ||
        cost < qint64(picture.width()) * picture.height() * 4)
        std::abort();
    return 0;
}
