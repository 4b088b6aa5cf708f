#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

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

// Whether the RTF carries these picture bytes as they are (their hex digits written in lines).
inline bool carriesPicture(QString rtf, const QByteArray &png)
{
    rtf.remove(QLatin1Char('\n'));
    return rtf.contains(QString::fromLatin1(png.toHex()));
}
