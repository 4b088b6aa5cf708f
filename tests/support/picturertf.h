#pragma once

#include "platform/richtext/textpicturecopies.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSemaphore>
#include <QSize>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

// Pictures inside card texts, for the tests of the boxes, views and prints that show them.

// A picture whose pixels all differ from their neighbours', as PNG bytes: a copy of it at
// another size is told from the picture itself.
inline QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 13) % 256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A card text: "a", the picture (png, of picture pixels) shown at shown pixels, " b".
inline QString pictureRtf(const QByteArray &png, QSize picture, QSize shown)
{
    return QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 %5} b}")
        .arg(picture.width())
        .arg(picture.height())
        .arg(shown.width() * 15)
        .arg(shown.height() * 15)
        .arg(QString::fromLatin1(png.toHex()));
}

// The name of the first picture in the text of doc, wherever its layout puts it; empty for none.
inline QString firstPictureName(const QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat().name();
        }
    }
    return QString();
}

// Whether the RTF carries these picture bytes as they are (their hex digits written in lines).
inline bool carriesPicture(QString rtf, const QByteArray &png)
{
    rtf.remove(QLatin1Char('\n'));
    return rtf.contains(QString::fromLatin1(png.toHex()));
}

// A picture of one colour, as the bytes of format ("PNG", "JPEG", "BMP"): a large one is a few
// kilobytes and quick to make.
inline QByteArray flatPicture(QSize size, QColor colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The same card text as pictureRtf, for a picture of any kind the text may hold ("png", "jpeg").
inline QString blipRtf(const char *blip, const QByteArray &bytes, QSize picture, QSize shown)
{
    return QStringLiteral("{\\rtf1 a{\\pict\\%1blip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5 %6} b}")
        .arg(QLatin1String(blip))
        .arg(picture.width())
        .arg(picture.height())
        .arg(shown.width() * 15)
        .arg(shown.height() * 15)
        .arg(QString::fromLatin1(bytes.toHex()));
}

// Holds the workers that make the copies of pictures in text at their start until it opens:
// entered() tells that one has started (its copy is being made aside), passes() how many have.
class CopyGate
{
public:
    CopyGate() : m_state(std::make_shared<State>())
    {
        // The workers hold the state, not the gate: one may still be on its way when the gate goes.
        TextPictureCopies::setWorkerGate([state = m_state] {
            state->entered.release();
            state->open.tryAcquire(1, 60000);
            state->open.release();
        });
    }
    ~CopyGate()
    {
        open();
        TextPictureCopies::setWorkerGate({});
    }
    CopyGate(const CopyGate &) = delete;
    CopyGate &operator=(const CopyGate &) = delete;

    // Whether a worker has started within ms, taking its start.
    bool entered(int ms = 10000) { return m_state->entered.tryAcquire(1, ms); }
    int passes() const { return m_state->entered.available(); }
    void open()
    {
        if (m_state->open.available() == 0)
            m_state->open.release();
    }

private:
    struct State
    {
        QSemaphore entered;
        QSemaphore open;
    };
    std::shared_ptr<State> m_state;
};
