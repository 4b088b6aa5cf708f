// TIFF pictures through libtiff, read from bytes in memory: what a TIFF's directory says of how it
// is read, and its rows into the shrinker, line by line or in bands.
#include "pictureparts.h"
#include "rowshrinker.h"

#include <QFloat16>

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

// A TIFF sample as 8 bits: integers over their whole range, floating point from 0 to 1. Signed
// integers are shown by their bits, as other viewers show them.
template <typename Real> quint32 unitChannel(Real v)
{
    return v > Real(0) ? (v < Real(1) ? quint32(v * Real(255) + Real(0.5)) : 255u) : 0u; // NaN too is 0
}

template <typename Sample> quint32 tiffChannel(const uchar *p)
{
    Sample v;
    memcpy(&v, p, sizeof v);
    if constexpr (std::is_same_v<Sample, qfloat16>)
        return unitChannel(float(v));
    else if constexpr (std::is_floating_point_v<Sample>)
        return unitChannel(v);
    else if constexpr (sizeof(Sample) == 1)
        return v;
    else if constexpr (sizeof(Sample) == 2)
        return quint32((v * 255u + 32767u) / 65535u);
    else
        return quint32((quint64(v) * 255u + 0x7FFFFFFFu) / 0xFFFFFFFFu);
}

