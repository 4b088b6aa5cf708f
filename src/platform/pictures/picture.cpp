#include "picture.h"

#include "gifreader.h"
#include "jpegreader.h"
#include "metafile.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "rowshrinker.h"

// libpng first: FreeImage's header names one of its settings too.
#include <png.h>
#include <tiffio.h>

#include <FreeImage.h>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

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

quint32 littleEndian32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint32 bigEndian32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The size of an icon's first picture, read from that picture's own bitmap or PNG header (the
// one a reader decodes, whatever the directory says). Empty when the header lies outside the
// bytes, or has a bit count that bitmaps have no layout for, or no size: a reader's buffers are
// made from these fields.
QSize iconSize(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 22)
        return QSize();
    const qint64 at = littleEndian32(b + 18); // where the first icon's image starts
    if (at + 24 > n)
        return QSize();
    if (bytes.mid(at, 8) == QByteArray("\x89PNG\r\n\x1A\n", 8))
        return QSize(int(qMin<quint32>(bigEndian32(b + at + 16), INT_MAX)),
                     int(qMin<quint32>(bigEndian32(b + at + 20), INT_MAX)));
    if (at + 16 > n)
        return QSize();
    // A bitmap header: the height counts the picture and its mask.
    const auto width = qint32(littleEndian32(b + at + 4));
    const auto height = qint32(littleEndian32(b + at + 8));
    const int bits = littleEndian16(b + at + 14);
    if (width <= 0 || height <= 0 ||
        !(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return QSize();
    return QSize(width, height / 2 > 0 ? height / 2 : 1);
}

QSize pngSize(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    if (bytes.size() < 24 || bytes.mid(12, 4) != "IHDR")
        return QSize();
    return QSize(int(qMin<quint32>(bigEndian32(b + 16), INT_MAX)),
                 int(qMin<quint32>(bigEndian32(b + 20), INT_MAX)));
}

// A TIFF read from bytes in memory, its errors kept quiet and no single allocation beyond what a
// band of the largest picture needs.
struct TiffSource
{
    const uchar *data;
    toff_t size;
    toff_t at = 0;
};

tmsize_t tiffRead(thandle_t handle, void *buffer, tmsize_t n)
{
    auto *s = static_cast<TiffSource *>(handle);
    const toff_t left = s->at < s->size ? s->size - s->at : 0;
    const auto count = tmsize_t(qMin<toff_t>(toff_t(qMax<tmsize_t>(n, 0)), left));
    memcpy(buffer, s->data + s->at, size_t(count));
    s->at += toff_t(count);
    return count;
}

tmsize_t tiffWrite(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *s = static_cast<TiffSource *>(handle);
    const toff_t base = whence == SEEK_CUR ? s->at : (whence == SEEK_END ? s->size : 0);
    if (offset > std::numeric_limits<toff_t>::max() - base)
        return toff_t(-1);
    s->at = base + offset;
    return s->at;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffSource *>(handle)->size;
}

int tiffMap(thandle_t handle, void **base, toff_t *size)
{
    auto *s = static_cast<TiffSource *>(handle);
    *base = const_cast<uchar *>(s->data);
    *size = s->size;
    return 1;
}

void tiffUnmap(thandle_t, void *, toff_t) {}

int tiffQuiet(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct TiffFile
{
    TiffSource source;
    TIFF *tif = nullptr;

    explicit TiffFile(const QByteArray &bytes)
        : source{reinterpret_cast<const uchar *>(bytes.constData()), toff_t(bytes.size())}
    {
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, MaxWholeDecodeBytes);
        TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
        tif = TIFFClientOpenExt("picture", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                tiffMap, tiffUnmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffFile()
    {
        if (tif)
            TIFFClose(tif);
    }
    TiffFile(const TiffFile &) = delete;
    TiffFile &operator=(const TiffFile &) = delete;

    QSize size() const
    {
        uint32_t w = 0, h = 0;
        if (!tif || !TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
            return QSize();
        return QSize(int(qMin<uint32_t>(w, INT_MAX)), int(qMin<uint32_t>(h, INT_MAX)));
    }
};

// PNG through libpng, row by row into the shrinker: a picture of any depth is held only at the
// size it is shown at (interlaced ones, whose rows come in passes, whole within the bound).
struct PngSource
{
    const uchar *data;
    size_t size;
    size_t at = 0;
};

void pngSource(png_structp png, png_bytep out, size_t n)
{
    auto *s = static_cast<PngSource *>(png_get_io_ptr(png));
    if (n > s->size - s->at)
        png_error(png, "the picture ends early");
    memcpy(out, s->data + s->at, n);
    s->at += n;
}

[[noreturn]] void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

struct PngRead
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source;
    QSize kept; // the size the rows are shrunk to
    std::optional<RowShrinker> shrinker;
    std::vector<quint32> row;
    QImage whole;
};

// Everything this touches lives in read: a jump back from libpng's error leaves nothing of this
// frame half made.
bool readPngRows(PngRead &read)
{
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    png_structp png = read.png;
    png_infop info = read.info;
    png_set_read_fn(png, &read.source, pngSource);
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    png_set_chunk_cache_max(png, 256);
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (!withinBound(width, height))
        return false;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png); // with the filler: ARGB32 in a little-endian machine's memory
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;
    const QSize size{int(width), int(height)};
    if (read.kept.isEmpty() || read.kept.width() > size.width() || read.kept.height() > size.height())
        return false; // another size than the header told the plan
    read.shrinker.emplace(size, read.kept, false);
    if (read.shrinker->isNull())
        return false;
    if (passes == 1) {
        read.row.resize(width);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(read.row.data()), nullptr);
            read.shrinker->add(read.row.data());
        }
        return true;
    }
    if (qint64(width) * height * 4 > MaxWholeDecodeBytes)
        return false;
    read.whole = QImage(size, QImage::Format_ARGB32);
    if (read.whole.isNull())
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, read.whole.scanLine(int(y)), nullptr);
    for (png_uint_32 y = 0; y < height; ++y)
        read.shrinker->add(reinterpret_cast<const quint32 *>(read.whole.constScanLine(int(y))));
    read.whole = QImage();
    return true;
}

