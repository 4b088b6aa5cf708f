// The set file reader (version 2): a whole file, then every date it gave as the program shows it.

#include "fuzzsupport.h"

#include "core/serialdate.h"
#include "setfiles/setfileerror.h"
#include "setfiles/setfilev2.h"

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
    try {
        const SetFileV2 f = SetFileV2::parse(Fuzz::codedFile(Fuzz::bytes(data, size), SetFileV2::HeaderSize));
        for (const FlashCardRecord &c : f.cards)
            checkDate(c.nextaskdate);
        for (const SetFileV2::Answer &a : f.history)
            if (a.askDate)
                checkDate(*a.askDate);
    } catch (const SetFileError &) {
    }
    return 0;
}
