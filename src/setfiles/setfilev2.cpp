#include "setfilev2.h"

#include "hexbytes.h"
#include "recordreader.h"
#include "setfileerror.h"

#include "platform/files/pathutils.h"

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
        c.nextaskdate = in.serialDate().value_or(0);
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

QList<SetFileV2::Group> SetFileV2::readGroups(RecordReader &in)
{
    const int count = in.count(4);
    QList<Group> groups;
    groups.reserve(count);
    for (int i = 0; i < count; ++i) {
        Group g;
        g.id = in.whole32();
        g.name = in.text();
        g.parent = in.whole32();
        g.sortNumber = in.truncated32();
        groups.append(g);
    }
    return groups;
}

QList<SetFileV2::Tag> SetFileV2::readTags(RecordReader &in, int count)
{
    QList<Tag> tags;
    tags.reserve(count);
    for (int i = 0; i < count; ++i) {
        Tag t;
        t.id = in.whole32();
        t.name = in.text();
        tags.append(t);
    }
    return tags;
}

QList<SetFileV2::Link> SetFileV2::readLinks(RecordReader &in, bool cardFirst)
{
    const int count = in.count(2);
    QList<Link> links;
    links.reserve(count);
    for (int i = 0; i < count; ++i) {
        Link l;
        const qint64 first = in.whole32();
        const qint64 second = in.whole32();
        l.card = cardFirst ? first : second;
        l.owner = cardFirst ? second : first;
        links.append(l);
    }
    return links;
}

SetFileV2 SetFileV2::parse(const QByteArray &bytes)
{
    RecordReader in(bytes);
    return parse(in);
}

SetFileV2 SetFileV2::parse(RecordReader &in)
{
    const QByteArray header = in.raw(qMin<qsizetype>(HeaderSize, in.remaining()));
    const std::optional<Version> version = versionOf(header);
    if (!version)
        throw SetFileError(SetFileError::Header, QString::fromLatin1(header));
    SetFileV2 f;
    f.version = *version;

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

    f.groups = readGroups(in);
    f.groupLinks = readLinks(in, false);
    f.tags = readTags(in, in.count(2));
    f.tagLinks = readLinks(in, false);
    const int answers = in.count(5);
    f.history.reserve(answers);
    for (int i = 0; i < answers; ++i) {
        Answer a;
        a.card = in.whole();
        a.box = in.whole32();
        a.askDate = in.serialDate();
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
