// Enhanced metafiles (EMF) from bytes: card and set pictures, drops and the clipboard.

#include "fuzzsupport.h"

#include "platform/metafile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(); // the SVG is drawn with text and pictures
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::Emf)
        return 0;
    const QImage picture = MetafileReader::read(bytes);
    if (!picture.isNull() && (picture.width() > MaxPictureSide || picture.height() > MaxPictureSide ||
                              qint64(picture.width()) * picture.height() > MetafileReader::MaxPixels))
        std::abort();
    return 0;
}