// A row of samples as ARGB32: channel c of pixel x at channel[c] + x * step, the alpha channel the
// last given.
template <typename Sample>
PIXEL_LOOP void tiffPixels(const uchar *const *channel, int step, int width, TiffLayout::Model model,
                           int alpha, quint32 *out)
{
    for (int x = 0; x < width; ++x) {
        const auto at = [&](int c) { return tiffChannel<Sample>(channel[c] + qsizetype(x) * step); };
        quint32 r = at(0);
        quint32 g = r;
        quint32 b = r;
        switch (model) {
        case TiffLayout::Model::Grey:
            break;
        case TiffLayout::Model::WhiteIsZero:
            r = g = b = 255 - r;
            break;
        case TiffLayout::Model::Rgb:
            g = at(1);
            b = at(2);
            break;
        case TiffLayout::Model::Cmyk: {
            const quint32 k = 255 - at(3);
            r = (255 - r) * k / 255;
            g = (255 - at(1)) * k / 255;
            b = (255 - at(2)) * k / 255;
            break;
        }
        }
        const quint32 a = alpha >= 0 ? at(alpha) : 0xFF;
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

using TiffPixels = void (*)(const uchar *const *, int, int, TiffLayout::Model, int, quint32 *);

// The row converter of a layout's samples; null for samples not read so.
TiffPixels tiffPixelsOf(int format, int bits)
{
    switch (format) {
    case SAMPLEFORMAT_UINT:
    case SAMPLEFORMAT_INT:
        return bits == 8    ? tiffPixels<quint8>
               : bits == 16 ? tiffPixels<quint16>
               : bits == 32 ? tiffPixels<quint32>
                            : nullptr;
    case SAMPLEFORMAT_IEEEFP:
        return bits == 16   ? tiffPixels<qfloat16>
               : bits == 32 ? tiffPixels<float>
               : bits == 64 ? tiffPixels<double>
                            : nullptr;
    default:
        return nullptr;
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
// A band of a TIFF's rows as samples, each plane's rows after the other's: a line, a strip of each
// plane, or a row of tiles. False when the data cannot be decoded.
bool tiffBand(TIFF *tif, const TiffLayout &layout, int width, uint32_t y, uint32_t rows, qsizetype rowBytes,
              std::vector<uchar> &band, std::vector<uchar> &tile)
{
    const int planes = layout.planes ? layout.spp : 1;
    const qsizetype planeBytes = rowBytes * qsizetype(layout.band);
    if (layout.tileWidth > 0) {
        const qsizetype pixelBytes = rowBytes / width;
        const qsizetype tileRowBytes = pixelBytes * layout.tileWidth;
        for (int p = 0; p < planes; ++p) {
            for (uint32_t x = 0; x < uint32_t(width); x += layout.tileWidth) {
                if (TIFFReadTile(tif, tile.data(), x, y, 0, uint16_t(p)) < 0)
                    return false;
                const qsizetype bytes = pixelBytes * qMin<uint32_t>(layout.tileWidth, uint32_t(width) - x);
                for (uint32_t k = 0; k < rows; ++k)
                    memcpy(band.data() + p * planeBytes + k * rowBytes + x * pixelBytes,
                           tile.data() + k * tileRowBytes, size_t(bytes));
            }
        }
        return true;
    }
    if (!layout.planes)
        return TIFFReadScanline(tif, band.data(), y, 0) >= 0;
    for (int p = 0; p < planes; ++p) {
        const tmsize_t wanted = tmsize_t(rowBytes) * rows;
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, uint16_t(p)), band.data() + p * planeBytes,
                                 wanted) != wanted)
            return false;
    }
    return true;
}

// A TIFF of samples, in bands into the shrinker.
QImage tiffSamples(TIFF *tif, const TiffLayout &layout, QSize size, QSize kept)
{
    const int w = size.width();
    const int h = size.height();
    const int sampleBytes = layout.bits / 8;
    const int planes = layout.planes ? layout.spp : 1;
    const int pixelBytes = layout.planes ? sampleBytes : sampleBytes * layout.spp; // within a plane
    const qsizetype rowBytes = qsizetype(w) * pixelBytes;
    std::vector<uchar> band(size_t(rowBytes) * layout.band * size_t(planes));
    std::vector<uchar> tile(layout.tileWidth > 0 ? size_t(TIFFTileSize64(tif)) : 0);
    std::vector<quint32> row(static_cast<size_t>(w));
    const TiffPixels pixels = tiffPixelsOf(layout.format, layout.bits);
    RowShrinker shrinker(size, kept, false);
    if (shrinker.isNull() || !pixels)
        return QImage();
    // The alpha channel follows the colour's.
    const int colour = layout.model == TiffLayout::Model::Cmyk  ? 4
                       : layout.model == TiffLayout::Model::Rgb ? 3
                                                                : 1;
    const int alpha = layout.alpha ? colour : -1;
    std::vector<const uchar *> channel(size_t(layout.spp));
    for (uint32_t y = 0; y < uint32_t(h); y += layout.band) {
        const uint32_t rows = qMin<uint32_t>(layout.band, uint32_t(h) - y);
        if (!tiffBand(tif, layout, w, y, rows, rowBytes, band, tile))
            return QImage();
        for (uint32_t k = 0; k < rows; ++k) {
            bool uniform = true;
            for (int c = 0; c < layout.spp; ++c) {
                const uchar *planeRow =
                    band.data() + (layout.planes ? c : 0) * rowBytes * layout.band + k * rowBytes;
                channel[size_t(c)] = planeRow + (layout.planes ? 0 : c * sampleBytes);
                if (c < planes)
                    uniform = uniform && RowShrinker::uniform(planeRow, w, pixelBytes);
            }
            // A row of one colour is turned into pixels once.
            pixels(channel.data(), pixelBytes, uniform ? 1 : w, layout.model, alpha, row.data());
            if (uniform)
                shrinker.addUniform(row[0], 1);
            else
                shrinker.add(row.data());
        }
    }
    return shrinker.take();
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
    layout.format = format;
    layout.planes = planar == PLANARCONFIG_SEPARATE && spp > 1;
    // The kinds read as samples; the rest (palettes, bits of less than a byte, YCbCr, Lab, ...)
    // through libtiff's RGBA reader.
    uint16_t inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
    int channels = 0;
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
        layout.model =
            photometric == PHOTOMETRIC_MINISBLACK ? TiffLayout::Model::Grey : TiffLayout::Model::WhiteIsZero;
        channels = 1;
    } else if (photometric == PHOTOMETRIC_RGB) {
        layout.model = TiffLayout::Model::Rgb;
        channels = 3;
    } else if (photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK) {
        layout.model = TiffLayout::Model::Cmyk;
        channels = 4;
    }
    // The first sample past the colour is its alpha, unless it is said to be something else.
    uint16_t extras = 0;
    uint16_t *extraKinds = nullptr;
    const bool saysExtras = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &extraKinds) && extras > 0;
    layout.alpha =
        channels > 0 && spp > channels && (!saysExtras || extraKinds[0] != EXTRASAMPLE_UNSPECIFIED);
    layout.samples =
        hasPhotometric && channels > 0 && spp >= channels && tiffPixelsOf(format, bits) != nullptr;
    if (layout.samples) {
        const qint64 sampleBytes = bits / 8;
        const qint64 pixelBytes = layout.planes ? sampleBytes : sampleBytes * spp; // within a plane
        const qint64 planes = layout.planes ? spp : 1;
        qint64 buffer = 0; // what libtiff decodes into at a time, beside the rows held
        if (TIFFIsTiled(tif)) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
            if (tw == 0 || th == 0 || tw > uint32_t(MaxPictureSide) || th > uint32_t(MaxPictureSide) ||
                qint64(TIFFTileSize64(tif)) != qint64(tw) * th * pixelBytes)
                return layout;
            layout.tileWidth = tw;
            layout.band = qMin<uint32_t>(th, uint32_t(size.height()));
            buffer = qint64(TIFFTileSize64(tif)) + w * layout.band * pixelBytes * planes;
        } else if (layout.planes) {
            // A strip of each plane at a time: a line of each would decode its strips again and again.
            uint32_t perStrip = 0;
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &perStrip);
            layout.band = qBound<uint32_t>(1, perStrip, uint32_t(size.height()));
            buffer = w * layout.band * pixelBytes * planes;
        } else {
            if (qint64(TIFFScanlineSize64(tif)) != w * pixelBytes)
                return layout;
            layout.band = 1;
            buffer = w * pixelBytes;
        }
        if (buffer <= MaxWholeDecodeBytes)
            layout.working = buffer + w * 4;
        else
            layout.costly = buffer + w * 4;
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
    if (layout.samples)
        return tiffSamples(tif, layout, size, kept);
    std::vector<quint32> row(static_cast<size_t>(w));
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
