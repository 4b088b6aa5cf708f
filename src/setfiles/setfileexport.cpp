#include "setfileexport.h"

#include "exportfiles.h"
#include "hexbytes.h"
#include "mediafolder.h"
#include "progresspaint.h"
#include "recordwriter.h"
#include "setfilev2.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "library/userstore.h"
#include "platform/filedialogs.h"
#include "platform/pathutils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>

#include <memory>

namespace {
bool writeContent(QIODevice &file, int setId, bool includeProgress, bool includeHistory,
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

    const qint64 cards =
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {setId})
            .toLongLong();
    out.whole(cards);
    {
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT id, mediapercenta, mediapercentb, title, qntext, qnrtext, qnImage, qnaudio, "
                "qnvideo, qntype, anstext, ansrtext, ansImage, ansaudio, ansvideo, anstype, test, "
                "flashtype, flashmod, testmod, detail, guid, flashcardnumber, nextaskdate, boxnumber "
                "FROM flashcard WHERE libraryid=? ORDER BY flashcardnumber, id"),
            {setId});
        // Columns 0..22 in file order: which of them are whole numbers.
        static constexpr bool whole[23] = {true,  true, true,  false, false, false, false, false,
                                           false, true, false, false, false, false, false, true,
                                           false, true, true,  false, false, false, true};
        qint64 k = 0;
        while (q.next()) {
            if (++k > cards)
                return false; // the set changed while it was written
            for (int c = 0; c < 23; ++c) {
                if (whole[c])
                    out.wholeColumn(q.value(c));
                else
                    out.textColumn(q.value(c));
            }
            if (includeProgress) {
                out.realColumn(q.value(23));
                out.wholeColumn(q.value(24));
            } else {
                out.real(SetFileV2::NewCardDate);
                out.whole(0);
            }
            PaintProgress(progress, k, cards);
        }
        if (k != cards)
            return false;
    }

    out.whole(0); // parent links: none are kept

    const auto section = [&](const QString &sql, const QList<bool> &wholeColumns) {
        const QList<QVariantList> list = ExportFiles::rows(sql, setId);
        out.whole(list.size());
        for (const QVariantList &row : list) {
            for (int c = 0; c < row.size(); ++c) {
                if (wholeColumns.value(c))
                    out.wholeColumn(row.at(c));
                else
                    out.textColumn(row.at(c));
            }
        }
    };
    section(QStringLiteral("SELECT id, groupname, parentgroup, sortnumber FROM [group] WHERE libraryid=? "
                           "ORDER BY sortnumber DESC, id"),
            {true, false, true, true});
    section(QStringLiteral("SELECT groupid, flashcardid FROM groupflashcard "
                           "WHERE groupid IN (SELECT id FROM [group] WHERE libraryid=?)"),
            {true, true});
    section(QStringLiteral("SELECT id, labelname FROM label WHERE libraryid=?"), {true, false});
    section(QStringLiteral("SELECT labelid, flashcardid FROM labelflashcard WHERE libraryid=?"),
            {true, true});

    if (!includeHistory) {
        out.whole(0);
    } else {
        const QList<QVariantList> answers = ExportFiles::rows(
            QStringLiteral("SELECT flashcardid, boxnumber, askdate, answer, guid FROM flashcardhistory "
                           "WHERE libraryid=? ORDER BY id"),
            setId);
        out.whole(answers.size());
        for (const QVariantList &a : answers) {
            out.wholeColumn(a.at(0));
            out.wholeColumn(a.at(1));
            out.realColumn(a.at(2));
            out.wholeColumn(a.at(3));
            out.textColumn(a.at(4));
        }
    }
    return out.flush();
}
} // namespace

bool SetFileExport::write(int setId, const QString &path, bool includeProgress, bool includeHistory,
                          FrmProgress *progress)
{
    if (setId < 1 || path.isEmpty())
        return false;
    return ExportFiles::writeWhole(
        path, MediaFolder::besideFile(path),
        [&](QIODevice &file) {
            const bool ok = writeContent(file, setId, includeProgress, includeHistory, progress);
            if (progress)
                progress->hide(); // the window goes before the media are copied
            return ok;
        },
        [&](const QString &folder) {
            if (!ExportFiles::copySetMedia(setId, folder))
                return false;
            // The exporter's picture; nothing reads it back.
            const QString picture = UserStore::picturePath(appState().UserId());
            return QFileInfo(picture).size() <= 1 ||
                   QFile::copy(picture, folder + QStringLiteral("/usericon.bmp"));
        });
}

void SetFileExport::ExportSetFile(int &setId, bool IncludeProgress, bool IncludeHistory)
{
    if (Database::OpenDB() != 0)
        return;
    QString name;
    if (setId >= 1) {
        const QVariant row =
            Database::scalar(QStringLiteral("SELECT libraryname FROM libraries WHERE id=?"), {setId});
        if (!row.isValid()) {
            ShowMsgBox(QStringLiteral("Error!"), 0, QString());
            return;
        }
        name = row.toString();
    } else {
        setId = appState().LibraryId();
        name = appState().LibraryName;
    }

    QString path = FileDialogs::askSave(FrmMain::instance(), QLatin1String(Filter), SafeFileName(name),
                                        QStringLiteral("qdp2"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(Extension), Qt::CaseInsensitive))
        path += QLatin1String(Extension);

    bool ok = false;
    {
        auto progress = std::make_unique<FrmProgress>();
        progress->Label1->setText(GetLangText(QStringLiteral("%103%")));
        progress->show();
        progress->setPValue(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ok = write(setId, path, IncludeProgress, IncludeHistory, progress.get());
    }
    ShowMsgBox(ok ? GetLangText(QStringLiteral("%130%")) : QStringLiteral("Error!"), 0, QString());
}
