#include "pictureparts.h"
#include "rowshrinker.h"

#include <png.h>

#include <cstring>
#include <optional>
#include <vector>

using namespace PictureParts;

namespace {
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
} // namespace

namespace PictureParts {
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
} // namespace PictureParts
