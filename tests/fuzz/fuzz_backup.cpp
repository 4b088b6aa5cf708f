// The backup reader (version 2) as the import takes a file: the file and, from the same bytes, an
// answer history read through the import's window, every date they gave as the program shows it,
// then the import itself up to its confirmation, which is answered No so that nothing is stored.

#include "fuzzsupport.h"

#include "core/appstate.h"
#include "core/serialdate.h"
#include "platform/widgets/prompt.h"
#include "setfiles/backupfileimport.h"
#include "setfiles/backupfilev2.h"
#include "setfiles/mediafolder.h"
#include "setfiles/recordreader.h"
#include "setfiles/setfileerror.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {
void checkDate(const std::optional<double> &serial)
{
    if (serial && (!SerialDate::isValid(*serial) || !SerialDate::toDate(*serial).isValid()))
        std::abort();
}

// The last line of the import's confirmation, told apart from its other questions.
const QString Confirmation = QStringLiteral("Import into this set?");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    static const bool ready = [] {
        if (Fuzz::dataFolder().isEmpty())
            return false;
        appState().languageText.setValue(QStringLiteral("%82%"), Confirmation);
        return true;
    }();
    if (!ready)
        return 0;
    const QByteArray bytes = Fuzz::codedFile(Fuzz::bytes(data, size));
    const QString folder = Fuzz::emptyFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("words.qdt2"));
    const QString media = MediaFolder::besideFile(path);
    if (!QDir().mkpath(media) || !Fuzz::writeFile(folder, QStringLiteral("words.qdt2"), bytes) ||
        !Fuzz::writeFile(media, QLatin1String(BackupFileV2::HistoryFile), bytes))
        return 0;

    try {
        const BackupFileV2 f =
            RecordReader::parseFile(path, [](RecordReader &in) { return BackupFileV2::parse(in); });
        checkDate(f.exportDate);
        for (const BackupFileV2::Card &c : f.cards)
            checkDate(c.row.nextaskdate);
    } catch (const SetFileError &) {
    }
    const QString history = QDir(media).filePath(QLatin1String(BackupFileV2::HistoryFile));
    try {
        for (const BackupFileV2::Answer &a : RecordReader::parseFile(
                 history, [](RecordReader &in) { return BackupFileV2::parseHistory(in); }))
            checkDate(a.askDate);
    } catch (const SetFileError &) {
    }
    // A backup is no history: the import finds one beside it only when the input ends in an odd
    // byte, so that a whole backup reaches the questions.
    if (bytes.isEmpty() || (bytes.back() & 1) == 0)
        QFile::remove(history);

    // Users and sets the file names are made on Yes (only once it is confirmed); the
    // confirmation is refused.
    Fuzz::answerQuestions([](const QString &text, int buttons) {
        if (text.endsWith(Confirmation))
            return 7;
        return buttons == 4 || buttons == 3 ? 6 : 1;
    });
    BackupFileImport::ImportBackupFile(path);
    return 0;
}
