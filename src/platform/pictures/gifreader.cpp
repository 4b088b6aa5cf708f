#include "gifreader.h"

#include "picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace {
quint16 gifWord(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

void putGifWord(QByteArray &bytes, qsizetype at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

// The bytes of a colour table whose size the flags give.
qsizetype gifTableBytes(uchar flags)
{
    return flags & 0x80 ? 3 * (qsizetype(2) << (flags & 7)) : 0;
}

// The header, and where the first frame's image descriptor starts (its left, top, width and
// height follow); -1 when the bytes end before it or hold something else.
GifReader::Header parseGif(const QByteArray &bytes, qsizetype *descriptor)
{
    GifReader::Header header;
    *descriptor = -1;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13)
        return header;
    const qsizetype globalTable = gifTableBytes(b[10]);
    bool transparent = false;
    qsizetype at = 13 + globalTable;
    while (at < n && b[at] != 0x2C) {
        if (b[at] != 0x21 || at + 2 > n) // neither an extension: no frame
            return header;
        // A graphic control extension before the frame tells whether it has a transparent colour.
        if (b[at + 1] == 0xF9 && at + 6 < n && b[at + 2] >= 4)
            transparent = b[at + 3] & 1;
        at += 2; // the introducer and the label, then sub-blocks up to an empty one
        while (at < n && b[at] != 0)
            at += 1 + b[at];
        ++at;
    }
    if (at + 9 > n)
        return header;
    *descriptor = at;
    const QSize screen(gifWord(b + 6), gifWord(b + 8));
    QRect frame(gifWord(b + at + 1), gifWord(b + at + 3), gifWord(b + at + 5), gifWord(b + at + 7));
    if (frame.width() <= 0 || frame.height() <= 0 || frame.width() > MaxPictureSide ||
        frame.height() > MaxPictureSide || qint64(frame.width()) * frame.height() > MaxPicturePixels)
        return header;
    if (screen.width() == 0)
        frame.moveLeft(0);
    if (screen.height() == 0)
        frame.moveTop(0);
    header.size = QSize(screen.width() ? screen.width() : frame.width(),
                        screen.height() ? screen.height() : frame.height());
    header.frame = frame;
    // The data: the LZW code size, then sub-blocks up to an empty one.
    header.dataAt = at + 10 + (at + 9 < n ? gifTableBytes(b[at + 9]) : 0);
    qsizetype data = header.dataAt + 1;
    while (data < n && b[data] != 0) {
        header.dataBytes += qMin<qsizetype>(b[data], n - data - 1);
        data += 1 + b[data];
    }
    // As the toolkit's reader fills the screen.
    const int index = b[11];
    if (transparent || (globalTable > 0 && index >= globalTable / 3))
        header.background = qRgba(0, 0, 0, 0);
    else if (globalTable > 0 && 13 + 3 * index + 2 < n)
        header.background = qRgb(b[13 + 3 * index], b[14 + 3 * index], b[15 + 3 * index]);
    return header;
}

// The lengths of what a frame's codes stand for, as readers (giflib's, the toolkit's) find them:
// a code made of the one before it stands for that code's pixels and one more, looked up when the
// code is read, not when it was made. Damaged data may make a code of one not made yet (readers
// take a code past the table as the one being made); that code's length is known once the one it
// is made of is.
class GifCodes
{
public:
    explicit GifCodes(int clear) : m_clear(clear), m_next(clear + 2) { m_path.reserve(MaxLength + 1); }

    int next() const { return m_next; }
    void clear()
    {
        std::fill(m_length.begin() + m_clear + 2, m_length.begin() + m_next, 0);
        m_next = m_clear + 2;
    }
    // The next code, made of code and a pixel more; false when the table is full.
    bool add(int code)
    {
        if (m_next >= 4096)
            return false;
        m_prefix[size_t(m_next)] = quint16(code);
        m_length[size_t(m_next)] = 0;
        ++m_next;
        return true;
    }
    // The pixels a code stands for; 0 when its chain runs into a code not made yet, or around, or
    // past what a reader holds: damaged.
    qint64 length(int code)
    {
        m_path.clear();
        int at = code;
        while (at >= m_clear + 2 && m_length[size_t(at)] == 0) {
            if (at >= m_next || m_path.size() > MaxLength)
                return 0;
            m_path.push_back(at);
            at = m_prefix[size_t(at)];
        }
        if (at == m_clear || at == m_clear + 1)
            return 0;
        qint64 known = at < m_clear ? 1 : m_length[size_t(at)];
        for (auto made = m_path.rbegin(); made != m_path.rend(); ++made) {
            if (++known > MaxLength)
                return 0;
            m_length[size_t(*made)] = quint16(known);
        }
        return known;
    }

private:
    static constexpr qsizetype MaxLength = 4095; // a reader's stack
    int m_clear;
    int m_next;
    std::array<quint16, 4096> m_prefix{};
    std::array<quint16, 4096> m_length{}; // 0: not known yet
    std::vector<int> m_path;
};
} // namespace

