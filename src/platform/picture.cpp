#include "picture.h"

#include "metafile.h"
#include "pathutils.h"
#include "wholefile.h"

#include <FreeImage.h>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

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

bool withinBound(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}

quint16 littleEndian16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

// FreeImage cannot read a GIF's size without decoding it: the logical screen and the first frame
// (the picture FreeImage gives) are read here. False for a header that ends early.
bool gifWithinBound(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13 || !withinBound(littleEndian16(b + 6), littleEndian16(b + 8)))
        return false;
    qsizetype at = 13;
    if (b[10] & 0x80)
        at += 3 * (qsizetype(2) << (b[10] & 7)); // the global colour table
    while (at < n) {
        if (b[at] == 0x2C) // an image descriptor: left, top, width, height
            return at + 9 <= n && withinBound(littleEndian16(b + at + 5), littleEndian16(b + at + 7));
        if (b[at] != 0x21 || at + 2 > n) // neither an extension: no frame
            return false;
        at += 2; // the introducer and the label, then sub-blocks up to an empty one
        while (at < n && b[at] != 0)
            at += 1 + b[at];
        ++at;
    }
    return false;
}

quint32 littleEndian32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint32 bigEndian32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// FreeImage reads an icon's size from its directory but decodes the first icon at the size its
// own bitmap or PNG header gives: that header is the one read here. False when it lies outside
// the bytes.
bool iconWithinBound(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 22)
        return false;
    const qint64 at = littleEndian32(b + 18); // where the first icon's image starts
    if (at + 24 > n)
        return false;
    if (bytes.mid(at, 8) == QByteArray("\x89PNG\r\n\x1A\n", 8))
        return withinBound(bigEndian32(b + at + 16), bigEndian32(b + at + 20));
    // A bitmap header: the height counts the picture and its mask.
    const auto width = qint64(qint32(littleEndian32(b + at + 4)));
    const auto height = qint64(qint32(littleEndian32(b + at + 8)));
    return withinBound(std::abs(width), std::abs(height));
}

// Whether the picture's header gives a size within the bound, read without decoding the pixels.
bool headerWithinBound(FREE_IMAGE_FORMAT fif, FIMEMORY *mem, const QByteArray &bytes)
{
    if (fif == FIF_GIF)
        return gifWithinBound(bytes);
    if (fif == FIF_ICO && !iconWithinBound(bytes))
        return false;
    if (fif == FIF_KOALA) // always 320 by 200
        return true;
    if (!FreeImage_FIFSupportsNoPixels(fif))
        return false;
    FIBITMAP *header = FreeImage_LoadFromMemory(fif, mem, FIF_LOAD_NOPIXELS);
    if (!header)
        return false;
    const bool within = withinBound(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
    FreeImage_Unload(header);
    FreeImage_SeekMemory(mem, 0, SEEK_SET);
    return within;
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
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile)
        return MetafileReader::read(bytes);
    ensureInit();
    FIMEMORY *mem = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData())),
                                         DWORD(bytes.size()));
    if (!mem)
        return QImage();
    QImage result;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem, 0);
    if (fif != FIF_UNKNOWN && FreeImage_FIFSupportsReading(fif) && headerWithinBound(fif, mem, bytes)) {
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
    if (!OpenRegularFile(f) || f.size() == 0 || f.size() > MaxPictureFileBytes)
        return QImage();
    return PictureFromBytes(f.read(f.size()));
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
