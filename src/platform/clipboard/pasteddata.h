#pragma once

#include "platform/pictures/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QEvent;
class QMimeData;

// Pasted or dropped data taken within a bound that is checked before the data is read whole. The
// program's own data (what it copied, what a test set) is in memory already and is measured
// there. Another program's data on X11, on the clipboard, in the selection or dropped, is read by
// SelectionReader: what it offers and its size first, then the data in pieces that stop at the
// bound, within a whole time, while the window paints; the toolkit's QMimeData would wait for each
// piece on the window's thread and take the data whole, however large. Other data (elsewhere than
// on X11) is read by the toolkit and measured before it is used.
//
// The reads of another program's clipboard made one after another, before the program's events
// next run on their own and while that program holds it, are one paste: they share one deadline
// (PasteLimits::MaxReadSeconds), what the owner offers and what it handed over is asked for once,
// and once the owner failed (no answer in time, Esc, a transfer broken off) the later reads fail
// at once. That failure is said when the paste is over, once, through the refusal teller; a
// caller only stops. So is a paste that took nothing when the owner refused a form it offers, or
// offers more forms than are read (SelectionReader::MaxTargets).
class PastedData
{
public:
    enum Status {
        Read,      // bytes holds the data
        Missing,   // none of the formats is offered
        TooLarge,  // size is larger than the bound (at least size, when an owner announced less)
        NoAnswer,  // another program handed nothing whole over within the paste's time
        Stopped,   // the user stopped the read (Esc)
        BrokenOff, // another program broke its transfer off, or sent something other than bytes
        Refused,   // another program refused what it offers, or offered it in no readable list
    };
    // Whether status is another program's failure to hand its data over.
    static bool ownerFailed(Status status) { return status >= NoAnswer; }
    struct Bytes
    {
        Status status = Missing;
        QString format; // the format read
        QByteArray bytes;
        qint64 size = -1;
    };
    // The first of formats that data offers, within maxBytes.
    static Bytes read(const QMimeData *data, const QStringList &formats, qint64 maxBytes);
    // The same handed to take piece by piece as it comes, never held whole (bytes stays empty):
    // another program's data on the thread that reads it, data in memory on a worker, while the
    // window paints. take returns false to stop the read, which is Read all the same. Missing
    // when the application began to quit meanwhile.
    using Taker = std::function<bool(QByteArrayView piece)>;
    static Bytes stream(const QMimeData *data, const QStringList &formats, qint64 maxBytes,
                        const Taker &take);

    struct Text
    {
        Status status = Missing;
        QString text;
        qint64 size = -1;
    };
    // The plain text, within maxBytes of its encoded form.
    static Text text(const QMimeData *data, qint64 maxBytes);

    // The addresses data offers (files dropped), read as its text is, within maxBytes of their
    // list; a list past the bound gives none (the caller says so, as of text).
    struct Urls
    {
        Status status = Missing;
        QList<QUrl> urls;
        qint64 size = -1;
    };
    static Urls urls(const QMimeData *data, qint64 maxBytes);

    // Whether data is another program's clipboard or selection, whose forms are known only by
    // asking it: a control that would ask whether it may be pasted takes it that it may.
    static bool isOthersClipboard(const QMimeData *data);

    // Whether the clipboard offers text that is not blank, read within the bound of a card side's
    // text; text past the bound counts (its paste is refused and says why).
    static bool clipboardHoldsText();

    enum PictureStatus {
        Picture,         // image holds it, kept no larger than a card shows a picture
        NoPicture,       // none offered, or none of a format read
        PictureTooLarge, // its bytes passed MaxPictureBytes: size
        TooManyPixels,   // its header claims more pixels, or a longer side, than allowed: claim
        TooCostly,       // decoding it would take more memory than allowed: claim
        Unreadable,      // damaged, or of a kind of its format that is not read
        NotHandedOver,   // another program failed to hand it over (said when the paste is over)
        Abandoned,       // the decoder gave it up (what it was for went away meanwhile)
    };
    struct PastedPicture
    {
        PictureStatus status = NoPicture;
        QImage image;
        qint64 size = -1;
        PictureClaim claim; // what its header claims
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

    // A paste refused or failed: what was offered, and the bound it passed.
    struct Refusal
    {
        enum Kind {
            TextBytes,         // size: the bytes offered (at least); bound: the bytes allowed
            PictureBytes,      // the same for a picture's bytes
            PicturePixels,     // pixels: its size; bound: the pixels allowed; side: the longest side
            PictureUnreadable, // damaged, or of a kind not read
            PictureMemory,     // size: the bytes decoding would take; bound: the bytes allowed
            NoAnswer,          // another program handed nothing over within bound seconds
            Stopped,           // the user stopped the read
            BrokenOff,         // another program broke its transfer off
            PictureNoRoom,     // pixels: a picture no stored form of which fits in what the card
                               // side's text has left of its bound
            Refused,           // another program refused every form it offers, or sent no list of them
            TooManyForms,      // another program offers more forms than bound, none read of those within it
            TextNoRoom,        // bound: what a card side's text takes at most, which the text pasted
                               // would pass (the side's text stays as it was)
            PicturesLeftOut,   // the text was pasted without some of its pictures: as many as
                               // unreadable, noRoom (bound: a side's most) and linked say
            BoxLength,         // size: the characters of a text for a one-line box; bound: the
                               // characters it has room for
        } kind = TextBytes;
        qint64 size = -1;
        qint64 bound = 0;
        QSize pixels;
        int side = 0;
        bool dropped = false; // another program's failure was in a drop, not on the clipboard
        int unreadable = 0;   // pictures damaged, of a kind not read, or not drawn
        int noRoom = 0;       // pictures for which no stored form fits in what the side has left
        int linked = 0;       // pictures only named by an address, not inside the text
    };
    // Says that a paste was refused, through the teller the program installed (the interface
    // language's message box); nothing without one.
    static void refuse(const Refusal &refusal);
    // Says the refusal of text past its bound (dropped: it came in a drop): true when it was one.
    static bool refuseIfTooLarge(const Text &text, qint64 maxBytes, bool dropped = false);
    static bool refuseIfTooLarge(const Urls &urls, qint64 maxBytes, bool dropped = false);
    // Says why an offered picture is not taken (past a bound, too costly, unreadable): true then,
    // and also when it was not handed over or was abandoned, which the caller says nothing of.
    static bool refuseIfNotTaken(const PastedPicture &picture);
    static void setRefusalTeller(std::function<void(const Refusal &)> teller);
    // While one lives, a drop is handled: whatever is refused meanwhile, by whatever reader, is
    // refused in a drop (said once the drop is over, never inside it).
    class InDrop
    {
    public:
        InDrop();
        ~InDrop();
        InDrop(const InDrop &) = delete;
        InDrop &operator=(const InDrop &) = delete;
    };
    // Stands in front of a drag from another program (one that enters, moves over or drops onto a
    // window or widget): its data is read as another program's data, and every widget it reaches
    // is handed DroppedData in its place. Nothing for other events.
    static void standInForDrag(QEvent *event);
    // Installs that once, on the application, for every window.
    static void watchDrops();
    // Told true once another program's data has been waited for UnderWayMs in one paste (the
    // user may stop it with Esc), and false when that paste is over, before its failure is said.
    static constexpr int UnderWayMs = 500;
    static void setUnderWayTeller(std::function<void(bool underWay)> teller);
    // The whole time of one paste, PasteLimits::MaxReadSeconds, shortened by a test that meets an
    // owner that never answers at every box of every window.
    static void setWholeTime(int ms);
};
