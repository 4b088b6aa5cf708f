#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTextFormat>

class QTextDocument;

// Pictures inside rich text. A document keeps two things of each picture: the PNG bytes it is
// stored with, which the RTF writer writes back as they are, and what its layout and painting
// use: a copy made once at the size the picture is shown at (as a screen picture on the window's
// thread), never larger than the picture itself. The toolkit turns a kept picture into a screen
// picture again at every layout and paint of its line (a caret's blink, a letter typed), which
// for a picture of 4096 x 4096 copies 64 MB each time.
class TextPicture
{
public:
    // Adds a picture to doc: image as it is kept, shown at that many pixels (its own size when
    // empty). bytes, what it was decoded from, are stored when they are a PNG of the picture kept;
    // any other picture is stored as a PNG made from image. The format to insert.
    static QTextImageFormat add(QTextDocument *doc, const QImage &image, const QByteArray &bytes,
                                QSizeF shown = {});
    // The PNG bytes the picture of that name is stored with; empty for a picture added otherwise.
    static QByteArray png(const QTextDocument *doc, const QString &name);
    // The size the PNG's header gives; empty when the bytes are no PNG.
    static QSize pngSize(const QByteArray &png);
    // Gives every picture of doc a copy for painting scale times larger than it is laid out (a
    // print paints its layout q times larger); each made once, from the stored bytes, and kept
    // when it is of that size already.
    static void prepare(QTextDocument *doc, double scale);
};
