#pragma once

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QSize>

class QImage;

// The picture of a GIF: its first frame on its logical screen. The toolkit's reader decodes the
// frame alone, at the frame's own size; the screen around it is filled at the size kept. So what
// decoding costs is bounded by the frame, and the frame by its data: a file of a few bytes whose
// screen or frame claims millions of pixels costs none of them.
class GifReader
{
public:
    // An LZW code of w bits stands for at most 2^w + 1 pixels, and a code is at most 12 bits:
    // no data holds more pixels a byte than this.
    static constexpr qint64 MostPixelsPerByte = 4097 * 8 / 12 + 1;

    struct Header
    {
        // The picture's size: the screen's, a side of 0 (written by some programs) taken from the
        // frame, which then lies at that edge. Empty for a header that ends early.
        QSize size;
        QRect frame;           // within the picture
        qint64 dataBytes = 0;  // the frame's data, as far as the bytes go
        qsizetype dataAt = -1; // where the frame's data starts: its LZW code size
        // What the screen shows where the frame does not lie: its background colour, or nothing
        // when the frame has a transparent colour.
        QRgb background = qRgb(0, 0, 0);
    };

    static Header header(const QByteArray &bytes);
    // Whether the frame's data can make every pixel of the frame.
    static bool dataCanFill(const Header &header);
    // Whether the frame's data makes every pixel of the frame: its codes are walked, in time that
    // follows the data's bytes, without making a pixel. Damaged data is not decoded at the size
    // the frame claims. cut: the bytes are the file's first alone, and data that runs on past
    // them is no damage (what they hold is walked all the same).
    static bool dataFills(const QByteArray &bytes, const Header &header, bool cut = false);
    // The picture at the size kept; null when it cannot be read.
    static QImage read(const QByteArray &bytes, QSize kept);
};