QImage decodePng(const QByteArray &bytes, QSize kept)
{
    PngRead read;
    read.kept = kept;
    read.source = {reinterpret_cast<const uchar *>(bytes.constData()), size_t(bytes.size())};
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (!read.png)
        return QImage();
    read.info = png_create_info_struct(read.png);
    const bool ok = read.info && readPngRows(read);
    png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr, nullptr);
    return ok ? read.shrinker->take() : QImage();
}

// A TIFF sample as 8 bits.
template <typename Sample> quint32 tiffChannel(const uchar *p)
{
    Sample v;
    memcpy(&v, p, sizeof v);
    if constexpr (std::is_same_v<Sample, float>)
        return v > 0.0f ? (v < 1.0f ? quint32(v * 255.0f + 0.5f) : 255u) : 0u; // NaN too is 0
    else if constexpr (std::is_same_v<Sample, quint16>)
        return quint32((v * 255u + 32767u) / 65535u);
    else
        return v;
}

// A line of grey or RGB samples, with or without alpha, as ARGB32.
template <typename Sample>
PIXEL_LOOP void tiffLine(const uchar *p, int width, int spp, bool grey, bool alpha, quint32 *out)
{
    constexpr int step = sizeof(Sample);
    for (int x = 0; x < width; ++x, p += spp * step) {
        const quint32 r = tiffChannel<Sample>(p);
        const quint32 g = grey ? r : tiffChannel<Sample>(p + step);
        const quint32 b = grey ? r : tiffChannel<Sample>(p + 2 * step);
        const quint32 a = alpha ? tiffChannel<Sample>(p + (spp - 1) * step) : 0xFF;
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// Whether every strip or tile of a TIFF has bytes and lies whole within the file: libtiff makes
// its buffers for the picture the directory claims before it finds that the data is not there.
bool tiffDataWithin(TIFF *tif, quint64 fileSize)
{
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        int failed = 0;
        const quint64 offset = TIFFGetStrileOffsetWithErr(tif, i, &failed);
        const quint64 bytes = TIFFGetStrileByteCountWithErr(tif, i, &failed);
        if (failed || bytes == 0 || offset > fileSize || bytes > fileSize - offset)
            return false;
    }
    return true;
}

// Whether a TIFF's bytes can hold the picture its directory claims, at the most its compression
// makes of a byte: libtiff makes the whole picture, and each row of it, of whatever data there is.
// Compressions without such a most (JPEG, whose arithmetic codes take less than a bit a block, and
// the newer ones) are read as long as their data decodes.
bool tiffDataCanFill(TIFF *tif, QSize size, quint64 fileSize)
{
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, spp = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    const quint64 planes = planar == PLANARCONFIG_SEPARATE ? spp : 1;
    quint64 perByte = 0;
    switch (compression) {
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // A row the same as the one above it takes a bit, whatever its width.
        return quint64(size.height()) * planes <= 8 * fileSize;
    case COMPRESSION_NONE:
        perByte = 1;
        break;
    case COMPRESSION_PACKBITS:
        perByte = 64; // a run of 128 bytes in two
        break;
    case COMPRESSION_LZW:
        perByte = 2731; // codes of 12 bits at most 4,096 bytes long
        break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        perByte = 1032; // a match of 258 bytes in two bits
        break;
    default:
        return true;
    }
    const quint64 decoded = TIFFIsTiled(tif)
                                ? quint64(TIFFTileSize64(tif)) * TIFFNumberOfTiles(tif)
                                : quint64(TIFFScanlineSize64(tif)) * quint64(size.height()) * planes;
    return decoded / perByte <= fileSize;
}

// How a TIFF is read, from its directory. Grey and RGB pictures of 8 or 16 bits or of floating
// point samples are read line by line; every other kind through libtiff's RGBA reader, a strip or
// a row of tiles at a time.
struct TiffLayout
{
    bool lines = false;
    int spp = 1;
    int bits = 8;
    bool real = false;
    bool grey = false;
    bool alpha = false;
    uint32_t band = 0; // the rows the RGBA reader gives at a time
    int orientation = 1;
    // The bytes reading takes beside the picture kept; 0 when it cannot be read within the bounds.
    qint64 working = 0;
    qint64 costly = 0; // what reading would take when that is past the bound
};

// The most bytes a TIFF's pixel may take in all its samples: four of floating point, or eight of
// 16 bits. libtiff decodes every sample of every pixel, however few a picture shows, and a few
// kilobytes of zstd hold hundreds of megabytes of them.
constexpr int MaxTiffPixelBytes = 16;

TiffLayout tiffLayout(TIFF *tif, QSize size, quint64 fileSize)
{
    TiffLayout layout;
    if (!tiffDataWithin(tif, fileSize) || !tiffDataCanFill(tif, size, fileSize))
        return layout;
    uint16_t spp = 1, bits = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, photometric = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    if (qint64(spp) * ((bits + 7) / 8) > MaxTiffPixelBytes)
        return layout;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    layout.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    const qint64 w = size.width();
    layout.spp = spp;
    layout.bits = bits;
    layout.real = format == SAMPLEFORMAT_IEEEFP && bits == 32;
    layout.grey = photometric == PHOTOMETRIC_MINISBLACK && spp >= 1;
    const bool rgb = photometric == PHOTOMETRIC_RGB && spp >= 3;
    layout.alpha = (layout.grey && spp == 2) || (rgb && spp == 4);
    layout.lines = hasPhotometric && !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG &&
                   (layout.grey || rgb) && spp <= 4 &&
                   (layout.real || (format == SAMPLEFORMAT_UINT && (bits == 8 || bits == 16)));
    if (layout.lines) {
        const auto line = qint64(TIFFScanlineSize64(tif));
        if (line == w * spp * (bits / 8))
            layout.working = line + w * 4;
        return layout;
    }
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message))
        return layout;
    qint64 buffer = 0; // a strip or tile as libtiff decodes it
    if (TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        if (tw == 0 || th == 0 || tw > uint32_t(MaxPictureSide) || th > uint32_t(MaxPictureSide))
            return layout;
        layout.band = th;
        buffer = qint64(TIFFTileSize64(tif));
    } else {
        uint32_t perStrip = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &perStrip);
        layout.band = qBound<uint32_t>(1, perStrip, uint32_t(size.height()));
        buffer = qint64(TIFFStripSize64(tif));
    }
    const qint64 raster = w * layout.band * 4;
    if (buffer > 0 && raster + buffer <= MaxWholeDecodeBytes)
        layout.working = raster + buffer + w * 4;
    else if (buffer > 0)
        layout.costly = raster + buffer + w * 4;
    return layout;
}

