// The readers of the first version's files, chosen by the input's first byte: the set file, its
// media map with the markers it turns into sound markers, the backup, and an installation's cards
// and a user's progress.

#include "fuzzsupport.h"

#include "core/serialdate.h"
#include "platform/richtextbox.h"
#include "setfiles/backupfilev1import.h"
#include "setfiles/frmoldver.h"
#include "setfiles/recordreader.h"
#include "setfiles/setfileerror.h"
#include "setfiles/setfilev1import.h"

#include <cstdlib>

namespace {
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
    RecordReader map(Fuzz::codedFile(input.mid(nul + 1)));
    QList<SetFileV1Import::MapEntry> entries = SetFileV1Import::parseMap(map);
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
        case 0: {
            RecordReader in(Fuzz::codedFile(input, qsizetype(qstrlen(SetFileV1Import::Header))));
            SetFileV1Import::parse(in);
            break;
        }
        case 1:
            markers(input);
            break;
        case 2: {
            RecordReader in(Fuzz::codedFile(input));
            const BackupFileV1Import::Content c = BackupFileV1Import::parse(in);
            checkDate(c.created);
            for (const V1Card &card : c.cards)
                checkDate(card.nextAsk);
            break;
        }
        case 3: {
            QList<V1Card> cards;
            RecordReader in(Fuzz::codedFile(input));
            if (FrmOldVer::readCards(in, cards) < cards.size())
                std::abort();
            break;
        }
        case 4: {
            QList<V1Card> cards(20);
            FrmOldVer::readProgress(Fuzz::codedFile(input), cards);
            for (const V1Card &card : std::as_const(cards))
                checkDate(card.nextAsk);
            break;
        }
        }
    } catch (const SetFileError &) {
    }
    return 0;
}
