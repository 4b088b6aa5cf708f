#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

// Pasted or dropped data taken within a bound that is checked before the data is read whole. The
// program's own data (what it copied, what a test set) is in memory already and is measured
// there. Another program's data on the X11 clipboard is asked for its size alone first and read
// through a connection of this class's own, in pieces that stop at the bound: the toolkit's
// QMimeData::data() would take it whole, however large. Other data (a drop from another program)
// is read by the toolkit and measured before it is used.
class PastedData
{
public:
    enum Status {
        Read,     // bytes holds the data
        Missing,  // none of the formats is offered, or another program offering one gave no answer
        TooLarge, // size is larger than the bound (at least size, when an owner announced less)
    };
    struct Bytes
    {
        Status status = Missing;
        QString format; // the format read
        QByteArray bytes;
        qint64 size = -1;
    };
    // The first of formats that data offers, within maxBytes.
    static Bytes read(const QMimeData *data, const QStringList &formats, qint64 maxBytes);

    struct Text
    {
        Status status = Missing;
        QString text;
        qint64 size = -1;
    };
    // The plain text, within maxBytes of its encoded form.
    static Text text(const QMimeData *data, qint64 maxBytes);

    // Whether the clipboard offers text that is not blank, read within the bound of a card side's
    // text; text past the bound counts (its paste is refused and says why).
    static bool clipboardHoldsText();

    enum PictureStatus {
        Picture,         // image holds it, kept no larger than a card shows a picture
        NoPicture,       // none offered, or none that can be read
        PictureTooLarge, // its bytes passed MaxPictureBytes: size
        TooManyPixels,   // its header claims more than MaxPicturePixels: pixels
        Abandoned,       // the decoder gave it up (what it was for went away meanwhile)
    };
    struct PastedPicture
    {
        PictureStatus status = NoPicture;
        QImage image;
        qint64 size = -1;
        QSize pixels;
    };
    // Turns the encoded bytes of a picture into the picture (null when they are none), or gives
    // it up (nothing). It may let events run, and data may change meanwhile: nothing of data is
    // read after it.
    using Decoder = std::function<std::optional<QImage>(const QByteArray &bytes)>;
    // The picture offered: its encoded bytes (PNG first, then other pictures, then metafiles,
    // which are drawn) read within MaxPictureBytes, measured from their header and decoded by
    // decode (PictureFromBytes, here and now, without one), or a picture already in memory
    // measured as it is.
    static PastedPicture picture(const QMimeData *data, const Decoder &decode = {});

    // A paste refused: what was offered, and the bound it passed.
    struct Refusal
    {
        enum Kind { TextBytes, PictureBytes, PicturePixels } kind = TextBytes;
        qint64 size = -1; // TextBytes, PictureBytes: the bytes offered (at least)
        qint64 bound = 0; // the bytes, or the pixels, allowed
        QSize pixels;     // PicturePixels
    };
    // Says that a paste was refused, through the teller the program installed (the interface
    // language's message box); nothing without one.
    static void refuse(const Refusal &refusal);
    // Says the refusal of text or a picture past its bound: true when it was one.
    static bool refuseIfTooLarge(const Text &text, qint64 maxBytes);
    static bool refuseIfTooLarge(const PastedPicture &picture);
    static void setRefusalTeller(std::function<void(const Refusal &)> teller);
};
