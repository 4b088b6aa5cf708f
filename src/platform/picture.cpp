#include "picture.h"

#include "jpegreader.h"
#include "metafile.h"
#include "pathutils.h"
#include "wholefile.h"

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
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

// The loops over every pixel hold no branch a fuzzer learns from; its tracing of each comparison
// would make them ten times slower than a user's program and hide the slow inputs that matter
// (kept apart, for the tracing comes after inlining).
#if defined(__clang__)
#define PIXEL_LOOP __attribute__((no_sanitize("coverage"), noinline))
#else
#define PIXEL_LOOP
#endif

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

// Where a GIF's first frame's image descriptor starts (its left, top, width and height follow);
// -1 when the bytes end before it or hold something else.
qsizetype gifFrameAt(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13)
        return -1;
    qsizetype at = 13;
    if (b[10] & 0x80)
        at += 3 * (qsizetype(2) << (b[10] & 7)); // the global colour table
    while (at < n) {
        if (b[at] == 0x2C)
            return at + 9 <= n ? at : -1;
        if (b[at] != 0x21 || at + 2 > n) // neither an extension: no frame
            return -1;
        at += 2; // the introducer and the label, then sub-blocks up to an empty one
        while (at < n && b[at] != 0)
            at += 1 + b[at];
        ++at;
    }
    return -1;
}

