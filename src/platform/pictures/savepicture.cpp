#include "picture.h"

#include "platform/files/wholefile.h"

#include <FreeImage.h>
#include <QFileInfo>

#include <cstring>

namespace {
struct FreeImageInit
{
    FreeImageInit() { FreeImage_Initialise(FALSE); }
    ~FreeImageInit() { FreeImage_DeInitialise(); }
};

void ensureInit()
{
    static FreeImageInit init;
}
} // namespace

bool SavePicture(const QImage &image, const QString &path, int jpegQuality)
{
    if (image.isNull())
        return false;
    ensureInit();
    const QString ext = QFileInfo(path).suffix().toLower();
    const bool jpeg = ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
    const bool bmp = ext == QLatin1String("bmp");
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    FIBITMAP *bitmap = FreeImage_Allocate(src.width(), src.height(), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                          FI_RGBA_BLUE_MASK);
    if (!bitmap)
        return false;
    for (int y = 0; y < src.height(); ++y)
        memcpy(FreeImage_GetScanLine(bitmap, src.height() - 1 - y), src.constScanLine(y),
               size_t(src.width()) * 4);
    FIBITMAP *out = bitmap;
    // A picture without transparency keeps none in the file either.
    if (jpeg || bmp || !image.hasAlphaChannel()) {
        out = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        if (!out)
            return false;
    }
    // Made in memory and written as a whole file: the library's own file writing never says when
    // the disk took only part of it.
    FIMEMORY *memory = FreeImage_OpenMemory();
    BOOL ok = memory && FreeImage_SaveToMemory(jpeg ? FIF_JPEG : (bmp ? FIF_BMP : FIF_PNG), out, memory,
                                               jpeg ? jpegQuality : (bmp ? BMP_DEFAULT : PNG_DEFAULT));
    FreeImage_Unload(out);
    BYTE *bytes = nullptr;
    DWORD size = 0;
    ok = ok && FreeImage_AcquireMemory(memory, &bytes, &size);
    QByteArray encoded;
    if (ok)
        encoded = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    if (memory)
        FreeImage_CloseMemory(memory);
    return ok && WholeFile::writeFile(path, encoded);
}
