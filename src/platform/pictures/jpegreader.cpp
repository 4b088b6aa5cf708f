#include "jpegreader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {
// The memory libjpeg may take beside the coefficients: its tables and a few rows of samples.
constexpr long JpegSlackBytes = 32 * 1024 * 1024;

struct JpegErrors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool sourceEnded = false;
    // The row of blocks being read when the data ran out: every block after it decodes as
    // nothing; -1 while the data goes on.
    long endedAt = -1;
};

[[noreturn]] void jpegFailed(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}

// Warnings (data ending early, corrupt data) are kept quiet: libjpeg decodes on, as a viewer does.
void jpegMessage(j_common_ptr cinfo, int level)
{
    auto *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    const auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int code = cinfo->err->msg_code;
    if (level >= 0)
        return;
    errors->sourceEnded = errors->sourceEnded || code == JWRN_JPEG_EOF;
    // Huffman codes run out when the bits read ahead are spent at a marker; a restart marker may
    // still come after it unless the file has ended. Arithmetic codes read a byte at a time.
    const bool ranOut = d->arith_code
                            ? code == JWRN_JPEG_EOF
                            : code == JWRN_HIT_MARKER && (d->restart_interval == 0 || errors->sourceEnded);
    if (ranOut && errors->endedAt < 0)
        errors->endedAt = long(d->input_iMCU_row);
}

void jpegProgress(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JpegReader::MaxScans)
        jpegFailed(cinfo);
}

// One decompressor over bytes in memory. Everything a jump back from libjpeg's error must find
// whole lives here, outside the frame that jumps.
struct JpegRead
{
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    std::vector<quint32> line;

    explicit JpegRead(const QByteArray &bytes)
    {
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = jpegFailed;
        errors.pub.emit_message = jpegMessage;
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        progress.progress_monitor = jpegProgress;
        cinfo.progress = &progress;
        cinfo.mem->max_memory_to_use = JpegReader::MaxCoefficientBytes + JpegSlackBytes;
    }
    ~JpegRead() { jpeg_destroy_decompress(&cinfo); }
    JpegRead(const JpegRead &) = delete;
    JpegRead &operator=(const JpegRead &) = delete;
};

quint32 word16(const JOCTET *p, bool big)
{
    return big ? quint32(p[0] << 8 | p[1]) : quint32(p[1] << 8 | p[0]);
}

quint32 word32(const JOCTET *p, bool big)
{
    return big ? (word16(p, true) << 16 | word16(p + 2, true))
               : (word16(p + 2, false) << 16 | word16(p, false));
}

// The orientation tag of the first EXIF segment's first directory; 1 when there is none.
int exifOrientation(jpeg_saved_marker_ptr marker)
{
    for (; marker; marker = marker->next) {
        const JOCTET *d = marker->data;
        const quint32 n = marker->data_length;
        if (marker->marker != JPEG_APP0 + 1 || n < 14 || memcmp(d, "Exif\0\0", 6) != 0)
            continue;
        const JOCTET *tiff = d + 6;
        const quint32 size = n - 6;
        const bool big = tiff[0] == 'M' && tiff[1] == 'M';
        if (!big && !(tiff[0] == 'I' && tiff[1] == 'I'))
            return 1;
        const quint32 ifd = word32(tiff + 4, big);
        if (ifd > size || size - ifd < 2)
            return 1;
        const quint32 entries = word16(tiff + ifd, big);
        for (quint32 i = 0; i < entries && (size - ifd - 2) / 12 > i; ++i) {
            const JOCTET *entry = tiff + ifd + 2 + 12 * i;
            if (word16(entry, big) == 0x0112 && word16(entry + 2, big) == 3 && word32(entry + 4, big) == 1) {
                const quint32 value = word16(entry + 8, big);
                return value >= 1 && value <= 8 ? int(value) : 1;
            }
        }
        return 1;
    }
    return 1;
}

