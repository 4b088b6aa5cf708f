// The picture scan of rich text: the pictures found in a text, as bytes and as the UTF-16 a side
// stores, each within the text, in order and apart from the others; and a pasted text's pictures
// settled within a small room, whole and as it comes in pieces of every size, the same either way.

#include "fuzzsupport.h"

#include "platform/richtext/rtfpictures.h"

#include <cstdlib>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// Every picture inside the text, each after the one before.
void checkApart(const QList<RtfPictures::Picture> &pictures, qsizetype size)
{
    qsizetype after = 0;
    for (const RtfPictures::Picture &p : pictures) {
        check(p.begin >= after && p.end >= p.begin && p.end <= size);
        after = p.end;
    }
}

bool same(const RtfPictures::Settled &a, const RtfPictures::Settled &b)
{
    return a.rtf == b.rtf && a.unreadable == b.unreadable && a.noRoom == b.noRoom &&
           a.picturesSize == b.picturesSize && a.textSize == b.textSize && a.textTooLarge == b.textTooLarge;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QList<RtfPictures::Picture> found = RtfPictures::find(QByteArrayView(bytes), true);
    checkApart(found, bytes.size());
    const QString text = QString::fromLatin1(bytes);
    const QList<RtfPictures::Picture> asStored = RtfPictures::find(QStringView(text));
    check(asStored.size() == found.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        check(asStored.at(i).begin == found.at(i).begin && asStored.at(i).end == found.at(i).end);
    check(RtfPictures::textSize(QByteArrayView(bytes)) <= bytes.size());

    constexpr qint64 Room = 64 * 1024;
    const RtfPictures::Settled whole = RtfPictures::settle(QByteArrayView(bytes), Room);
    check(whole.picturesSize <= Room);
    // Pieces as a slow owner hands them over, and as a fast one does.
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096)}) {
        RtfPictures::Settling settling(Room);
        for (qsizetype from = 0; from < bytes.size(); from += piece)
            settling.add(QByteArrayView(bytes).sliced(from, qMin(piece, bytes.size() - from)));
        check(same(settling.finish(), whole));
    }
    // What was settled holds no picture that passes the room, nor a stand-in for older readers.
    const QList<RtfPictures::Picture> kept = RtfPictures::find(QByteArrayView(whole.rtf), true);
    checkApart(kept, whole.rtf.size());
    for (const RtfPictures::Picture &p : kept)
        check(p.skipped || p.end - p.begin <= Room);
    return 0;
}
