#pragma once

#include "platform/clipboard/pastelimits.h"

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
// copy at the size the picture is painted at, which its layout and painting use. A picture wider
// than its text is laid out at the text's width. Nothing is decoded when a picture is read, nor
// when a small one is pasted (a larger one is decoded aside to choose what it is stored as): the
// copy is made when the picture is first painted, at once when that is cheap, else on a worker
// (TextPictureCopies) while the window goes on; its place shows "Drawing the picture…" at the
// picture's size meanwhile, so nothing moves when it comes, and a picture that cannot be shown
// says so in its place. Text read for its words alone
// (exports, searches, tests of other cards) decodes no picture at all. The toolkit's own painting
// would turn a kept picture into a screen picture again at every paint of its line (a caret's
// blink, a letter typed).
class TextPicture
{
public:
    // A picture in the rich text takes two hexadecimal digits a byte, a line break every 64 bytes,
    // and its header: the characters a side's text spends on a picture stored as that many bytes.
    static qint64 writtenSize(qint64 bytes);
    // A pasted PNG or JPEG of at most this many bytes is stored as it came without being decoded
    // first; a larger one is stored only once it is known to decode.
    static constexpr qint64 MaxUncheckedBytes = 64 * 1024;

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
    // Adds a picture kept as its bytes came but never decoded (they are of another kind than
    // the text says): it says in its place that it cannot be shown.
    static QTextImageFormat addUnshown(QTextDocument *doc, const QByteArray &bytes, QSizeF shown = {});
    // What a picture entering the text (a paste) is stored as, within room characters of the
    // side's text: a PNG's or a JPEG's own bytes when they fit; else a PNG of the picture as it is
    // kept (no larger than MaxShownPixels) when that fits, and a photo, or what fits no other way,
    // as a JPEG of it, smaller when it must be. Worked out on a worker while the window paints;
    // nothing when the application began to quit meanwhile.
    struct Storable
    {
        enum Outcome {
            Stored,     // bytes holds the stored form, to be shown at shown pixels
            Unreadable, // the picture cannot be decoded
            NoRoom,     // no form of it fits in the room left
        } outcome = Unreadable;
        QByteArray bytes;
        QSize shown;
    };
    static std::optional<Storable> storable(const QByteArray &bytes, qint64 room);
    // The same for a picture the program holds.
    static std::optional<Storable> storable(const QImage &image, qint64 room);
    // The same worked out on the calling thread (a worker's), every picture decoded.
    static Storable storableHere(const QByteArray &bytes, qint64 room);
    static Storable storableHere(const QImage &image, qint64 room);

    // The bytes the picture of that name is stored with; empty for a picture added otherwise.
    static QByteArray stored(const QTextDocument *doc, const QString &name);
    // Whether doc holds a picture known, without decoding it, not to be shown: its header or its
    // kind refuses it, or it was found not to decode before (RefusedPictures).
    static bool anyUnshown(const QTextDocument *doc);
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
    // Those of the pictures that stand on lines reaching into the band from top to bottom (in the
    // layout's pixels) alone, when one is given.
    static QList<Wanted> wanted(const QTextDocument *doc, double scale, double top = -1, double bottom = -1);
    // Where each picture of doc stands, from the top of its first line to the bottom of its last
    // (a picture may stand more than once), and the bytes its copy takes painted scale times
    // larger. doc is laid out.
    struct Place
    {
        QString name;
        double top = 0;
        double bottom = 0;
        qint64 bytes = 0;
    };
    static QList<Place> places(QTextDocument *doc, double scale);
    // Gives the copy of the picture back; it is made again when next painted.
    static void release(QTextDocument *doc, const QString &name);
    // Gives the picture its copy; a null one says it cannot be shown.
    static void give(QTextDocument *doc, const QString &name, const QImage &copy);
    // What the copies the documents on the window's thread hold may take together: past it, the
    // copies not shown now are given back, the longest unseen first, and made again when next
    // painted. A document painted for a print holds its copies within the print's own budget.
    static constexpr qint64 MaxHeldBytes = 256 * 1024 * 1024;
    static qint64 heldBytes();
    // For tests: another bound.
    static void setHeldBound(qint64 bytes);
    // Gives every picture of doc what it lacks to be painted scale times larger, each copy made
    // once: on the window's thread on workers while the window paints.
    static void prepare(QTextDocument *doc, double scale, double top = -1, double bottom = -1);

    // Asks for the copies the pictures of doc are painted from on a screen of that device pixel
    // ratio, before they are painted (a card filled while it is covered, or before it comes): the
    // cheap ones are made now, the others aside. Nothing for a text not laid out at a width yet.
    // Window's thread only.
    static void makeAhead(QTextDocument *doc, double scale);

    // The layout's and painting's side of a picture (through the handler every document that
    // holds one of these pictures has).
    // A picture is laid out at the size it is shown at, no wider than the text's width has room
    // for at its place (position in the document; the narrowest place of the text when unknown),
    // its height in proportion: as a word processor lays out a picture wider than the page. What
    // is stored is not changed.
    static QSizeF laidOutSize(QTextDocument *doc, const QTextFormat &format, int position = -1);
    static void paint(QPainter *painter, const QRectF &rect, QTextDocument *doc, const QTextFormat &format);

    // The toolkit's layout lets a picture that goes on to the next line for want of room make the
    // line it leaves as high as itself: the words before it would stand alone at the foot of a
    // line of the picture's height. A line break before each such picture (the text laid out
    // again until none is left) shows the words in a line of their own height and the picture
    // below, as a word processor lays them out; each break has the format of the text before it,
    // format merged in. The number of breaks put in.
    static int breakBeforeWrapped(QTextDocument *doc, const QTextCharFormat &format = {});
    // Where a picture starts a line of the laid-out doc after something of its paragraph that is
    // no line break: the positions of such pictures, from the first.
    static QList<int> wrappedPictures(QTextDocument *doc);
    // The property of the breaks a shown text puts in for its layout alone (RichTextBox): no
    // character of the text, nor written with it.
    static constexpr int LayoutBreakProperty = QTextFormat::UserProperty + 0x102;

    // A document painted for a print or an export says nothing in the place of a picture: one
    // that cannot be shown leaves its place blank. Its copies are given back by its painter once
    // painted, never by the bound on what the documents hold (MaxHeldBytes): nothing would paint
    // a picture again whose copy went in the middle of its painting.
    static void paintedForPrint(QTextDocument *doc);

    // The words said in a picture's place, by their keys "picturedrawing" and "picturenotshown";
    // English without one.
    static void setNameTranslator(std::function<QString(const QString &)> translate);
};
