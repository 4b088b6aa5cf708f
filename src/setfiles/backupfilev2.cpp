#include "backupfilev2.h"

#include "recordreader.h"
#include "setfileerror.h"

#include "platform/files/pathutils.h"

namespace {
[[noreturn]] void damaged(const QString &what)
{
    throw SetFileError(SetFileError::Damaged, what);
}

QString checkedGuid(const QString &guid, const char *what, qsizetype index)
{
    // A guid matches cards and names files: only the form the program gives them may pass.
    if (!IsGuid(guid))
        damaged(QStringLiteral("%1 %2 has the guid \"%3\"")
                    .arg(QLatin1String(what))
                    .arg(index + 1)
                    .arg(guid.left(40)));
    return guid;
}

template <typename T> void take(const std::optional<T> &value, T &column, int &empty, int bit)
{
    if (value)
        column = *value;
    else
        empty |= bit;
}
} // namespace

std::optional<BackupFileV2::Version> BackupFileV2::versionOf(const QString &field)
{
    if (field == QLatin1String(Version28))
        return V28;
    if (field == QLatin1String(Version27))
        return V27;
    if (field == QLatin1String(Version20))
        return V20;
    return std::nullopt;
}

BackupFileV2::Card BackupFileV2::readCard(RecordReader &in, Version version, qsizetype index)
{
    Card card;
    FlashCardRecord &c = card.row;
    if (version == V28)
        card.fileId = in.whole32();
    c.guid = checkedGuid(in.text(), "Card", index);
    take(in.optionalWhole32(), c.mediapercenta, card.empty, MediaPercentA);
    take(in.optionalWhole32(), c.mediapercentb, card.empty, MediaPercentB);
    c.title = in.text();
    c.qntext = in.text();
    take(in.optionalWhole32(), c.qntype, card.empty, QnType);
    c.qnrtext = in.text();
    c.qnaudio = in.text();
    c.qnvideo = in.text();
    c.qnImage = in.text();
    c.anstext = in.text();
    c.ansrtext = in.text();
    c.ansaudio = in.text();
    c.ansvideo = in.text();
    c.ansImage = in.text();
    take(in.optionalWhole32(), c.boxnumber, card.empty, BoxNumber);
    take(in.date(), c.nextaskdate, card.empty, NextAskDate);
    take(in.optionalWhole32(), c.anstype, card.empty, AnsType);
    take(in.optionalWhole32(), c.flashtype, card.empty, FlashType);
    const std::optional<int> flashmod = in.optionalWhole32();
    c.testmod = in.text();
    c.detail = in.text();
    // The mode bits come twice; the second wins, the first stands in when it is empty.
    const std::optional<int> flashmodAgain = in.optionalWhole32();
    take(flashmodAgain ? flashmodAgain : flashmod, c.flashmod, card.empty, FlashMod);
    take(in.yesNo(), c.disabled, card.empty, Disabled);
    for (const QString *name : {&c.qnImage, &c.qnaudio, &c.qnvideo, &c.ansImage, &c.ansaudio, &c.ansvideo}) {
        // The names become paths in the media store: only bare names may.
        if (!name->isEmpty() && !IsBareFileName(*name))
            throw SetFileError(
                SetFileError::MediaName,
                QStringLiteral("Card %1 names the media file \"%2\"").arg(index + 1).arg(name->left(80)));
    }
    return card;
}

BackupFileV2 BackupFileV2::parse(const QByteArray &bytes)
{
    RecordReader in(bytes);
    return parse(in);
}

BackupFileV2 BackupFileV2::parse(RecordReader &in)
{
    const QString first = in.text(); // not even one whole field: damaged
    const std::optional<Version> version = versionOf(first);
    if (!version) {
        // The text is shown in the refusal: what is not printable of another kind of file is not.
        QString shown = first.left(60);
        for (QChar &c : shown) {
            if (!c.isPrint())
                c = QLatin1Char('?');
        }
        throw SetFileError(SetFileError::Header, shown);
    }
    BackupFileV2 f;
    f.version = *version;
    f.exportDate = in.date();
    f.exportTime = in.real();
    f.setName = in.text();
    f.userName = in.text().trimmed();
    f.delays = in.text();
    f.detail = in.text();
    if (f.setName.isEmpty() || f.userName.isEmpty())
        damaged(QStringLiteral("The backup names no set or no user"));

    const int cards = in.count(f.version == V28 ? CardFields28 : CardFields27);
    f.cards.reserve(cards);
    for (int i = 0; i < cards; ++i)
        f.cards.append(readCard(in, f.version, i));
    if (f.version != V28)
        return f;

    // A 2.8 file goes on with the sections, or with a single "0" when written without; one that
    // ends right after its cards has a tag count of 0 too.
    if (in.atEnd())
        return f;
    const qint64 tags = in.whole();
    if (tags == -1)
        return f;
    if (tags == 0 && in.atEnd())
        return f;
    if (tags < 0 || tags > in.remaining() / 4)
        damaged(QStringLiteral("The tag count %1 is more than the rest of the file holds").arg(tags));
    f.hasSections = true;
    f.tags = SetFileV2::readTags(in, int(tags));
    f.tagLinks = SetFileV2::readLinks(in, true);
    f.groups = SetFileV2::readGroups(in);
    f.groupLinks = SetFileV2::readLinks(in, true);
    // The counts of a whole file account for every byte.
    if (!in.atEnd())
        damaged(QStringLiteral("%1 bytes follow the group links").arg(in.remaining()));
    return f;
}

QList<BackupFileV2::Answer> BackupFileV2::parseHistory(const QByteArray &bytes)
{
    RecordReader in(bytes);
    return parseHistory(in);
}

QList<BackupFileV2::Answer> BackupFileV2::parseHistory(RecordReader &in)
{
    const int count = in.count(4);
    QList<Answer> answers;
    answers.reserve(count);
    for (int i = 0; i < count; ++i) {
        Answer a;
        a.guid = checkedGuid(in.text(), "Answer", i);
        a.answer = in.whole32();
        a.askDate = in.date();
        a.box = in.whole32();
        answers.append(a);
    }
    if (!in.atEnd())
        damaged(QStringLiteral("%1 bytes follow the answers").arg(in.remaining()));
    return answers;
}
