#include "setfileexport.h"

#include "hexbytes.h"
#include "mediafolder.h"
#include "recordwriter.h"
#include "setfilev2.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "library/userstore.h"
#include "platform/filedialogs.h"
#include "platform/folderswap.h"
#include "platform/pathutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <memory>

namespace {
// Lets the progress window paint without letting the user start anything else meanwhile.
void paintProgress(FrmProgress *progress, int value)
{
    if (!progress || progress->PValue() == value)
        return;
    progress->setPValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int percent(qint64 done, qint64 total)
{
    return total <= 0 ? 100 : int(std::lrint(double(done) * 100.0 / double(total)));
}

QList<QVariantList> rows(const QString &sql, int setId)
{
    QSqlQuery q = Database::query(sql, {setId});
    QList<QVariantList> out;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        out << row;
    }
    return out;
}

// Copies the set's media (its four folders, nothing an import left staged) into the same places
// below to.
bool copyMedia(int setId, const QString &to)
{
    for (const MediaStore::Folder folder :
         {MediaStore::Image, MediaStore::Audio, MediaStore::Video, MediaStore::Text}) {
        const QString from = MediaStore::folderPath(setId, folder);
        if (from.isEmpty() || !QFileInfo(from).isDir())
            continue; // a set without media of this kind
        const QString target = to + QLatin1Char('/') + MediaStore::folderName(folder);
        if (!QDir().mkpath(target))
            return false;
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = target + QLatin1Char('/') + QDir(from).relativeFilePath(file);
            if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
                return false;
        }
    }
    return true;
}

bool writeContent(QSaveFile &file, int setId, bool includeProgress, bool includeHistory,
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
            paintProgress(progress, percent(k, cards));
        }
        if (k != cards)
            return false;
    }

    out.whole(0); // parent links: none are kept

    const auto section = [&](const QString &sql, const QList<bool> &wholeColumns) {
        const QList<QVariantList> list = rows(sql, setId);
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
        const QList<QVariantList> answers =
            rows(QStringLiteral("SELECT flashcardid, boxnumber, askdate, answer, guid FROM flashcardhistory "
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
    // The file and its media folder are made beside the old ones, which they replace only once
    // both are whole: a failure at any step leaves an earlier export as it was.
    const QString media = MediaFolder::besideFile(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok = false;
    try {
        ok = writeContent(file, setId, includeProgress, includeHistory, progress);
    } catch (const DbError &) {
        ok = false;
    }
    if (progress)
        progress->hide(); // the window goes before the media are copied
    const QString fresh = FolderSwap::freshBeside(media);
    if (ok && QDir().mkdir(fresh)) {
        ok = copyMedia(setId, fresh);
        const QString picture = UserStore::picturePath(appState().UserId());
        if (ok && QFileInfo(picture).size() > 1) // the exporter's picture; nothing reads it back
            ok = QFile::copy(picture, fresh + QStringLiteral("/usericon.bmp"));
    } else {
        ok = false;
    }
    return FolderSwap::installWithFile(ok, fresh, media, file);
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
