#pragma once

#include "platform/clipboard/pastelimits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <memory>

// The pictures of a rich text, found in one pass over it without reading it into a document, in
// time linear in its length whatever its groups' depth: what a paste settles before its text is
// read (each picture checked, drawn, made to fit), and what a card side's text gives up first
// when it passes its bound.
class RtfPictures
{
public:
    // What the picture says it is stored as.
    enum class Kind {
        None,   // no word for it
        Png,    // \pngblip
        Jpeg,   // \jpegblip
        Emf,    // \emfblip
        Wmf,    // \wmetafile
        Dib,    // \dibitmap: a bitmap without its file header
        Unread, // \wbitmap, \macpict, \pmmetafile: kinds no reader of the program takes
    };
    struct Picture
    {
        qsizetype begin = 0; // where its group opens ("{")
        qsizetype end = 0;   // just past where it closes ("}")
        Kind kind = Kind::None;
        // Inside a group a reader skips (a starred destination, a picture's stand-in for older
        // readers): never shown.
        bool skipped = false;
        QByteArray bytes; // its data, when asked for
        bool cut = false; // its data passed the bound it was read within: bytes holds a part
        int picW = 0, picH = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
        // The size it is shown at in pixels, as the reader lays it out; empty when its words give
        // none (its bytes' header then does).
        QSizeF shown() const;
    };
    // Every picture group, in order; a picture's group ends where the text ends when it is not
    // closed. With bytes, each carries its data (hexadecimal digits, or \bin bytes).
    static QList<Picture> find(QStringView rtf, bool withBytes = false);
    static QList<Picture> find(QByteArrayView rtf, bool withBytes = false);

    // The group a picture stored as bytes (a PNG or a JPEG) is written as, shown at shown pixels.
    static QByteArray group(const QByteArray &bytes, QSizeF shown);

    // A pasted rich text with each picture that is shown checked and stored within room
    // characters together: a PNG or a JPEG as it came when it decodes and fits, else made to fit
    // (TextPicture::storable); a metafile drawn by the metafile drawer and a bitmap without its
    // header read by the picture readers, then stored the same way. A picture that cannot come
    // along is taken out and counted. Waits for the drawer and decodes: never on the window's
    // thread.
    // When the pictures kept do not fit together, each is made smaller to an equal share of
    // what the text outside them leaves, the smaller ones kept as they are.
    struct Settled
    {
        QByteArray rtf;
        int unreadable = 0;        // damaged, of a kind not read, or not drawn
        int noRoom = 0;            // no stored form of it fits in what was left
        qint64 picturesSize = 0;   // the characters the pictures kept take
        qint64 textSize = 0;       // the characters outside the pictures
        bool textTooLarge = false; // its text outside the pictures passed MaxHeldText: not taken
    };
    static Settled settle(QByteArrayView rtf, qint64 room);

    // The most characters of a pasted rich text outside its pictures that are held while it is
    // settled: far more than a side's text takes once read and written again.
    static constexpr qint64 MaxHeldText = 8 * PasteLimits::MaxTextBytes;
    // The same settling done on a rich text as it comes, piece by piece, never held whole: a
    // picture's stand-in for older readers is dropped as it is met and each picture made to fit
    // once its group closes, so that what is held stays within MaxHeldText, one picture's data
    // (PasteLimits::MaxPictureBytes) and the pictures kept. Never on the window's thread.
    class Settling
    {
    public:
        explicit Settling(qint64 room);
        ~Settling();
        Settling(const Settling &) = delete;
        Settling &operator=(const Settling &) = delete;
        // Takes the next piece; false once its text outside the pictures passed MaxHeldText
        // (nothing more is taken).
        bool add(QByteArrayView piece);
        // Once the whole text was given.
        Settled finish();

    private:
        struct Private;
        std::unique_ptr<Private> d;
    };
    // The characters of rtf outside its pictures and the groups a reader skips: about what its
    // text takes once read and written again.
    static qint64 textSize(QByteArrayView rtf);
};
