// Pictures from bytes: card and set pictures, the update service's pictures.

#include "fuzzsupport.h"

#include "platform/picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QImage picture = PictureFromBytes(Fuzz::bytes(data, size));
    // No picture is kept larger than it is shown.
    if (!picture.isNull() && qint64(picture.width()) * picture.height() > MaxShownPixels)
        std::abort();
    return 0;
}