GifReader::Header GifReader::header(const QByteArray &bytes)
{
    qsizetype descriptor = -1;
    return parseGif(bytes, &descriptor);
}

bool GifReader::dataCanFill(const Header &header)
{
    return qint64(header.frame.width()) * header.frame.height() <=
           MostPixelsPerByte * header.dataBytes + 4097;
}

bool GifReader::dataFills(const QByteArray &bytes, const Header &header, bool cut)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (header.dataAt < 0 || header.dataAt >= n)
        return false;
    const int minimum = b[header.dataAt];
    if (minimum < 2 || minimum > 11)
        return false;
    const qint64 wanted = qint64(header.frame.width()) * header.frame.height();
    const int clear = 1 << minimum;
    const int end = clear + 1;
    GifCodes codes(clear);
    int width = minimum + 1;
    int previous = -1;
    qint64 made = 0;
    quint32 bits = 0;
    int held = 0;
    qsizetype block = header.dataAt + 1;
    while (block < n && b[block] != 0 && made < wanted) {
        const qsizetype blockEnd = qMin<qsizetype>(n, block + 1 + b[block]);
        for (qsizetype at = block + 1; at < blockEnd && made < wanted; ++at) {
            bits |= quint32(b[at]) << held;
            held += 8;
            while (held >= width && made < wanted) {
                const int code = int(bits & ((1u << width) - 1));
                bits >>= width;
                held -= width;
                if (code == clear) {
                    codes.clear();
                    width = minimum + 1;
                    previous = -1;
                    continue;
                }
                if (code == end)
                    return false;
                qint64 codeLength = 0;
                if (code < codes.next()) {
                    codeLength = codes.length(code);
                } else if (previous >= 0) {
                    // A code the table does not hold yet: the one being made, the code before and
                    // a pixel more. Readers take a code past it the same way, and some writers
                    // leave such codes: the frame is read whole. Right after a clear there is
                    // nothing to make it of.
                    codeLength = codes.length(previous);
                    codeLength = codeLength > 0 ? codeLength + 1 : 0;
                }
                if (codeLength == 0)
                    return false;
                if (previous >= 0 && codes.add(previous) && codes.next() == (1 << width) && width < 12)
                    ++width;
                made += codeLength;
                previous = code;
            }
        }
        block = blockEnd;
    }
    return made >= wanted || (cut && block >= n);
}

QImage GifReader::read(const QByteArray &bytes, QSize kept)
{
    qsizetype descriptor = -1;
    const Header header = parseGif(bytes, &descriptor);
    if (header.size.isEmpty() || kept.isEmpty() || !dataCanFill(header) || !dataFills(bytes, header))
        return QImage();
    // The frame alone: a screen of its size, with it at the corner.
    QByteArray given = bytes;
    putGifWord(given, 6, header.frame.width());
    putGifWord(given, 8, header.frame.height());
    putGifWord(given, descriptor + 1, 0);
    putGifWord(given, descriptor + 3, 0);
    QBuffer buffer;
    buffer.setData(given);
    QImageReader reader(&buffer, "gif");
    QImage frame = reader.read();
    if (frame.isNull())
        return frame;
    const double sx = double(kept.width()) / header.size.width();
    const double sy = double(kept.height()) / header.size.height();
    const QRect placed(qRound(header.frame.x() * sx), qRound(header.frame.y() * sy),
                       qMax(1, qRound(header.frame.width() * sx)),
                       qMax(1, qRound(header.frame.height() * sy)));
    if (frame.size() != placed.size())
        frame = frame.scaled(placed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (placed == QRect(QPoint(0, 0), kept)) {
        frame.convertTo(QImage::Format_ARGB32);
        return frame;
    }
    QImage picture(kept, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(QColor::fromRgba(header.background));
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(placed.topLeft(), frame);
    }
    picture.convertTo(QImage::Format_ARGB32);
    return picture;
}
