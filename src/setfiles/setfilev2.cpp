#include "setfilev2.h"

#include "hexbytes.h"
#include "recordreader.h"
#include "setfileerror.h"

#include "platform/pathutils.h"

std::optional<SetFileV2::Version> SetFileV2::versionOf(const QByteArray &header)
{
    const QByteArray head = header.left(HeaderSize);
    if (head == Header207)
        return V207;
    if (head == Header200)
        return V200;
    return std::nullopt;
}

FlashCardRecord SetFileV2::readCard(RecordReader &in, Version version)
{
    FlashCardRecord c;
    c.id = in.whole32();
    c.mediapercenta = in.whole32();
    c.mediapercentb = in.whole32();
    c.title = in.text();
    c.qntext = in.text();
    c.qnrtext = in.text();
    c.qnImage = in.text();
    c.qnaudio = in.text();
    c.qnvideo = in.text();
    c.qntype = in.whole32();
    c.anstext = in.text();
    c.ansrtext = in.text();
    c.ansImage = in.text();
    c.ansaudio = in.text();
    c.ansvideo = in.text();
    c.anstype = in.whole32();
    c.test = in.text();
    c.flashtype = in.whole32();
    c.flashmod = in.whole32();
    c.testmod = in.text();
    c.detail = in.text();
    c.guid = in.text();
    c.flashcardnumber = in.whole32();
    if (version == V207) {
        c.nextaskdate = in.real(0);
        c.boxnumber = in.whole32();
    } else {
        c.nextaskdate = 0;
        c.boxnumber = 0;
    }
    for (const QString *name : {&c.qnImage, &c.qnaudio, &c.qnvideo, &c.ansImage, &c.ansaudio, &c.ansvideo}) {
        // The names become paths in the media store: only bare names may.
        if (!name->isEmpty() && !IsBareFileName(*name))
            throw SetFileError(
                SetFileError::MediaName,
                QStringLiteral("Card %1 names the media file \"%2\"").arg(c.id).arg(name->left(80)));
    }
    return c;
}

SetFileV2 SetFileV2::parse(const QByteArray &bytes)
{
    const std::optional<Version> version = versionOf(bytes);
    if (!version)
        throw SetFileError(SetFileError::Header, QString::fromLatin1(bytes.left(HeaderSize)));
    SetFileV2 f;
    f.version = *version;
    RecordReader in(bytes, HeaderSize);

    f.set.name = in.text();
    f.set.delays = in.text();
    HexToBytes(in.text(), f.set.icon);
    f.set.detail = in.text();
    f.set.percentH = in.whole32();
    f.set.percentV = in.whole32();
    f.set.position = in.whole32();
    f.set.method = in.text();

    const int cardFields = f.version == V207 ? CardFields207 : CardFields200;
    const int cards = in.count(cardFields);
    f.cards.reserve(cards);
    for (int i = 0; i < cards; ++i)
        f.cards.append(readCard(in, f.version));

    const int parents = in.count(2);
    for (int i = 0; i < parents; ++i) {
        ParentLink p;
        p.guid = in.text();
        p.parentGuid = in.text();
        f.parents.append(p);
    }
    if (f.version == V200)
        return f;

    const int groups = in.count(4);
    for (int i = 0; i < groups; ++i) {
        Group g;
        g.id = in.whole();
        g.name = in.text();
        g.parent = in.whole();
        g.sortNumber = in.truncated32();
        f.groups.append(g);
    }
    const int groupLinks = in.count(2);
    for (int i = 0; i < groupLinks; ++i) {
        Link l;
        l.owner = in.whole();
        l.card = in.whole();
        f.groupLinks.append(l);
    }
    const int tags = in.count(2);
    for (int i = 0; i < tags; ++i) {
        Tag t;
        t.id = in.whole();
        t.name = in.text();
        f.tags.append(t);
    }
    const int tagLinks = in.count(2);
    for (int i = 0; i < tagLinks; ++i) {
        Link l;
        l.owner = in.whole();
        l.card = in.whole();
        f.tagLinks.append(l);
    }
    const int answers = in.count(5);
    f.history.reserve(answers);
    for (int i = 0; i < answers; ++i) {
        Answer a;
        a.card = in.whole();
        a.box = in.whole32();
        a.askDate = in.real();
        a.answer = in.whole32();
        a.guid = in.text();
        f.history.append(a);
    }
    // The counts of a whole file account for every byte.
    if (!in.atEnd())
        throw SetFileError(SetFileError::Damaged,
                           QStringLiteral("%1 bytes follow the history").arg(in.remaining()));
    return f;
}
