// The set file reader (version 2) as the import reads a file, through its window: a whole file,
// then every date it gave as the program shows it.

#include "fuzzsupport.h"

#include "core/serialdate.h"
#include "setfiles/recordreader.h"
#include "setfiles/setfileerror.h"
#include "setfiles/setfilev2.h"

#include <QDir>

#include <cstdlib>

namespace {
void checkDate(double serial)
{
    if (!SerialDate::isValid(serial) || !SerialDate::toDateTime(serial).isValid())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = Fuzz::emptyFolder();
    if (!Fuzz::writeFile(folder, QStringLiteral("set.qdp2"),
                         Fuzz::codedFile(Fuzz::bytes(data, size), SetFileV2::HeaderSize)))
        return 0;
    try {
        const SetFileV2 f = RecordReader::parseFile(QDir(folder).filePath(QStringLiteral("set.qdp2")),
                                                    [](RecordReader &in) { return SetFileV2::parse(in); });
        for (const FlashCardRecord &c : f.cards)
            checkDate(c.nextaskdate);
        for (const SetFileV2::Answer &a : f.history)
            if (a.askDate)
                checkDate(*a.askDate);
    } catch (const SetFileError &) {
    }
    return 0;
}
