#include "backupfilev1import.h"

#include "importreport.h"
#include "importtarget.h"
#include "mediafolder.h"
#include "recordreader.h"
#include "setfileerror.h"
#include "setfileimport.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"

#include <QLocale>

BackupFileV1Import::Content BackupFileV1Import::parse(RecordReader &r)
{
    Content c;
    QString tag;
    try {
        tag = r.text();
    } catch (const SetFileError &) {
        // An empty or unreadable file is no backup.
    }
    if (tag != QLatin1String(Tag))
        throw SetFileError(SetFileError::Header, tag.left(40));
    const qint64 day = r.whole();
    c.created = double(day) + r.real(0);
    if (!SerialDate::isValid(c.created))
        throw SetFileError(SetFileError::Damaged, QStringLiteral("The backup's date %1").arg(c.created));
    c.setName = r.text();
    c.userName = r.text();
    const int n = r.count(5);
    c.cards.reserve(n);
    const double lastAsked = SerialDate::fromDate(QDate(2000, 1, 1));
    for (int k = 0; k < n; ++k) {
        V1Card card;
        card.qnrtf = r.text();
        card.ansrtf = r.text();
        card.title = r.text();
        // A date that does not read is due at once.
        card.nextAsk = r.date().value_or(SerialDate::today());
        card.box = qMax(0, r.whole32());
        card.lastAsked = lastAsked;
        c.cards << card;
    }
    return c;
}

void BackupFileV1Import::ReadBackupFileV1(const QString &path)
{
    if (Database::OpenDB() != 0)
        return;
    Content content;
    try {
        content = RecordReader::parseFile(path, [](RecordReader &in) { return parse(in); });
    } catch (const SetFileError &e) {
        ImportReport::tell(e.kind() == SetFileError::Header
                               ? GetLangText(QStringLiteral("%193%"))
                               : SetFileImport::refusalText(e.kind(), QString::fromUtf8(e.what())));
        return;
    }
    if (appState().LibraryId() <= 0) {
        const QString lf(QLatin1Char('\n'));
        const QString question =
            GetLangText(QStringLiteral("%28%")) + lf + QStringLiteral("User name: ") + content.userName + lf +
            QStringLiteral("Flashcard set name: ") + content.setName + lf + QStringLiteral("Create date: ") +
            QLocale().toString(SerialDate::toDateTime(content.created), QLocale::ShortFormat);
        if (ShowMsgBox(question, 4, QString()) != 6)
            return;
    }
    ImportTarget target = ImportTarget::ask(
        {content.setName, content.setName, QStringLiteral("Morvik"), QString()}, FrmMain::instance());
    if (target.stop) {
        ImportReport::tell(GetLangText(QStringLiteral("%108%")));
        return;
    }
    const MediaFolder folder(V1Files::mediaFolderBeside(path));
    const QList<V1MediaFile> media = V1Files::listMedia(folder, V1Files::Backup, int(content.cards.size()));
    V1Files::storeShowingProgress(content.cards, media, target);
    folder.tellLeftOut();
}