// The coefficient arrays libjpeg requests for a file it must hold whole: every component's blocks,
// rounded up to whole units of its sampling, 64 coefficients of two bytes each.
qint64 coefficientBytes(const jpeg_decompress_struct &cinfo)
{
    qint64 bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info &comp = cinfo.comp_info[c];
        const auto roundUp = [](qint64 n, qint64 unit) {
            return unit > 0 ? (n + unit - 1) / unit * unit : n;
        };
        bytes += roundUp(comp.width_in_blocks, comp.h_samp_factor) *
                 roundUp(comp.height_in_blocks, comp.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

bool readHeader(JpegRead &read, JpegReader::Header &header)
{
    if (setjmp(read.errors.jump))
        return false;
    jpeg_save_markers(&read.cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&read.cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    header.size = QSize(int(read.cinfo.image_width), int(read.cinfo.image_height));
    header.orientation = exifOrientation(read.cinfo.marker_list);
    if (jpeg_has_multiple_scans(&read.cinfo))
        header.coefficientBytes = coefficientBytes(read.cinfo);
    return true;
}

// What libjpeg makes of blocks of no data: every sample at the middle of the colour space, as
// the rows are given.
quint32 noDataPixel(const jpeg_decompress_struct &cinfo, bool cmyk)
{
    if (!cmyk)
        return 0xFF000000u | quint32(CENTERJSAMPLE) * 0x010101u;
    // YCCK comes out as CMYK with the colours inverted.
    const quint32 c = cinfo.jpeg_color_space == JCS_YCCK ? MAXJSAMPLE - CENTERJSAMPLE : CENTERJSAMPLE;
    const quint32 k = CENTERJSAMPLE;
    return 0xFF000000u | (c * k / 255) * 0x010101u;
}

bool decodeRows(JpegRead &read, int eighths, const std::function<void(const quint32 *)> &give,
                const std::function<void(quint32)> &rest)
{
    if (setjmp(read.errors.jump))
        return false;
    j_decompress_ptr cinfo = &read.cinfo;
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    // The bound on libjpeg's memory stops it too, but only once it has taken all it may.
    if (jpeg_has_multiple_scans(cinfo) && coefficientBytes(*cinfo) > JpegReader::MaxCoefficientBytes)
        return false;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space =
        cmyk ? JCS_CMYK : JCS_EXT_BGRA; // BGRA: ARGB32 in a little-endian machine's memory
    cinfo->scale_num = unsigned(eighths);
    cinfo->scale_denom = 8;
    jpeg_calc_output_dimensions(cinfo);
    const QSize expected =
        JpegReader::scaledSize(QSize(int(cinfo->image_width), int(cinfo->image_height)), eighths);
    if (QSize(int(cinfo->output_width), int(cinfo->output_height)) != expected)
        return false;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4)
        return false;
    read.line.resize(cinfo->output_width);
    auto *samples = reinterpret_cast<JSAMPLE *>(read.line.data());
    // A file read in one scan whose data ended: the rows two rows of blocks on are all of nothing
    // (the next row of blocks is still blended with the last that had data), so they are not
    // decoded one by one. One read in several scans was read whole before its first row.
    const bool oneScan = !jpeg_has_multiple_scans(cinfo);
    const auto blockRows = JDIMENSION(cinfo->max_v_samp_factor * cinfo->min_DCT_scaled_size);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (oneScan && read.errors.endedAt >= 0 &&
            cinfo->output_scanline >= (JDIMENSION(read.errors.endedAt) + 2) * blockRows) {
            rest(noDataPixel(*cinfo, cmyk));
            return true;
        }
        JSAMPROW row = samples;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
        if (cmyk) {
            // As Adobe writes them, inverted: the ink's absence.
            for (JDIMENSION x = 0; x < cinfo->output_width; ++x) {
                const JSAMPLE *p = samples + 4 * x;
                const quint32 k = p[3];
                read.line[x] =
                    0xFF000000u | (p[0] * k / 255) << 16 | (p[1] * k / 255) << 8 | (p[2] * k / 255);
            }
        }
        give(read.line.data());
    }
    return true;
}
} // namespace

JpegReader::Header JpegReader::header(const QByteArray &bytes)
{
    JpegRead read(bytes);
    Header header;
    return readHeader(read, header) ? header : Header();
}

QSize JpegReader::scaledSize(QSize size, int eighths)
{
    const auto side = [eighths](int n) { return int((qint64(n) * eighths + 7) / 8); };
    return QSize(side(size.width()), side(size.height()));
}

bool JpegReader::readRows(const QByteArray &bytes, int eighths,
                          const std::function<void(const quint32 *)> &row,
                          const std::function<void(quint32)> &rest)
{
    if (eighths < 1 || eighths > 8)
        return false;
    JpegRead read(bytes);
    return decodeRows(read, eighths, row, rest);
}
