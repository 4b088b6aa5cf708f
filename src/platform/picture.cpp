#include "picture.h"

#include "wholefile.h"

#include <FreeImage.h>
#include <QFile>
#include <QFileInfo>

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

QImage toQImage(FIBITMAP *bitmap)
{
    FIBITMAP *rgba = FreeImage_ConvertTo32Bits(bitmap);
    if (!rgba)
        return QImage();
    const int w = int(FreeImage_GetWidth(rgba));
    const int h = int(FreeImage_GetHeight(rgba));
    QImage image(w, h, QImage::Format_ARGB32);
    if (!image.isNull()) {
        // FreeImage keeps rows bottom-up in BGRA order, which is ARGB32 on little-endian machines.
        for (int y = 0; y < h; ++y)
            memcpy(image.scanLine(y), FreeImage_GetScanLine(rgba, h - 1 - y), size_t(w) * 4);
    }
    FreeImage_Unload(rgba);
    return image;
}
} // namespace

QImage PictureFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    ensureInit();
    FIMEMORY *mem = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData())),
                                         DWORD(bytes.size()));
    if (!mem)
        return QImage();
    QImage result;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem, 0);
    if (fif != FIF_UNKNOWN && FreeImage_FIFSupportsReading(fif)) {
        if (FIBITMAP *bitmap = FreeImage_LoadFromMemory(fif, mem, 0)) {
            result = toQImage(bitmap);
            FreeImage_Unload(bitmap);
        }
    }
    FreeImage_CloseMemory(mem);
    return result;
}

QImage LoadImageFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return QImage();
    return PictureFromBytes(f.readAll());
}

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