// The size of a GIF's first frame, the picture shown. A logical screen with a side of 0 (written
// by some programs) takes the frame's side there, the frame placed at its edge; a larger screen is
// the picture's size. Empty for a header that ends early.
QSize gifSize(const QByteArray &bytes)
{
    const qsizetype at = gifFrameAt(bytes);
    if (at < 0)
        return QSize();
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const QSize screen(littleEndian16(b + 6), littleEndian16(b + 8));
    const QSize frame(littleEndian16(b + at + 5), littleEndian16(b + at + 7));
    if (!withinBound(frame.width(), frame.height()))
        return QSize();
    return QSize(screen.width() ? screen.width() : frame.width(),
                 screen.height() ? screen.height() : frame.height());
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

// Takes a picture's rows one at a time, top down, and keeps them at a smaller size (or the same):
// each pixel kept is the average of the box of pixels it stands for, weighted by their alpha. So a
// picture is never held whole at a size larger than the one it is shown at.
class RowShrinker
{
public:
    // Rows of ARGB32 pixels; premultiplied: whether their colours are already multiplied by alpha.
    RowShrinker(QSize from, QSize to, bool premultiplied)
        : m_from(from), m_to(to), m_premultiplied(premultiplied),
          m_out(to, premultiplied || to != from ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32)
    {
        if (to == from || m_out.isNull())
            return;
        m_columns.resize(size_t(to.width()) + 1);
        for (int j = 0; j <= to.width(); ++j)
            m_columns[size_t(j)] = int(qint64(j) * from.width() / to.width());
        m_columnShares.resize(size_t(to.width()));
        for (int j = 0; j < to.width(); ++j)
            m_columnShares[size_t(j)] = 1.0 / double(m_columns[size_t(j) + 1] - m_columns[size_t(j)]);
        m_sums.assign(size_t(to.width()) * 4, 0);
    }

    bool isNull() const { return m_out.isNull(); }

    PIXEL_LOOP void add(const quint32 *row)
    {
        if (m_in >= m_from.height())
            return;
        if (m_to == m_from) {
            memcpy(m_out.scanLine(m_in++), row, size_t(m_from.width()) * 4);
            return;
        }
        quint64 *sum = m_sums.data();
        for (int j = 0; j < m_to.width(); ++j, sum += 4) {
            // Each box's row summed apart, and added once: the sums of a row's box stay in registers.
            quint32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (int x = m_columns[size_t(j)]; x < m_columns[size_t(j) + 1]; ++x) {
                const quint32 p = row[x];
                const quint32 a = p >> 24;
                const quint32 weight = m_premultiplied ? 1 : a;
                s0 += a;
                s1 += ((p >> 16) & 0xFF) * weight;
                s2 += ((p >> 8) & 0xFF) * weight;
                s3 += (p & 0xFF) * weight;
            }
            sum[0] += s0;
            sum[1] += s1;
            sum[2] += s2;
            sum[3] += s3;
        }
        ++m_in;
        if (m_in == rowEnd(m_out_row))
            emitRow();
    }

    // Once every row is in.
    QImage take()
    {
        if (m_out.format() != QImage::Format_ARGB32)
            m_out.convertTo(QImage::Format_ARGB32);
        return std::move(m_out);
    }

private:
    int rowEnd(int outRow) const { return int(qint64(outRow + 1) * m_from.height() / m_to.height()); }

    PIXEL_LOOP void emitRow()
    {
        const int rows = rowEnd(m_out_row) - int(qint64(m_out_row) * m_from.height() / m_to.height());
        auto *out = reinterpret_cast<quint32 *>(m_out.scanLine(m_out_row));
        quint64 *sum = m_sums.data();
        const double rowShare = 1.0 / double(rows);
        const double colourScale = m_premultiplied ? 1.0 : 255.0;
        for (int j = 0; j < m_to.width(); ++j, sum += 4) {
            // Multiplied, not divided: the sums are far within a double's exact range.
            const double perPixel = m_columnShares[size_t(j)] * rowShare;
            const auto a = quint32(double(sum[0]) * perPixel + 0.5);
            const double perColour = perPixel / colourScale;
            const auto channel = [&](quint64 s) { return qMin(quint32(double(s) * perColour + 0.5), a); };
            out[j] = (a << 24) | (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
        ++m_out_row;
    }

    QSize m_from;
    QSize m_to;
    bool m_premultiplied;
    QImage m_out;
    std::vector<int> m_columns;         // where each kept column's box starts in a row
    std::vector<double> m_columnShares; // 1 / the width of each kept column's box
    std::vector<quint64> m_sums;
    int m_in = 0;
    int m_out_row = 0;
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
    read.shrinker.emplace(size, PictureShownSize(size), false);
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

QImage decodePng(const QByteArray &bytes)
{
    PngRead read;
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
};

TiffLayout tiffLayout(TIFF *tif, QSize size, quint64 fileSize)
{
    TiffLayout layout;
    if (!tiffDataWithin(tif, fileSize))
        return layout;
    uint16_t spp = 1, bits = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, photometric = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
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
QImage decodeTiff(const QByteArray &bytes)
{
    TiffFile file(bytes);
    const QSize size = file.size();
    if (!file.tif || !withinBound(size.width(), size.height()))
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
        RowShrinker shrinker(size, PictureShownSize(size), false);
        if (shrinker.isNull())
            return QImage();
        for (int y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) < 0)
                return QImage();
            if (layout.real)
                tiffLine<float>(line.data(), w, layout.spp, layout.grey, layout.alpha, row.data());
            else if (layout.bits == 16)
                tiffLine<quint16>(line.data(), w, layout.spp, layout.grey, layout.alpha, row.data());
            else
                tiffLine<quint8>(line.data(), w, layout.spp, layout.grey, layout.alpha, row.data());
            shrinker.add(row.data());
        }
        return shrinker.take();
    }
    char message[1024];
    RowShrinker shrinker(size, PictureShownSize(size), true);
    TIFFRGBAImage image;
    if (shrinker.isNull() || !TIFFRGBAImageBegin(&image, tif, 0, message))
        return QImage();
    // The rows as stored, top down, whatever the orientation says: the picture kept is turned.
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;
    std::vector<quint32> band(size_t(w) * layout.band);
    bool ok = true;
    for (uint32_t y = 0; ok && y < uint32_t(h); y += layout.band) {
        const uint32_t rows = qMin<uint32_t>(layout.band, uint32_t(h) - y);
        image.row_offset = int(y);
        image.col_offset = 0;
        ok = TIFFRGBAImageGet(&image, band.data(), uint32_t(w), rows);
        for (uint32_t k = 0; ok && k < rows; ++k) {
            abgrToArgb(band.data() + size_t(k) * size_t(w), w, row.data());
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

    bool ok() const { return !shown.isEmpty(); }
    qint64 cost() const { return ok() ? qint64(shown.width()) * shown.height() * 4 + working : 0; }
};

// The size a JPEG is kept at: what the bound keeps of any picture, and no side longer than any
// other picture may have.
QSize keptJpegSize(QSize claimed)
{
    const QSize kept = PictureShownSize(claimed);
    if (kept.width() <= MaxPictureSide && kept.height() <= MaxPictureSide)
        return kept;
    return claimed.scaled(MaxPictureSide, MaxPictureSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Plan planJpeg(const QByteArray &bytes)
{
    Plan plan;
    plan.kind = Kind::Jpeg;
    const JpegReader::Header header = JpegReader::header(bytes);
    const int w = header.size.width();
    const int h = header.size.height();
    plan.claimed = header.size;
    if (w <= 0 || h <= 0 || w > MaxJpegSide || h > MaxJpegSide || qint64(w) * h > MaxJpegPixels ||
        header.coefficientBytes > JpegReader::MaxCoefficientBytes)
        return plan;
    plan.kept = keptJpegSize(plan.claimed);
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

// fileSize: the size of the file whose first bytes these are, or -1 when they are all of it.
Plan planFor(const QByteArray &bytes, qint64 fileSize = -1)
{
    Plan plan;
    plan.kind = kindOf(bytes);
    qint64 working = 0; // a reader's working bytes, where its header tells them
    switch (plan.kind) {
    case Kind::Unread:
        return plan;
    case Kind::Jpeg:
        plan = planJpeg(bytes);
        break;
    case Kind::Gif:
        plan.claimed = gifSize(bytes);
        break;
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
        if (layout.working == 0)
            return plan;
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
        plan.kept = PictureShownSize(plan.claimed);
        const qint64 whole = qint64(w) * h * 4;
        if (plan.kind == Kind::Png || plan.kind == Kind::Tiff) {
            plan.working = working;
        } else if (whole > MaxWholeDecodeBytes) {
            return plan; // the reader gives only the whole picture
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
    QByteArray given = bytes;
    if (plan.kind == Kind::Gif) {
        // A side of the screen that is 0 is the frame's, with the frame at its edge: the toolkit's
        // reader would size it by the frame's place, far larger than planned.
        const qsizetype frame = gifFrameAt(bytes);
        const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
        for (const auto &[screen, place, side] :
             {std::tuple{6, 1, plan.claimed.width()}, std::tuple{8, 3, plan.claimed.height()}}) {
            if (frame < 0 || littleEndian16(b + screen) != 0)
                continue;
            given[screen] = char(side & 0xFF);
            given[screen + 1] = char(side >> 8);
            given[frame + place] = given[frame + place + 1] = 0;
        }
    }
    QBuffer buffer;
    buffer.setData(given);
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
    if (shrinker.isNull() ||
        !JpegReader::readRows(bytes, plan.eighths, [&shrinker](const quint32 *row) { shrinker.add(row); }))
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
        return decodePng(bytes);
    case Kind::Tiff:
        return decodeTiff(bytes);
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

QImage PictureFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile)
        return MetafileReader::read(bytes);
    const Plan plan = planFor(bytes);
    return plan.ok() ? decode(bytes, plan) : QImage();
}

PictureClaim PictureClaimOf(const QByteArray &bytes)
{
    const Plan plan = planFor(bytes);
    return {plan.claimed, plan.ok(), plan.shown};
}

QImage RasterFromBytes(const QByteArray &bytes)
{
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile)
        return QImage();
    return PictureFromBytes(bytes);
}

QImage LoadImageFile(const QString &path)
{
    QFile f(path);
    if (!OpenRegularFile(f) || f.size() == 0 || f.size() > MaxPictureFileBytes)
        return QImage();
    return PictureFromBytes(f.read(f.size()));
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
