// The readers of the first version's files, chosen by the input's first byte: the set file, its
// media map with the markers it turns into sound markers, the backup, and an installation's cards
// and a user's progress. The files the imports read as they go are written out and read through
// the imports' window, as the imports read them.

#include "fuzzsupport.h"

#include "core/serialdate.h"
#include "platform/richtext/richtextbox.h"
#include "setfiles/backupfilev1import.h"
#include "setfiles/frmoldver.h"
#include "setfiles/recordreader.h"
#include "setfiles/setfileerror.h"
#include "setfiles/setfilev1import.h"

#include <QDir>

#include <cstdlib>

namespace {
// The input written to a file and read by parse through the window of the imports.
template <typename Parse> auto fromFile(const QByteArray &bytes, Parse parse)
{
    const QString folder = Fuzz::emptyFolder();
    if (!Fuzz::writeFile(folder, QStringLiteral("input"), bytes))
        throw SetFileError(SetFileError::Damaged, QStringLiteral("cannot write"));
    return RecordReader::parseFile(QDir(folder).filePath(QStringLiteral("input")), parse);
}

void checkDate(double serial)
{
    if (!SerialDate::isValid(serial) || !SerialDate::toDateTime(serial).isValid())
        std::abort();
}

// Side B's rich text before the first NUL, the media map after it; every entry names card 1.
void markers(const QByteArray &input)
{
    const qsizetype nul = input.indexOf('\0');
    if (nul < 0)
        return;
    QList<SetFileV1Import::MapEntry> entries = fromFile(
        Fuzz::codedFile(input.mid(nul + 1)), [](RecordReader &in) { return SetFileV1Import::parseMap(in); });
    RichTextBox box;
    QList<SetFileV1Import::Clip> clips;
    SetFileV1Import::convertMarkers(box, QString::fromUtf8(input.left(nul)), entries, clips);
    for (const SetFileV1Import::Clip &clip : std::as_const(clips))
        if (clip.number < 1 || clip.number > 99)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::ensureApplication();
    const QByteArray input = Fuzz::bytes(data + 1, size - 1);
    try {
        switch (uint8_t(data[0] - '0') % 5) {
        case 0:
            fromFile(Fuzz::codedFile(input, qsizetype(qstrlen(SetFileV1Import::Header))),
                     [](RecordReader &in) { return SetFileV1Import::parse(in); });
            break;
        case 1:
            markers(input);
            break;
        case 2: {
            const BackupFileV1Import::Content c = fromFile(
                Fuzz::codedFile(input), [](RecordReader &in) { return BackupFileV1Import::parse(in); });
            checkDate(c.created);
            for (const V1Card &card : c.cards)
                checkDate(card.nextAsk);
            break;
        }
        case 3: {
            QList<V1Card> cards;
            const int count = fromFile(Fuzz::codedFile(input), [&cards](RecordReader &in) {
                return FrmOldVer::readCards(in, cards);
            });
            if (count < cards.size())
                std::abort();
            break;
        }
        case 4: {
            QList<V1Card> cards(20);
            const QString folder = Fuzz::emptyFolder();
            QByteArray bytes;
            if (!Fuzz::writeFile(folder, QStringLiteral("progress.txt"), Fuzz::codedFile(input)) ||
                !RecordReader::readFile(QDir(folder).filePath(QStringLiteral("progress.txt")), bytes))
                break;
            FrmOldVer::readProgress(bytes, cards);
            for (const V1Card &card : std::as_const(cards))
                checkDate(card.nextAsk);
            break;
        }
        }
    } catch (const SetFileError &) {
    }
    return 0;
}
