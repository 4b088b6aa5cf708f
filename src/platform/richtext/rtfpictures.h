#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringView>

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
    struct Settled
    {
        QByteArray rtf;
        int unreadable = 0;      // damaged, of a kind not read, or not drawn
        int noRoom = 0;          // no stored form of it fits in what was left
        qint64 picturesSize = 0; // the characters the pictures kept take
        qint64 textSize = 0;     // the characters outside the pictures
    };
    static Settled settle(QByteArrayView rtf, qint64 room);
    // The characters of rtf outside its pictures and the groups a reader skips: about what its
    // text takes once read and written again.
    static qint64 textSize(QByteArrayView rtf);
};
