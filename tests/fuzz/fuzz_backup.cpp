// The backup reader (version 2): the file and its answer history, then every date it gave as
// the program shows it.

#include "fuzzsupport.h"

#include "core/serialdate.h"
#include "setfiles/backupfilev2.h"
#include "setfiles/setfileerror.h"

#include <cstdlib>

namespace {
void checkDate(const std::optional<double> &serial)
{
    if (serial && (!SerialDate::isValid(*serial) || !SerialDate::toDate(*serial).isValid()))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::codedFile(Fuzz::bytes(data, size));
    try {
        const BackupFileV2 f = BackupFileV2::parse(bytes);
        checkDate(f.exportDate);
        for (const BackupFileV2::Card &c : f.cards)
            checkDate(c.row.nextaskdate);
    } catch (const SetFileError &) {
    }
    try {
        for (const BackupFileV2::Answer &a : BackupFileV2::parseHistory(bytes))
            checkDate(a.askDate);
    } catch (const SetFileError &) {
    }
    return 0;
}
