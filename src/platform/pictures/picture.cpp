#include "picture.h"

#include "gifreader.h"
#include "jpegreader.h"
#include "metafile.h"
#include "pictureparts.h"
#include "platform/files/pathutils.h"
#include "rowshrinker.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cmath>

using namespace PictureParts;

namespace {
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
    // A TIFF, or a BigTIFF (offsets of 64 bits), of either byte order.
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)) ||
        bytes.startsWith(QByteArray("II+\0", 4)) || bytes.startsWith(QByteArray("MM\0+", 4)))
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

PictureClaim claimOf(const Plan &plan)
{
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

// Whether the bytes end before what their header says they hold: a download broken off, a copy
// cut short. Asked only of bytes that could not be decoded.
bool endsEarly(const QByteArray &bytes, Kind kind)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    switch (kind) {
    case Kind::Jpeg:
        return !bytes.contains(QByteArrayView("\xFF\xD9", 2)); // no end of image
    case Kind::Png:
        return !bytes.contains("IEND");
    case Kind::Gif:
        return !bytes.endsWith('\x3B'); // its trailer
    case Kind::Bmp:
        return n >= 6 && littleEndian32(b + 2) > quint32(n); // the file's size, as its header says
    case Kind::Webp:
        return n >= 8 && quint64(littleEndian32(b + 4)) + 8 > quint64(n);
    default:
        return false;
    }
}

// Why decodable-looking bytes gave no picture, as the user is told it.
PictureRefusal refusalOf(const QByteArray &bytes, const Plan &plan)
{
    switch (claimOf(plan).verdict) {
    case PictureClaim::NoPicture:
        return PictureRefusal::NotPicture;
    case PictureClaim::TooManyPixels:
    case PictureClaim::TooCostly:
        return PictureRefusal::TooLarge;
    default: {
        // Cut short only past a header that told the picture's size (a GIF's plan takes it only
        // once its data fills the picture).
        const bool sized =
            !plan.claimed.isEmpty() || (plan.kind == Kind::Gif && !GifReader::header(bytes).size.isEmpty());
        return sized && endsEarly(bytes, plan.kind) ? PictureRefusal::CutShort : PictureRefusal::Damaged;
    }
    }
}

// Whether a metafile breaks off: its header claims more bytes than it has, and its records run
// past its end, or end before their end record. A record of a size no record has is damage.
bool metafileBreaksOff(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    const bool emf = MetafileReader::kindOf(bytes) == MetafileReader::Kind::Emf;
    // A WMF's size is in words, in the header after a placeable one; an EMF's in bytes.
    const qsizetype placeable = !emf && littleEndian32(b) == 0x9AC6CDD7u ? 22 : 0;
    if (n < (emf ? 52 : placeable + 10))
        return false;
    const quint64 claimed =
        emf ? littleEndian32(b + 48) : placeable + quint64(littleEndian32(b + placeable + 6)) * 2;
    if (claimed <= quint64(n))
        return false;
    qsizetype at = emf ? 0 : placeable + qsizetype(littleEndian16(b + placeable + 2)) * 2;
    while (at + (emf ? 8 : 6) <= n) { // a record's size and kind
        const quint64 size = emf ? littleEndian32(b + at + 4) : quint64(littleEndian32(b + at)) * 2;
        if (size < (emf ? 8u : 6u))
            return false;
        if (at + size > quint64(n))
            return true;
        if (emf ? littleEndian32(b + at) == 14 : littleEndian16(b + at + 4) == 0)
            return false; // its end record
        at += qsizetype(size);
    }
    return true;
}

// A metafile's refusal as the user is told it: one past the bytes or records its reader takes is
// too large, and a damaged one that breaks off is cut short.
PictureRefusal metafileRefusal(const QByteArray &bytes, PictureRefusal why)
{
    if (why == PictureRefusal::Unreadable)
        return PictureRefusal::TooLarge;
    return why == PictureRefusal::Damaged && metafileBreaksOff(bytes) ? PictureRefusal::CutShort : why;
}
} // namespace

QImage PictureFromBytes(const QByteArray &bytes, PictureRefusal *why)
{
    if (MetafileReader::kindOf(bytes) != MetafileReader::Kind::NotMetafile) {
        const QImage picture = MetafileReader::read(bytes, why);
        if (why)
            *why = metafileRefusal(bytes, *why);
        return picture;
    }
    QImage picture;
    Plan plan;
    if (!bytes.isEmpty()) {
        plan = planFor(bytes);
        if (plan.ok())
            picture = decode(bytes, plan);
    }
    if (why)
        *why = picture.isNull() ? refusalOf(bytes, plan) : PictureRefusal::None;
    return picture;
}

PictureClaim PictureClaimOf(const QByteArray &bytes)
{
    return claimOf(planFor(bytes));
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
            *why = !f.isOpen()                      ? PictureRefusal::Unreadable
                   : f.size() > MaxPictureFileBytes ? PictureRefusal::TooLarge
                                                    : PictureRefusal::NotPicture;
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

QSize PictureShownSize(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= MaxShownPixels)
        return size;
    const double scale = std::sqrt(double(MaxShownPixels) / double(pixels));
    return QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
}
