#include "exportfiles.h"

#include "cancellableprogress.h"
#include "mediafolder.h"
#include "progresspaint.h"
#include "recordwriter.h"

#include "cards/mediastore.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmprogress.h"
#include "platform/files/exportfolder.h"
#include "platform/files/wholefile.h"
#include "platform/widgets/filedialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>
#include <optional>

std::optional<QString> ExportFiles::setName(int &setId)
{
    if (setId < 1) {
        setId = appState().LibraryId();
        if (setId < 1)
            return std::nullopt;
        return appState().LibraryName;
    }
    const QVariant name =
        Database::scalar(QStringLiteral("SELECT libraryname FROM libraries WHERE id=?"), {setId});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

QString ExportFiles::askPath(const QString &filter, const QString &proposal, const QString &extension)
{
    QString path = FileDialogs::askSave(FrmMain::instance(), filter, proposal, extension.mid(1));
    if (!path.isEmpty() && !path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    return path;
}

bool ExportFiles::writeWhole(const QString &path, const FileWriter &writeFile, const FolderFiller &fillFolder)
{
    const auto write = [&](WholeFile &file) {
        try {
            return writeFile(file);
        } catch (const std::exception &) {
            return false;
        }
    };
    WholeFile file(path);
    if (!fillFolder) {
        // No media: a folder that stands beside the file stays as it is.
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (write(file))
            return file.commit();
        file.cancelWriting();
        return false;
    }
    // The folder's private folder is recorded and made before the file's write begins: a kill
    // while the file is written (a hidden file beside it, on a disk that makes no unnamed files)
    // leaves what the next start settles.
    const QString lands = WholeFile::landing(path);
    ExportFolder folder(MediaFolder::besideFile(lands.isEmpty() ? path : lands));
    bool ok = folder.open() && file.open(QIODevice::WriteOnly) && write(file);
    if (ok) {
        try {
            ok = fillFolder(folder.staging());
        } catch (const std::exception &) {
            ok = false;
        }
    }
    return folder.install(ok, file);
}

bool ExportFiles::copySetMedia(int setId, const QString &to, FrmProgress *progress)
{
    struct Copy
    {
        QString from;
        QString to;
    };
    QList<Copy> copies;
    qint64 total = 0;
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
            total += it.fileInfo().size();
            copies << Copy{file, target + QLatin1Char('/') + QDir(from).relativeFilePath(file)};
        }
    }
    // The windows below take no input meanwhile; the progress window does.
    std::optional<WindowsLocked> locked;
    if (progress) {
        locked.emplace();
        progress->setEnabled(true);
    }
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // The window follows the bytes, also inside a long file, and Cancel acts there too.
    const auto keepGoing = [&](qint64 at) {
        const int value = ProgressShare(at, total);
        if (progress->PValue() != value)
            progress->setPValue(value);
        if (sinceEvents.hasExpired(CancellableProgress::EventsMs)) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !FrmProgress::ProgressCancelled;
    };
    qint64 done = 0;
    QSet<QString> folders;
    for (const Copy &c : std::as_const(copies)) {
        const QString folder = QFileInfo(c.to).absolutePath();
        if (!folders.contains(folder)) {
            if (!QDir().mkpath(folder))
                return false;
            folders.insert(folder);
        }
        const WholeFile::CopyProgress going =
            progress ? WholeFile::CopyProgress([&](qint64 copied) { return keepGoing(done + copied); })
                     : WholeFile::CopyProgress();
        if (!WholeFile::copyFile(c.from, c.to, going))
            return false;
        done += QFileInfo(c.from).size();
        if (progress && !keepGoing(done))
            return false;
    }
    return true;
}

QList<QVariantList> ExportFiles::rows(const QString &sql, int setId)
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

void ExportFiles::writeSection(RecordWriter &out, const QString &sql, int setId, const char *forms)
{
    const QList<QVariantList> list = rows(sql, setId);
    const int columns = int(std::strlen(forms));
    out.whole(list.size());
    for (const QVariantList &row : list) {
        for (int c = 0; c < columns; ++c)
            out.column(row.value(c), forms[c]);
    }
}

bool ExportFiles::writeCards(RecordWriter &out, const QString &sql, int setId, const char *forms,
                             FrmProgress *progress)
{
    const qint64 cards =
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {setId})
            .toLongLong();
    out.whole(cards);
    QSqlQuery q = Database::query(sql, {setId});
    const int columns = int(std::strlen(forms));
    const QString tooLarge = SideText::tooLargeColumn();
    qint64 k = 0;
    while (q.next()) {
        if (++k > cards)
            return false;
        for (int c = 0; c < columns; ++c) {
            const QVariant value = q.value(c);
            // A side past its bound leaves as the words that say so, as it prints.
            if (forms[c] == 'T' && value.toString() == tooLarge)
                out.column(SideText::tooLargeText(), 'T');
            else
                out.column(value, forms[c]);
        }
        PaintProgress(progress, k, cards);
    }
    return k == cards;
}
