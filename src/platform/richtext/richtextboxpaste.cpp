// Pasting, dropping and copying: the data the box takes in at the caret, each form within its
// bound, and the data it gives for its selection.
#include "richtextbox.h"

#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastedhtml.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/processes/asidework.h"
#include "rtfpictures.h"
#include "rtfreader.h"
#include "textpicture.h"

#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

const char *const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

} // namespace

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    // Asking another program what it offers would wait for it here, on the window's thread (the
    // pop-up menu asks before it shows): its paste reads it within its bounds, and says why when
    // nothing comes.
    if (PastedData::isOthersClipboard(source))
        return true;
    for (const char *type : kRtfMimeTypes) {
        if (source->hasFormat(QLatin1String(type)))
            return true;
    }
    return source->hasImage() || source->hasText() || source->hasHtml();
}

namespace {
// What a side's text has left of its bound for a picture put in.
qint64 roomForPicture(const RichTextBox &box)
{
    return PasteLimits::MaxTextBytes - box.TextRTF().size();
}

// Puts a long text of size bytes into the box by insert. A box that shows its scroll bar only
// when its text is higher than it is would, once the text is in, lay it out at its width, show the
// bar, and lay it all out again (twice, as the toolkit settles the bar) at the width the bar
// leaves: a text that long is higher than the box, so the bar is shown before and it is laid out
// once.
void insertLong(RichTextBox &box, qsizetype size, const std::function<void()> &insert)
{
    constexpr qsizetype LongText = 16 * 1024;
    QScrollBar *bar = box.verticalScrollBar();
    const bool showFirst = size > LongText && box.isVisible() &&
                           box.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisible();
    if (showFirst)
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    insert();
    if (showFirst)
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Says that the text pasted would pass what a side's text takes at most, its pictures aside.
void refuseTextNoRoom()
{
    PastedData::Refusal refusal;
    refusal.kind = PastedData::Refusal::TextNoRoom;
    refusal.bound = PasteLimits::MaxTextBytes;
    PastedData::refuse(refusal);
}

// Puts what insert puts in into the box, then makes sure the box's text still holds the side's
// bound: one that passes it is taken back whole (one step of the undo) and the refusal said.
// textBefore: the size of the box's text before; text: the characters of what goes in, pictures
// the characters its pictures take, from which whether it may pass at all is told without writing
// the text out again.
bool insertWithin(RichTextBox &box, qint64 textBefore, qsizetype text, qint64 pictures,
                  const std::function<void()> &insert)
{
    // A character takes at most some sixteen in the rich text (\uN? and the formats around it).
    const bool mayPass = textBefore + 16 * qint64(text) + pictures + 4096 > PasteLimits::MaxTextBytes;
    QTextDocument *doc = box.document();
    const bool undo = doc->isUndoRedoEnabled();
    if (mayPass && !undo)
        doc->setUndoRedoEnabled(true);
    // One step of the undo, laid out at its end while the scroll bar stands as insertLong set it.
    insertLong(box, text + pictures, [&] {
        QTextCursor block(doc);
        block.beginEditBlock();
        insert();
        block.endEditBlock();
    });
    const bool passes = mayPass && box.TextRTF().size() > PasteLimits::MaxTextBytes;
    if (passes) {
        doc->undo();
        // A redo would put it back past the bound.
        doc->clearUndoRedoStacks(QTextDocument::RedoStack);
    }
    if (mayPass && !undo)
        doc->setUndoRedoEnabled(false);
    if (passes)
        refuseTextNoRoom();
    return !passes;
}

// Puts rich text whose pictures were settled (each checked, drawn and stored within what the
// side's text had left, before its size was) in at the caret. What cannot come along is said:
// with linked, the pictures the text only names by their addresses. False when nothing went in.
bool insertSettled(RichTextBox &box, qint64 before, const RtfPictures::Settled &settled, int linked = 0)
{
    if (settled.textTooLarge) {
        refuseTextNoRoom();
        return false;
    }
    const bool in = insertWithin(box, before, settled.textSize, settled.picturesSize, [&] {
        QTextCursor c = box.textCursor();
        RtfReader::insert(QByteArrayView(settled.rtf), c);
        box.setTextCursor(c);
    });
    if (in && (settled.unreadable > 0 || settled.noRoom > 0 || linked > 0)) {
        PastedData::Refusal refusal;
        refusal.kind = PastedData::Refusal::PicturesLeftOut;
        refusal.bound = PasteLimits::MaxTextBytes;
        refusal.unreadable = settled.unreadable;
        refusal.noRoom = settled.noRoom;
        refusal.linked = linked;
        PastedData::refuse(refusal);
    }
    return in;
}

// Puts rich text in at the caret, its pictures first settled on a worker while the window paints.
bool insertRich(RichTextBox &box, const QByteArray &rtf, int linked = 0)
{
    const QPointer<RichTextBox> self(&box);
    const qint64 before = box.TextRTF().size();
    const qint64 room = PasteLimits::MaxTextBytes - before;
    const std::optional<RtfPictures::Settled> settled =
        AsideWork::run<RtfPictures::Settled>([rtf, room] { return RtfPictures::settle(rtf, room); });
    if (!settled || !self)
        return false;
    return insertSettled(box, before, *settled, linked);
}

// Takes the HTML data offers as rich text, turned into it on a worker while the window paints,
// its pictures then made to fit. Missing when none is offered.
PastedData::Status pasteHtml(RichTextBox &box, const QMimeData *data, bool *in)
{
    const QPointer<RichTextBox> self(&box);
    *in = false;
    const PastedData::Bytes html =
        PastedData::read(data, {QStringLiteral("text/html")}, PasteLimits::MaxHtmlBytes);
    if (html.status == PastedData::TooLarge) {
        PastedData::refuse({PastedData::Refusal::TextBytes, html.size, PasteLimits::MaxHtmlBytes, {}});
        return html.status;
    }
    if (html.status != PastedData::Read || !self)
        return html.status;
    struct Converted
    {
        QByteArray rtf;
        int linked = 0;
    };
    const std::optional<Converted> converted = AsideWork::run<Converted>([bytes = html.bytes] {
        Converted c;
        c.rtf = PastedHtml::toRtf(bytes, &c.linked).toLatin1();
        return c;
    });
    if (converted && self)
        *in = insertRich(box, converted->rtf, converted->linked);
    return html.status;
}

// Says that a picture of that size is not put in: no form of it fits in what the text has left.
void refuseNoRoom(QSize pixels)
{
    PastedData::Refusal refusal;
    refusal.kind = PastedData::Refusal::PictureNoRoom;
    refusal.bound = PasteLimits::MaxTextBytes;
    refusal.pixels = pixels;
    PastedData::refuse(refusal);
}
} // namespace

bool RichTextBox::pasteWithin(const QMimeData *source)
{
    if (!source)
        return false;
    // Every form is taken within its bound, read no further than the bound; one past it is
    // refused whole and said, and nothing else is taken in its place. Another program's data is
    // read while the window's events run, and may be gone after each read; a read it failed ends
    // the paste (the failure is said once the paste is over).
    const QPointer<const QMimeData> data(source);
    const QPointer<RichTextBox> self(this);
    const auto gone = [&] { return !data || !self; };
    QStringList rtf;
    for (const char *type : kRtfMimeTypes)
        rtf << QLatin1String(type);
    // Rich text is settled as it comes, never held whole: an office program's carries each picture
    // twice, the copy for older readers often an uncompressed bitmap, and what counts is what is
    // kept once its pictures are made to fit.
    const qint64 before = TextRTF().size();
    const auto settling = std::make_shared<RtfPictures::Settling>(PasteLimits::MaxTextBytes - before);
    const PastedData::Bytes rich =
        PastedData::stream(source, rtf, PasteLimits::MaxStreamedTextBytes,
                           [settling](QByteArrayView piece) { return settling->add(piece); });
    if (!self)
        return false;
    if (rich.status == PastedData::Read) {
        const std::optional<RtfPictures::Settled> settled =
            AsideWork::run<RtfPictures::Settled>([settling] { return settling->finish(); });
        if (!settled || !self)
            return false;
        return insertSettled(*this, before, *settled);
    }
    if (rich.status == PastedData::TooLarge) {
        // Another form of the same copy may come whole.
        bool in = false;
        if (!gone() && pasteHtml(*this, data, &in) != PastedData::Missing)
            return in;
        if (self)
            PastedData::refuse(
                {PastedData::Refusal::TextBytes, rich.size, PasteLimits::MaxStreamedTextBytes, {}});
        return false;
    }
    if (rich.status != PastedData::Missing || gone())
        return false;
    // A picture is stored as it came and decoded when it is painted, aside when that takes long:
    // here it is only told from what is none (a metafile is none here: its drawer is a program of
    // its own). The stand-in image says to the reader that there is one.
    // The picture is stored in a form that fits in what the side's text has left of its bound.
    const qint64 room = roomForPicture(*this);
    TextPicture::Storable stored;
    const PastedData::PastedPicture picture =
        PastedData::picture(data, [&stored, room](const QByteArray &bytes) -> std::optional<QImage> {
            const std::optional<TextPicture::Storable> storable = TextPicture::storable(bytes, room);
            if (!storable)
                return std::nullopt;
            stored = *storable;
            if (stored.outcome == TextPicture::Storable::NoRoom)
                return std::nullopt; // said below
            return stored.outcome == TextPicture::Storable::Unreadable ? QImage()
                                                                       : QImage(1, 1, QImage::Format_RGB32);
        });
    if (stored.outcome == TextPicture::Storable::NoRoom) {
        refuseNoRoom(stored.shown);
        return false;
    }
    if (PastedData::refuseIfNotTaken(picture) || !self)
        return false;
    if (picture.status == PastedData::Picture) {
        if (stored.outcome != TextPicture::Storable::Stored)
            return insertPicture(picture.image);
        QTextCursor c = textCursor();
        c.insertImage(TextPicture::add(document(), stored.bytes, stored.shown));
        setTextCursor(c);
        return true;
    }
    if (gone())
        return false;
    const PastedData::Text text = PastedData::text(data, PasteLimits::MaxTextBytes);
    if (PastedData::refuseIfTooLarge(text, PasteLimits::MaxTextBytes) || !self)
        return false;
    if (text.status == PastedData::Read)
        return insertWithin(*this, TextRTF().size(), text.text.size(), 0, [&] { setSelText(text.text); });
    if (text.status != PastedData::Missing || gone())
        return false;
    // HTML alone (a web page's selection without its plain text) is taken as rich text.
    bool in = false;
    pasteHtml(*this, data, &in);
    return in;
}

bool RichTextBox::insertPicture(const QImage &picture, const QByteArray &encoded)
{
    const QPointer<RichTextBox> self(this);
    const std::optional<TextPicture::Storable> stored =
        encoded.isEmpty() ? TextPicture::storable(picture, roomForPicture(*this))
                          : TextPicture::storable(encoded, roomForPicture(*this));
    if (!stored || !self || stored->outcome == TextPicture::Storable::Unreadable)
        return false;
    if (stored->outcome == TextPicture::Storable::NoRoom) {
        refuseNoRoom(stored->shown);
        return false;
    }
    QTextCursor c = textCursor();
    c.insertImage(TextPicture::add(document(), stored->bytes, stored->shown));
    setTextCursor(c);
    return true;
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    QString text = SelText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    data->setText(text);
    const QByteArray rtf = SelRTF().toLatin1();
    for (const char *type : kRtfMimeTypes)
        data->setData(QLatin1String(type), rtf);
    return data;
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    pasteWithin(source);
}

void RichTextBox::dropEvent(QDropEvent *event)
{
    // What the drop's paste refuses is said once the drop is over.
    const PastedData::InDrop inDrop;
    QTextEdit::dropEvent(event);
}
