#include "importentry.h"

#include "archiveunpack.h"
#include "backupfileimport.h"
#include "backupfilev1import.h"
#include "cancellableprogress.h"
#include "frmimportuser.h"
#include "importfolder.h"
#include "importreport.h"
#include "outsideconverter.h"
#include "setfileimport.h"
#include "setfilev1import.h"

#include "core/appstate.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "library/userstore.h"
#include "platform/files/anycasefolder.h"
#include "platform/files/pathutils.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/textdirection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {
// Runs the converter with the progress window up, whose Cancel ends the run at once. The
// windows shown before take no input meanwhile.
OutsideConverter::Result convert(const QString &path)
{
    CancellableProgress progress(GetLangText(QStringLiteral("%65%")));
    return OutsideConverter::convert(path, [&progress] { return progress.cancelled(); });
}

// Moves a converted set file, with the media folder the converter left beside it, into a folder
// of its own below root, so that the next conversion, which may write a set file of the same name
// (two inputs of one stem), cannot replace it; returns where it is now, or where it was when it
// could not be moved.
QString setAside(const QString &setFile, const QString &root, qsizetype number)
{
    const QFileInfo file(setFile);
    const QString folder = QDir(root).filePath(QStringLiteral(".converted-%1").arg(number));
    if (!QDir().mkpath(folder))
        return setFile;
    const QString moved = QDir(folder).filePath(file.fileName());
    if (!QFile::rename(setFile, moved))
        return setFile;
    const QString stem = file.fileName().left(file.fileName().lastIndexOf(QLatin1Char('.')));
    const AnyCaseFolder media = AnyCaseFolder(file.path()).folder(stem + QStringLiteral("_files"));
    if (media.exists()) {
        const QString name = QFileInfo(media.path().chopped(1)).fileName();
        QDir().rename(media.path(), QDir(folder).filePath(name));
    }
    return moved;
}
} // namespace

ImportEntry::Reader ImportEntry::readerFor(const QString &path, bool insideArchive)
{
    const QString ext = GetExtension(path);
    static const QStringList archives{QStringLiteral(".zip"), QStringLiteral(".rar"), QStringLiteral(".mqz"),
                                      QStringLiteral(".7z")};
    if (!insideArchive && archives.contains(ext))
        return Reader::Archive;
    if (ext == QLatin1String(".qdp"))
        return Reader::SetFileV1;
    if (ext == QLatin1String(".qdp2"))
        return Reader::SetFileV2;
    if (ext == QLatin1String(".qdt"))
        return Reader::BackupFileV1;
    if (ext == QLatin1String(".qdt2"))
        return Reader::BackupFileV2;
    return Reader::Converter;
}

void ImportEntry::readOwnFile(Reader reader, const QString &path)
{
    switch (reader) {
    case Reader::SetFileV2:
        SetFileImport::ReadSetFileV2(path);
        break;
    case Reader::BackupFileV2:
        BackupFileImport::ImportBackupFile(path);
        break;
    case Reader::SetFileV1:
        SetFileV1Import::ReadSetFileV1(path);
        break;
    case Reader::BackupFileV1:
        BackupFileV1Import::ReadBackupFileV1(path);
        break;
    case Reader::Archive:
    case Reader::Converter:
        break;
    }
}

void ImportEntry::ImportSetFile(QString &path)
{
    if (path.isEmpty()) {
        const QString start = appState().ImportStartFolder;
        path = FileDialogs::askOpen(FrmMain::instance(), QLatin1String(Filter),
                                    QFileInfo(start).isDir() ? start : QString());
        if (path.isEmpty())
            return;
    }
    if (RefuseSpecialFile(path))
        return;
    // A file gone since it was chosen or dropped, or a link that leads nowhere: said so, by name,
    // rather than read as a damaged file.
    if (!QFileInfo(path).exists()) {
        ShowMsgBox(GetLangText(QStringLiteral("setfilemissing"))
                       .replace(QLatin1String("%1"), isolatePath(QDir::toNativeSeparators(path))),
                   0, QString());
        return;
    }
    const ImportReport::Naming named(path);
    const Reader reader = readerFor(path);
    if (reader == Reader::Archive) {
        importArchive(path);
        return;
    }
    if (reader != Reader::Converter) {
        readOwnFile(reader, path);
        return;
    }
    const OutsideConverter::Result converted = convert(path);
    if (converted.outcome == OutsideConverter::Outcome::Cancelled)
        return; // as the user asked
    if (converted.outcome != OutsideConverter::Outcome::Converted) {
        ShowMsgBox(OutsideConverter::message(converted.outcome, {GetFilename(path)}), 0, QString());
        return;
    }
    readOwnFile(readerFor(converted.setFile, true), converted.setFile);
}