// A row of libtiff's RGBA reader (ABGR, alpha multiplied in) as ARGB32.
PIXEL_LOOP void abgrToArgb(const quint32 *in, int width, quint32 *out)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        out[x] = (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
    }
}

// TIFF through libtiff, in bands into the shrinker, its rows as the file stores them.
QImage decodeTiff(const QByteArray &bytes, QSize kept)
{
    TiffFile file(bytes);
    const QSize size = file.size();
    if (!file.tif || !withinBound(size.width(), size.height()) || kept.isEmpty() ||
        kept.width() > size.width() || kept.height() > size.height())
        return QImage();
    TIFF *tif = file.tif;
    const TiffLayout layout = tiffLayout(tif, size, quint64(bytes.size()));
    if (layout.working == 0)
        return QImage();
    const int w = size.width();
    const int h = size.height();
    std::vector<quint32> row(static_cast<size_t>(w));
    if (layout.lines) {
        std::vector<uchar> line(size_t(w) * size_t(layout.spp) * size_t(layout.bits / 8));
        RowShrinker shrinker(size, kept, false);
        if (shrinker.isNull())
            return QImage();
        const int pixelBytes = layout.spp * (layout.bits / 8);
        for (int y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) < 0)
                return QImage();
            // A row of one colour is turned into pixels once.
            const int width = RowShrinker::uniform(line.data(), w, pixelBytes) ? 1 : w;
            if (layout.real)
                tiffLine<float>(line.data(), width, layout.spp, layout.grey, layout.alpha, row.data());
            else if (layout.bits == 16)
                tiffLine<quint16>(line.data(), width, layout.spp, layout.grey, layout.alpha, row.data());
            else
                tiffLine<quint8>(line.data(), width, layout.spp, layout.grey, layout.alpha, row.data());
            if (width == 1)
                shrinker.addUniform(row[0], 1);
            else
                shrinker.add(row.data());
        }
        return shrinker.take();
    }
    char message[1024];
    RowShrinker shrinker(size, kept, true);
    TIFFRGBAImage image;
    // A strip or tile that cannot be decoded ends the reading, as a line does above: libtiff would
    // go on and make the rest of the picture of nothing.
    if (shrinker.isNull() || !TIFFRGBAImageBegin(&image, tif, 1, message))
        return QImage();
    // The rows as stored, top down, whatever the orientation says: the picture kept is turned.
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;
    // Not filled first: libtiff writes every pixel of it, and the picture may be large.
    const auto band = std::make_unique_for_overwrite<quint32[]>(size_t(w) * layout.band);
    bool ok = true;
    for (uint32_t y = 0; ok && y < uint32_t(h); y += layout.band) {
        const uint32_t rows = qMin<uint32_t>(layout.band, uint32_t(h) - y);
        image.row_offset = int(y);
        image.col_offset = 0;
        ok = TIFFRGBAImageGet(&image, band.get(), uint32_t(w), rows);
        for (uint32_t k = 0; ok && k < rows; ++k) {
            const quint32 *in = band.get() + size_t(k) * size_t(w);
            const int width = RowShrinker::uniform(in, w, 4) ? 1 : w;
            abgrToArgb(in, width, row.data());
            if (width == 1)
                shrinker.addUniform(row[0], 1);
            else
                shrinker.add(row.data());
        }
    }
    TIFFRGBAImageEnd(&image);
    return ok ? shrinker.take() : QImage();
}

