#pragma once

#include "pastelimits.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTextFormat>

#include <functional>
#include <optional>

class QPainter;
class QRectF;
class QTextDocument;

// Pictures inside rich text. A document keeps two things of each picture: the bytes it is stored
// with (a PNG's or a JPEG's own), which the RTF writer writes back as they are, and, once made, a
// copy at the size the picture is painted at, which its layout and painting use. Nothing is
// decoded when a picture is read or pasted: the copy is made when the picture is first painted,
// at once when that is cheap, else on a worker (TextPictureCopies) while the window goes on; its
// place shows "Drawing the picture…" at the picture's size meanwhile, so nothing moves when it
// comes, and a picture that cannot be shown says so in its place. Text read for its words alone
// (exports, searches, tests of other cards) decodes no picture at all. The toolkit's own painting
// would turn a kept picture into a screen picture again at every paint of its line (a caret's
// blink, a letter typed).
class TextPicture
{
public:
    // A picture is stored as it came while its bytes, written as two hexadecimal digits each, fit
    // in the rich text of a card side as a paste may bring it.
    static constexpr qint64 MaxStoredBytes = PasteLimits::MaxTextBytes / 2;

    enum class State {
        Shown,   // painted from its copy, or to be made when first painted
        Drawing, // its copy is being made aside
        Refused  // cannot be shown
    };

    // Adds a picture stored as bytes (a PNG or a JPEG), laid out at shown pixels: at the size its
    // header gives when shown is empty, or at otherwise when even that is unknown. The format to
    // insert.
    static QTextImageFormat add(QTextDocument *doc, const QByteArray &bytes, QSizeF shown = {},
                                QSizeF otherwise = {});
    // Adds a picture the program holds (a capture, a drawing), stored as a PNG made from it.
    static QTextImageFormat add(QTextDocument *doc, const QImage &image);
    // The bytes a picture entering the text (a paste) is stored with: a PNG's or a JPEG's own
    // within MaxStoredBytes. Any other kind, or more bytes, is stored as before: as a PNG of the
    // picture as it is kept (no larger than MaxShownPixels), made on a worker while the window
    // paints; a PNG or JPEG keeps its own bytes when that PNG would not be smaller. Empty for no
    // picture; nothing when the application began to quit meanwhile.
    static std::optional<QByteArray> storable(const QByteArray &bytes);

    // The bytes the picture of that name is stored with; empty for a picture added otherwise.
    static QByteArray stored(const QTextDocument *doc, const QString &name);
    static State state(const QTextDocument *doc, const QString &name);
    // The copy painted; null until it is made.
    static QImage copy(const QTextDocument *doc, const QString &name);

    // What the pictures of doc lack to be painted scale times larger than they are laid out (a
    // print paints its layout q times larger): for each, its bytes and the size of its copy.
    struct Wanted
    {
        QString name;
        QByteArray bytes;
        QSize size;
    };
    static QList<Wanted> wanted(const QTextDocument *doc, double scale);
    // Gives the picture its copy; a null one says it cannot be shown.
    static void give(QTextDocument *doc, const QString &name, const QImage &copy);
    // Gives every picture of doc what it lacks to be painted scale times larger, each copy made
    // once: on the window's thread on workers while the window paints.
    static void prepare(QTextDocument *doc, double scale);

    // Asks for the copies the pictures of doc are painted from on a screen of that device pixel
    // ratio, before they are painted (a card filled while it is covered, or before it comes): the
    // cheap ones are made now, the others aside. Window's thread only.
    static void makeAhead(QTextDocument *doc, double scale);

    // The layout's and painting's side of a picture (through the handler every document that
    // holds one of these pictures has).
    static QSizeF laidOutSize(QTextDocument *doc, const QTextFormat &format);
    static void paint(QPainter *painter, const QRectF &rect, QTextDocument *doc, const QTextFormat &format);

    // The words said in a picture's place, by their keys "picturedrawing" and "picturenotshown";
    // English without one.
    static void setNameTranslator(std::function<QString(const QString &)> translate);
};