void ImportEntry::importArchive(const QString &path)
{
    // A private folder of our own, removed with all it holds when the import ends.
    std::optional<ImportFolder> folder(std::in_place);
    if (!folder->isValid()) {
        ShowMsgBox(GetLangText(QStringLiteral("%101%")) + QLatin1Char('\n') + GetFilename(path), 0,
                   QString());
        return;
    }
    ArchiveUnpack::Result unpacked;
    {
        CancellableProgress progress(GetLangText(QStringLiteral("%104%")));
        unpacked = ArchiveUnpack::unpack(path, folder->path(), [&progress](qint64 done, qint64 total) {
            return progress.keepGoing(done, total);
        });
    }
    if (!unpacked.unpacked()) {
        folder.reset(); // what was unpacked goes before the user is told
        if (unpacked.failure != ArchiveUnpack::Failure::Cancelled)
            ShowMsgBox(ArchiveUnpack::message(unpacked.failure) + QLatin1Char('\n') + GetFilename(path), 0,
                       QString());
        return;
    }

    // One message at the end for what went wrong with the archive's entries and files.
    ImportReport report;
    if (!unpacked.refused.isEmpty())
        report.add(GetLangText(QStringLiteral("archiverefused")), unpacked.refused);
    // The files directly in the folder when the import begins: a set file the converter leaves
    // there is read as its output, not visited again.
    const QFileInfoList files =
        QDir(folder->path()).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        report.add(GetLangText(QStringLiteral("archiveempty")), GetFilename(path));
    // What is read for each file: itself, or the set file the converter made of it.
    QStringList toRead;
    QList<qsizetype> foreign;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString inner = files.at(i).absoluteFilePath();
        const bool own = readerFor(inner, true) != Reader::Converter;
        toRead << (own ? inner : QString());
        if (!own)
            foreign << i;
    }
    const auto namesFrom = [&](qsizetype k) {
        QStringList names;
        for (; k < foreign.size(); ++k)
            names << files.at(foreign.at(k)).fileName();
        return names;
    };
    // The foreign files are converted first, under one progress window; the sets are read after.
    if (!foreign.isEmpty() && OutsideConverter::program().isEmpty()) {
        // Known once: without a converter there is nothing to try for each file.
        report.add(OutsideConverter::reason(OutsideConverter::Outcome::NotConfigured), namesFrom(0));
    } else if (!foreign.isEmpty()) {
        CancellableProgress progress(GetLangText(QStringLiteral("%65%")));
        for (qsizetype k = 0; k < foreign.size(); ++k) {
            const qsizetype i = foreign.at(k);
            OutsideConverter::Result converted;
            if (progress.keepGoing(k, foreign.size()))
                converted = OutsideConverter::convert(files.at(i).absoluteFilePath(),
                                                      [&progress] { return progress.cancelled(); });
            else
                converted.outcome = OutsideConverter::Outcome::Cancelled;
            if (converted.outcome == OutsideConverter::Outcome::Cancelled) {
                // A Cancel ends the archive's import: nothing of it is read.
                QStringList left = namesFrom(k);
                for (qsizetype j = 0; j < files.size(); ++j) {
                    if (!toRead.at(j).isEmpty())
                        left << files.at(j).fileName();
                }
                report.add(OutsideConverter::reason(converted.outcome), left);
                toRead.fill(QString());
                break;
            }
            if (converted.outcome == OutsideConverter::Outcome::Converted)
                toRead[i] = setAside(converted.setFile, folder->path(), k);
            else
                report.add(OutsideConverter::reason(converted.outcome), files.at(i).fileName());
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (toRead.at(i).isEmpty())
            continue;
        report.setFile(files.at(i).fileName());
        readOwnFile(readerFor(toRead.at(i), true), toRead.at(i));
    }
    folder.reset();
    report.show();
}

void ImportEntry::ImportFromCommandLine(const QString &path)
{
    if (UserStore::listUsers().isEmpty()) {
        ShowMsgBox(GetLangText(QStringLiteral("%219%")), 0, QString());
        return;
    }
    // A file no converter can read comes to nothing before anyone is asked to choose a user.
    const Reader reader = readerFor(path);
    if (reader == Reader::Converter && OutsideConverter::program().isEmpty()) {
        ShowMsgBox(OutsideConverter::message(OutsideConverter::Outcome::NotConfigured, {GetFilename(path)}),
                   0, QString());
        return;
    }
    const std::optional<int> user = FrmImportUser::ask(FrmMain::instance(), GetFilename(path));
    if (!user)
        return;
    appState().SetUserId(*user);
    QString file = path;
    ImportSetFile(file);
}