// The formats read, told apart by their first bytes: the one place a reader is chosen.
enum class Kind { Unread, Jpeg, Png, Gif, Bmp, Icon, Tiff, Webp };

Kind kindOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return Kind::Jpeg;
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return Kind::Png;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return Kind::Gif;
    if (bytes.startsWith("BM"))
        return Kind::Bmp;
    if (bytes.startsWith(QByteArray("\0\0\1\0", 4)) || bytes.startsWith(QByteArray("\0\0\2\0", 4)))
        return Kind::Icon;
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        return Kind::Tiff;
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return Kind::Webp;
    return Kind::Unread;
}

const char *qtFormat(Kind kind)
{
    switch (kind) {
    case Kind::Gif:
        return "gif";
    case Kind::Bmp:
        return "bmp";
    case Kind::Icon:
        return "ico";
    case Kind::Webp:
        return "webp";
    default:
        return nullptr;
    }
}

QSize qtHeaderSize(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.size();
}

// Whether an EXIF orientation turns the picture a quarter: its sides swap.
bool turnsQuarter(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// A picture as its EXIF orientation says it is seen: 2 to 4 mirror it, 5 to 8 turn it a quarter
// (5 and 7 mirrored as well).
QImage turned(QImage image, int orientation)
{
    switch (orientation) {
    case 2:
        image.mirror(true, false);
        return image;
    case 3:
        image.mirror(true, true);
        return image;
    case 4:
        image.mirror(false, true);
        return image;
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// How a picture is decoded, read from its header: the size it claims, the size the reader gives
// (a JPEG's DCT scaling), the size kept, the size shown (the kept one as its orientation turns
// it), and the bytes the reader works in besides the picture.
struct Plan
{
    Kind kind = Kind::Unread;
    QSize claimed;
    QSize decoded;
    QSize kept;
    QSize shown;
    int eighths = 8; // a JPEG's scale in the decoder
    int orientation = 1;
    qint64 working = 0;
    // Refused for its memory: what decoding would take, and the bound it passes.
    qint64 costly = 0;
    qint64 budget = 0;

    bool ok() const { return !shown.isEmpty(); }
    qint64 cost() const { return ok() ? qint64(shown.width()) * shown.height() * 4 + working : 0; }
};

// The size kept of a picture of the claimed size that is shown within a size (as its orientation
// turns it; none: as large as it is kept): pixels enough for that on both sides, never more than
// kept.
QSize keptWithin(QSize claimed, QSize kept, QSize within, int orientation)
{
    if (within.isEmpty() || kept.isEmpty())
        return kept;
    const QSize wanted = turnsQuarter(orientation) ? within.transposed() : within;
    return claimed.scaled(wanted, Qt::KeepAspectRatioByExpanding).boundedTo(kept).expandedTo(QSize(1, 1));
}

// The size a JPEG is kept at: what the bound keeps of any picture, and no side longer than any
// other picture may have.
QSize keptJpegSize(QSize claimed)
{
    const QSize kept = PictureShownSize(claimed);
    if (kept.width() <= MaxPictureSide && kept.height() <= MaxPictureSide)
        return kept;
    return claimed.scaled(MaxPictureSide, MaxPictureSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Plan planJpeg(const QByteArray &bytes, QSize within)
{
    Plan plan;
    plan.kind = Kind::Jpeg;
    const JpegReader::Header header = JpegReader::header(bytes);
    const int w = header.size.width();
    const int h = header.size.height();
    plan.claimed = header.size;
    if (w <= 0 || h <= 0 || w > MaxJpegSide || h > MaxJpegSide || qint64(w) * h > MaxJpegPixels)
        return plan;
    if (header.coefficientBytes > JpegReader::MaxCoefficientBytes) {
        plan.costly = header.coefficientBytes;
        plan.budget = JpegReader::MaxCoefficientBytes;
        return plan;
    }
    plan.kept = keptWithin(plan.claimed, keptJpegSize(plan.claimed), within, header.orientation);
    // The decoder's smallest scale that gives no less than is kept; the rest is shrunk smoothly.
    plan.eighths = 1;
    while (plan.eighths < 8 &&
           (JpegReader::scaledSize(plan.claimed, plan.eighths).width() < plan.kept.width() ||
            JpegReader::scaledSize(plan.claimed, plan.eighths).height() < plan.kept.height()))
        ++plan.eighths;
    plan.decoded = JpegReader::scaledSize(plan.claimed, plan.eighths);
    plan.orientation = header.orientation;
    // The coefficients held whole, and the decoder's rows: a band of each component's samples.
    plan.working = header.coefficientBytes + qint64(plan.decoded.width()) * 4 * 32;
    return plan;
}

// fileSize: the size of the file whose first bytes these are, or -1 when they are all of it;
// within: the size the picture is shown at, when it is decoded for that alone (see keptWithin).
Plan planFor(const QByteArray &bytes, qint64 fileSize = -1, QSize within = QSize())
{
    Plan plan;
    plan.kind = kindOf(bytes);
    qint64 working = 0; // a reader's working bytes, where its header tells them
    switch (plan.kind) {
    case Kind::Unread:
        return plan;
    case Kind::Jpeg:
        plan = planJpeg(bytes, within);
        break;
    case Kind::Gif: {
        // The frame alone is decoded whole, and placed on the screen at the size kept; a frame
        // whose data cannot fill it, or does not, is damaged. From a file's first bytes, data
        // that runs on past them is read only when the picture is.
        const GifReader::Header header = GifReader::header(bytes);
        if (!GifReader::dataCanFill(header) || !GifReader::dataFills(bytes, header, fileSize > bytes.size()))
            return plan;
        plan.claimed = header.size;
        const qint64 frame = qint64(header.frame.width()) * header.frame.height() * 4;
        if (frame > MaxWholeDecodeBytes)
            return plan;
        const bool whole = header.frame == QRect(QPoint(0, 0), header.size);
        working = whole && PictureShownSize(header.size) == header.size ? 0 : 2 * frame;
        break;
    }
    case Kind::Icon:
        plan.claimed = iconSize(bytes);
        break;
    case Kind::Png:
        plan.claimed = pngSize(bytes);
        if (withinBound(plan.claimed.width(), plan.claimed.height())) {
            // A few rows; an interlaced picture, whose rows come in passes, whole besides.
            const bool interlaced = bytes.size() > 28 && bytes.at(28) != 0;
            working = qint64(plan.claimed.width()) * 4 * (8 + (interlaced ? plan.claimed.height() : 0));
        }
        break;
    case Kind::Tiff: {
        const TiffFile file(bytes);
        plan.claimed = file.size();
        if (!file.tif || !withinBound(plan.claimed.width(), plan.claimed.height()))
            return plan;
        const TiffLayout layout =
            tiffLayout(file.tif, plan.claimed, quint64(fileSize < 0 ? bytes.size() : fileSize));
        if (layout.working == 0) {
            plan.costly = layout.costly;
            plan.budget = MaxWholeDecodeBytes;
            return plan;
        }
        working = layout.working;
        plan.orientation = layout.orientation;
        break;
    }
    default:
        plan.claimed = qtHeaderSize(bytes, qtFormat(plan.kind));
    }
    const int w = plan.claimed.width();
    const int h = plan.claimed.height();
    if (plan.kind != Kind::Jpeg) {
        if (!withinBound(w, h))
            return plan;
        plan.decoded = plan.claimed;
        plan.kept = keptWithin(plan.claimed, PictureShownSize(plan.claimed), within, plan.orientation);
        const qint64 whole = qint64(w) * h * 4;
        if (plan.kind == Kind::Png || plan.kind == Kind::Tiff || plan.kind == Kind::Gif) {
            plan.working = working;
        } else if (whole > MaxWholeDecodeBytes) {
            plan.costly = whole; // the reader gives only the whole picture
            plan.budget = MaxWholeDecodeBytes;
            return plan;
        } else {
            plan.working = plan.kept == plan.claimed ? 0 : whole;
        }
    }
    if (plan.kept.isEmpty())
        return plan;
    plan.shown = turnsQuarter(plan.orientation) ? plan.kept.transposed() : plan.kept;
    // A quarter turn makes a copy of the picture kept, once the reader is done.
    if (turnsQuarter(plan.orientation))
        plan.working = qMax(plan.working, qint64(plan.kept.width()) * plan.kept.height() * 4);
    return plan;
}

void ensureReaders()
{
    static const bool once = [] {
        QImageReader::setAllocationLimit(int(MaxWholeDecodeBytes / (1024 * 1024)));
        return true;
    }();
    Q_UNUSED(once);
}

QImage decodeWithToolkit(const QByteArray &bytes, const Plan &plan)
{
    ensureReaders();
    if (plan.kind == Kind::Gif)
        return GifReader::read(bytes, plan.kept);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, qtFormat(plan.kind));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.size() != plan.kept)
        image = image.scaled(plan.kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.convertTo(QImage::Format_ARGB32);
    return image;
}

// A JPEG through libjpeg at the plan's scale, its rows into the shrinker.
QImage decodeJpeg(const QByteArray &bytes, const Plan &plan)
{
    RowShrinker shrinker(plan.decoded, plan.kept, false);
    if (shrinker.isNull() || !JpegReader::readRows(
                                 bytes, plan.eighths, [&shrinker](const quint32 *row) { shrinker.add(row); },
                                 [&shrinker](quint32 pixel) { shrinker.fillRest(pixel); }))
        return QImage();
    return shrinker.take();
}

QImage decodeKept(const QByteArray &bytes, const Plan &plan)
{
    switch (plan.kind) {
    case Kind::Unread:
        return QImage();
    case Kind::Jpeg:
        return decodeJpeg(bytes, plan);
    case Kind::Png:
        return decodePng(bytes, plan.kept);
    case Kind::Tiff:
        return decodeTiff(bytes, plan.kept);
    default:
        return decodeWithToolkit(bytes, plan);
    }
}

QImage decode(const QByteArray &bytes, const Plan &plan)
{
    return turned(decodeKept(bytes, plan), plan.orientation);
}

// The first bytes of a picture file hold its header; a TIFF's may be anywhere, and a JPEG's
// follows its other segments.
constexpr qint64 HeaderBytes = 256 * 1024;

// The plan of a picture file, from its first bytes or, when they do not tell, from all of them.
Plan planForFile(const QString &path, qint64 *fileSize)
{
    QFile f(path);
    if (!OpenRegularFile(f) || f.size() == 0 || f.size() > MaxPictureFileBytes)
        return Plan();
    *fileSize = f.size();
    Plan plan = planFor(f.read(qMin(f.size(), HeaderBytes)), f.size());
    if (!plan.ok() && plan.kind != Kind::Unread && f.size() > HeaderBytes && f.seek(0))
        plan = planFor(f.read(f.size()));
    return plan;
}
} // namespace

QImage PictureFromBytes(const QByteArray &bytes, PictureRefusal *why)
{
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile)
        return MetafileReader::read(bytes, why);
    QImage picture;
    if (!bytes.isEmpty()) {
        const Plan plan = planFor(bytes);
        if (plan.ok())
            picture = decode(bytes, plan);
    }
    if (why)
        *why = picture.isNull() ? PictureRefusal::Unreadable : PictureRefusal::None;
    return picture;
}

PictureClaim PictureClaimOf(const QByteArray &bytes)
{
    const Plan plan = planFor(bytes);
    PictureClaim claim;
    claim.size = plan.claimed;
    const bool jpeg = plan.kind == Kind::Jpeg;
    claim.maxPixels = jpeg ? MaxJpegPixels : MaxPicturePixels;
    claim.maxSide = jpeg ? MaxJpegSide : MaxPictureSide;
    const qint64 w = plan.claimed.width();
    const qint64 h = plan.claimed.height();
    if (plan.kind == Kind::Unread)
        claim.verdict = PictureClaim::NoPicture;
    else if (plan.ok())
        claim.verdict = PictureClaim::Fits;
    else if (w > 0 && h > 0 && (w > claim.maxSide || h > claim.maxSide || w * h > claim.maxPixels))
        claim.verdict = PictureClaim::TooManyPixels;
    else if (plan.costly > 0)
        claim.verdict = PictureClaim::TooCostly;
    else
        claim.verdict = PictureClaim::Unreadable;
    if (claim.verdict == PictureClaim::TooCostly) {
        claim.cost = plan.costly;
        claim.budget = plan.budget;
    }
    claim.shown = plan.shown;
    return claim;
}

QImage RasterFromBytes(const QByteArray &bytes)
{
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile)
        return QImage();
    return PictureFromBytes(bytes);
}

QImage RasterFromBytes(const QByteArray &bytes, QSize within)
{
    if (bytes.isEmpty() || MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile)
        return QImage();
    const Plan plan = planFor(bytes, -1, within);
    return plan.ok() ? decode(bytes, plan) : QImage();
}

QImage LoadImageFile(const QString &path, PictureRefusal *why)
{
    QFile f(path);
    if (!OpenRegularFile(f) || f.size() == 0 || f.size() > MaxPictureFileBytes) {
        if (why)
            *why = PictureRefusal::Unreadable;
        return QImage();
    }
    return PictureFromBytes(f.read(f.size()), why);
}

QSize PictureShownSize(const QString &path)
{
    qint64 fileSize = 0;
    return planForFile(path, &fileSize).shown;
}

qint64 PictureCost(const QString &path)
{
    qint64 fileSize = 0;
    const Plan plan = planForFile(path, &fileSize);
    return plan.ok() ? fileSize + plan.cost() : 0;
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

QSize PictureShownSize(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= MaxShownPixels)
        return size;
    const double scale = std::sqrt(double(MaxShownPixels) / double(pixels));
    return QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
}
