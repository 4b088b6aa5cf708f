#include "backupfileexport.h"

#include "backupfilev2.h"
#include "exportfiles.h"
#include "progresspaint.h"
#include "recordwriter.h"

#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/writefailuretext.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"

#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QSqlQuery>

#include <memory>

namespace {
// The user name a backup carries: the user logged in, else the set's owner.
QString userNameFor(int setId)
{
    if (!appState().UserName.isEmpty())
        return appState().UserName;
    return Database::scalar(
               QStringLiteral(
                   "SELECT username FROM users WHERE id=(SELECT userid FROM libraries WHERE id=?)"),
               {setId})
        .toString();
}

void writeSections(RecordWriter &out, int setId)
{
    ExportFiles::writeSection(
        out, QStringLiteral("SELECT id, labelname FROM label WHERE libraryid=? ORDER BY id"), setId, "WT");
    ExportFiles::writeSection(
        out, QStringLiteral("SELECT flashcardid, labelid FROM labelflashcard WHERE libraryid=?"), setId,
        "WW");
    ExportFiles::writeSection(
        out,
        QStringLiteral("SELECT id, groupname, coalesce(parentgroup,0), sortnumber FROM [group] "
                       "WHERE libraryid=? ORDER BY sortnumber, id"),
        setId, "WTWW");
    ExportFiles::writeSection(out,
                              QStringLiteral("SELECT flashcardid, groupid FROM groupflashcard "
                                             "WHERE groupid IN (SELECT id FROM [group] WHERE libraryid=?)"),
                              setId, "WW");
}

bool writeBackupContent(QIODevice &file, int setId, bool withTagsAndGroups, FrmProgress *progress)
{
    RecordWriter out(file);
    {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT libraryname, defaulttestmod, detail FROM libraries WHERE id=?"), {setId});
        if (!q.next())
            return false;
        const double now = SerialDate::now();
        const double today = SerialDate::today();
        out.text(QLatin1String(BackupFileV2::Version28));
        out.whole(qint64(today));
        // The time of day in single precision: seven decimals at most, trailing zeros dropped.
        QString time = QString::number(double(qMin(float(now - today), 0.9999999f)), 'f', 7);
        while (time.endsWith(QLatin1Char('0')) && time.size() > 1)
            time.chop(1);
        if (time.endsWith(QLatin1Char('.')))
            time.chop(1);
        out.text(time);
        out.textColumn(q.value(0));
        out.text(userNameFor(setId));
        out.textColumn(q.value(1));
        out.textColumn(q.value(2));
    }
    // A next ask date goes in full, so its time of day comes back; a card without one carries 1
    // January 2000. The mode bits go twice.
    if (!ExportFiles::writeCards(
            out,
            QStringLiteral(
                "SELECT id, guid, mediapercenta, mediapercentb, title, qntext, qntype, %2, qnaudio, "
                "qnvideo, qnImage, anstext, %3, ansaudio, ansvideo, ansImage, boxnumber, "
                "coalesce(nextaskdate, %1), anstype, flashtype, flashmod, testmod, detail, flashmod, "
                "CASE WHEN disabled<>0 THEN 'True' ELSE 'False' END "
                "FROM flashcard WHERE libraryid=? ORDER BY id")
                .arg(QString::number(BackupFileV2::NoDate, 'f', 1),
                     SideText::column(QStringLiteral("qnrtext")),
                     SideText::column(QStringLiteral("ansrtext"))),
            setId, "WTWWTTWTTTTTTTTTWRWWWTTWT", progress))
        return false;
    if (withTagsAndGroups)
        writeSections(out, setId);
    else
        out.whole(0);
    return out.flush();
}

// History.dat in the media folder, when the set has answers.
bool writeHistory(int setId, const QString &folder)
{
    if (!Database::scalar(QStringLiteral("SELECT 1 FROM flashcardhistory WHERE libraryid=? LIMIT 1"), {setId})
             .isValid())
        return true;
    WholeFile file(folder + QLatin1Char('/') + QLatin1String(BackupFileV2::HistoryFile));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        RecordWriter out(file);
        ExportFiles::writeSection(out,
                                  QStringLiteral("SELECT guid, answer, askdate, boxnumber FROM "
                                                 "flashcardhistory WHERE libraryid=? ORDER BY id"),
                                  setId, "TWRW");
        if (!out.flush())
            return false;
    }
    return file.commit();
}
} // namespace

QString BackupFileExport::defaultName(const QString &setName, const QString &userName)
{
    return QStringLiteral("MorvikQuendalBackup_") + SafeFileName(setName) + QLatin1Char('_') +
           SafeFileName(userName) + FileNameDate(QDate::currentDate(), QLatin1Char('.')) +
           QLatin1String(BackupFileV2::Extension);
}

bool BackupFileExport::write(int setId, const QString &path, bool withTagsAndGroups, bool withMedia,
                             FrmProgress *progress)
{
    if (setId < 1 || path.isEmpty())
        return false;
    ExportFiles::FolderFiller media;
    if (withMedia) {
        media = [setId, progress](const QString &folder) {
            return ExportFiles::copySetMedia(setId, folder, progress) && writeHistory(setId, folder);
        };
    }
    return ExportFiles::writeWhole(
        path, [&](QIODevice &file) { return writeBackupContent(file, setId, withTagsAndGroups, progress); },
        media);
}

void BackupFileExport::ExportBackupFile(int &setId)
{
    if (Database::OpenDB() != 0)
        return;
    const std::optional<QString> name = ExportFiles::setName(setId);
    if (!name)
        return;
    if (Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {setId})
            .toLongLong() == 0) {
        ShowMsgBox(GetLangText(QStringLiteral("backupnocards")), 0, QString());
        return;
    }

    const QString path = ExportFiles::askPath(QLatin1String(Filter), defaultName(*name, userNameFor(setId)),
                                              QLatin1String(BackupFileV2::Extension));
    if (path.isEmpty())
        return;
    const bool withTagsAndGroups = ShowMsgBox(GetLangText(QStringLiteral("%285%")), 4, QString()) == 6;
    const bool withMedia = ShowMsgBox(GetLangText(QStringLiteral("%79%")), 4, QString()) == 6;

    bool ok = false;
    const WriteWatch watch;
    {
        const std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QStringLiteral("%103%")));
        ok = write(setId, path, withTagsAndGroups, withMedia, progress.get());
    }
    if (!ok)
        ShowMsgBox(WithWriteFailure(GetLangText(QStringLiteral("backupexportfailed")), watch), 0, QString());
}
