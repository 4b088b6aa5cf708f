// TIFF pictures through libtiff, read from bytes in memory: what a TIFF's directory says of how it
// is read, and its rows into the shrinker, line by line or in bands.
#include "pictureparts.h"
#include "rowshrinker.h"

#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

using namespace PictureParts;

namespace {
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

// The most bytes a TIFF's pixel may take in all its samples: four of floating point, or eight of
// 16 bits. libtiff decodes every sample of every pixel, however few a picture shows, and a few
// kilobytes of zstd hold hundreds of megabytes of them.
constexpr int MaxTiffPixelBytes = 16;

// A row of libtiff's RGBA reader (ABGR, alpha multiplied in) as ARGB32.
PIXEL_LOOP void abgrToArgb(const quint32 *in, int width, quint32 *out)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        out[x] = (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
    }
}
} // namespace

namespace PictureParts {
TiffFile::TiffFile(const QByteArray &bytes)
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

TiffFile::~TiffFile()
{
    if (tif)
        TIFFClose(tif);
}

QSize TiffFile::size() const
{
    uint32_t w = 0, h = 0;
    if (!tif || !TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        return QSize();
    return QSize(int(qMin<uint32_t>(w, INT_MAX)), int(qMin<uint32_t>(h, INT_MAX)));
}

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
} // namespace PictureParts
