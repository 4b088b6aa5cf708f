#include "setfileexport.h"

#include "exportfiles.h"
#include "hexbytes.h"
#include "progresspaint.h"
#include "recordwriter.h"
#include "setfilev2.h"

#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/writefailuretext.h"
#include "library/userstore.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"
#include "platform/widgets/filedialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>

#include <memory>

namespace {
bool writeSetContent(QIODevice &file, int setId, bool includeProgress, bool includeHistory,
                     FrmProgress *progress)
{
    if (file.write(SetFileV2::Header207, SetFileV2::HeaderSize) != SetFileV2::HeaderSize)
        return false;
    RecordWriter out(file);
    {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT libraryname, defaulttestmod, icon, detail, FlashCardPositionPercentH, "
                           "FlashCardPositionPercentv, FlashCardPosition, method FROM libraries WHERE id=?"),
            {setId});
        if (!q.next())
            return false;
        out.textColumn(q.value(0));
        out.textColumn(q.value(1));
        out.text(BytesToHex(q.value(2).toByteArray()));
        out.textColumn(q.value(3));
        out.wholeColumn(q.value(4));
        out.wholeColumn(q.value(5));
        out.wholeColumn(q.value(6));
        out.textColumn(q.value(7));
    }

    // Without the user's progress every card leaves as a new card.
    const QString progressColumns =
        includeProgress ? QStringLiteral("nextaskdate, boxnumber")
                        : QString::number(SetFileV2::NewCardDate, 'f', 1) + QStringLiteral(", 0");
    if (!ExportFiles::writeCards(
            out,
            QStringLiteral("SELECT id, mediapercenta, mediapercentb, title, qntext, %1, qnImage, qnaudio, "
                           "qnvideo, qntype, anstext, %2, ansImage, ansaudio, ansvideo, anstype, test, "
                           "flashtype, flashmod, testmod, detail, guid, flashcardnumber, ")
                    .arg(SideText::column(QStringLiteral("qnrtext")),
                         SideText::column(QStringLiteral("ansrtext"))) +
                progressColumns +
                QStringLiteral(" FROM flashcard WHERE libraryid=? ORDER BY flashcardnumber, id"),
            setId, "WWWTTTTTTWTTTTTWTWWTTTWRW", progress))
        return false;

    out.whole(0); // parent links: none are kept
    ExportFiles::writeSection(out,
                              QStringLiteral("SELECT id, groupname, parentgroup, sortnumber FROM [group] "
                                             "WHERE libraryid=? ORDER BY sortnumber DESC, id"),
                              setId, "WTWW");
    ExportFiles::writeSection(out,
                              QStringLiteral("SELECT groupid, flashcardid FROM groupflashcard "
                                             "WHERE groupid IN (SELECT id FROM [group] WHERE libraryid=?)"),
                              setId, "WW");
    ExportFiles::writeSection(out, QStringLiteral("SELECT id, labelname FROM label WHERE libraryid=?"), setId,
                              "WT");
    ExportFiles::writeSection(
        out, QStringLiteral("SELECT labelid, flashcardid FROM labelflashcard WHERE libraryid=?"), setId,
        "WW");
    if (includeHistory)
        ExportFiles::writeSection(out,
                                  QStringLiteral("SELECT flashcardid, boxnumber, askdate, answer, guid "
                                                 "FROM flashcardhistory WHERE libraryid=? ORDER BY id"),
                                  setId, "WWRWT");
    else
        out.whole(0);
    return out.flush();
}
} // namespace

bool SetFileExport::write(int setId, const QString &path, bool includeProgress, bool includeHistory,
                          FrmProgress *progress)
{
    if (setId < 1 || path.isEmpty())
        return false;
    return ExportFiles::writeWhole(
        path,
        [&](QIODevice &file) {
            return writeSetContent(file, setId, includeProgress, includeHistory, progress);
        },
        [&](const QString &folder) {
            if (!ExportFiles::copySetMedia(setId, folder, progress))
                return false;
            // The exporter's picture; nothing reads it back.
            const QString picture = UserStore::picturePath(appState().UserId());
            return QFileInfo(picture).size() <= 1 ||
                   WholeFile::copyFile(picture, folder + QStringLiteral("/usericon.bmp"));
        });
}

void SetFileExport::ExportSetFile(int &setId, bool IncludeProgress, bool IncludeHistory)
{
    if (Database::OpenDB() != 0)
        return;
    const std::optional<QString> name = ExportFiles::setName(setId);
    if (!name) {
        ShowMsgBox(QStringLiteral("Error!"), 0, QString());
        return;
    }
    const QString path =
        ExportFiles::askPath(QLatin1String(Filter), SafeFileName(*name), QLatin1String(Extension));
    if (path.isEmpty())
        return;

    bool ok = false;
    const WriteWatch watch;
    {
        const std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QStringLiteral("%103%")));
        ok = write(setId, path, IncludeProgress, IncludeHistory, progress.get());
    }
    ShowMsgBox(ok ? GetLangText(QStringLiteral("%130%")) : WithWriteFailure(QStringLiteral("Error!"), watch),
               0, QString());
}
