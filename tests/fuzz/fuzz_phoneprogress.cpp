// The reader of the progress a phone sends home.

#include "fuzzsupport.h"

#include "core/serialdate.h"
#include "setfiles/phoneprogressimport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PhoneProgressImport::Refusal why = PhoneProgressImport::Refusal::None;
    const std::optional<PhoneProgressImport::Progress> p =
        PhoneProgressImport::parse(Fuzz::bytes(data, size), &why);
    if (!p)
        return 0;
    for (const PhoneProgressImport::Entry &e : p->entries)
        if (!SerialDate::isValid(e.day) || e.box < 0 || e.box > PhoneProgressImport::HighestBox)
            std::abort();
    return 0;
}
