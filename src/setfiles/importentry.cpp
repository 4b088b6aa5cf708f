#include "importentry.h"

#include "archiveunpack.h"
#include "backupfileimport.h"
#include "backupfilev1import.h"
#include "frmimportuser.h"
#include "outsideconverter.h"
#include "progresspaint.h"
#include "setfileimport.h"
#include "setfilev1import.h"

#include "core/appstate.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "library/userstore.h"
#include "platform/filedialogs.h"
#include "platform/pathutils.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {
// Runs the converter with the progress window up.
OutsideConverter::Result convert(const QString &path)
{
    std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QStringLiteral("%65%")));
    return OutsideConverter::convert(path);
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
    if (converted.outcome != OutsideConverter::Outcome::Converted) {
        ShowMsgBox(OutsideConverter::message(converted.outcome, {GetFilename(path)}), 0, QString());
        return;
    }
    readOwnFile(readerFor(converted.setFile, true), converted.setFile);
}

void ImportEntry::importArchive(const QString &path)
{
    // A private folder of our own, removed with all it holds when the import ends.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quendal-import-XXXXXX")));
    if (!folder.isValid()) {
        ShowMsgBox(GetLangText(QStringLiteral("%101%")), 0, QString());
        return;
    }
    ArchiveUnpack::Result unpacked;
    {
        std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QStringLiteral("%104%")));
        unpacked = ArchiveUnpack::unpack(path, folder.path());
    }
    if (!unpacked.unpacked) {
        ShowMsgBox(GetLangText(QStringLiteral("%101%")) + QLatin1Char('\n') + GetFilename(path), 0,
                   QString());
        return;
    }
    if (!unpacked.refused.isEmpty())
        ShowMsgBox(GetLangText(QStringLiteral("archiverefused")) + QLatin1Char('\n') +
                       unpacked.refused.join(QLatin1Char('\n')),
                   0, QString());

    // The files directly in the folder when the loop begins: a set file the converter leaves
    // there is read as its output, not visited again.
    const QFileInfoList files =
        QDir(folder.path()).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    QMap<OutsideConverter::Outcome, QStringList> notConverted;
    for (const QFileInfo &file : files) {
        const QString inner = file.absoluteFilePath();
        const Reader reader = readerFor(inner, true);
        if (reader != Reader::Converter) {
            readOwnFile(reader, inner);
            continue;
        }
        const OutsideConverter::Result converted = convert(inner);
        if (converted.outcome == OutsideConverter::Outcome::Converted)
            readOwnFile(readerFor(converted.setFile, true), converted.setFile);
        else
            notConverted[converted.outcome] << file.fileName();
    }
    // One message for what the converter left undone, each reason with its files.
    QStringList said;
    for (auto it = notConverted.cbegin(); it != notConverted.cend(); ++it)
        said << OutsideConverter::message(it.key(), it.value());
    if (!said.isEmpty())
        ShowMsgBox(said.join(QLatin1Char('\n')), 0, QString());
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
