// Pictures from bytes: card and set pictures, the update service's pictures.

#include "fuzzsupport.h"

#include "platform/picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QImage picture = PictureFromBytes(Fuzz::bytes(data, size));
    if (!picture.isNull() && (picture.width() > MaxPictureSide || picture.height() > MaxPictureSide ||
                              qint64(picture.width()) * picture.height() > MaxPicturePixels))
        std::abort();
    return 0;
}
