#include "support_imports.h"

#include "support/temporaryfolder.h"
#include "support/testdatafolder.h"
#include "support_setfiles.h"

#include "core/appstate.h"
#include "core/database.h"
#include "platform/widgets/prompt.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/importentry.h"
#include "setfiles/setfilev2.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

namespace SetFileTest {

bool writeArchive(const QString &path, const char *format, const QList<Entry> &entries)
{
    std::unique_ptr<archive, int (*)(archive *)> out(archive_write_new(), archive_write_free);
    archive_write_set_format_by_name(out.get(), format);
    if (archive_write_open_filename(out.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const Entry &e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> entry(archive_entry_new(),
                                                                        archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.name.toUtf8().constData());
        archive_entry_set_perm(entry.get(), 0644);
        switch (e.kind) {
        case Entry::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), e.data.size());
            break;
        case Entry::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Entry::SymLink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), e.data.constData());
            break;
        case Entry::HardLink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), e.data.constData());
            break;
        }
        if (archive_write_header(out.get(), entry.get()) < ARCHIVE_WARN)
            return false;
        if (e.kind == Entry::File &&
            archive_write_data(out.get(), e.data.constData(), size_t(e.data.size())) < 0)
            return false;
    }
    return archive_write_close(out.get()) == ARCHIVE_OK;
}

QByteArray smallSetFile()
{
    return fileBytes(SetFileV2::Header207, smallFileFields());
}

QByteArray tinyBackup()
{
    QTemporaryDir out;
    TestDataFolder data;
    const TinySet tiny = makeTinySet(1, 1, 1);
    const QString path = out.filePath(QStringLiteral("tiny.qdt2"));
    answer({path, {}, {7, 7}, {}});
    int set = tiny.set;
    BackupFileExport::ExportBackupFile(set);
    Prompt::setAnswerer({});
    return readAll(path);
}

void answerFlow(const std::shared_ptr<Flow> &flow)
{
    Prompt::clear();
    Prompt::setAnswerer([flow](const Prompt::Question &q) -> QVariant {
        switch (q.kind) {
        case Prompt::Modal:
            if (q.extra.toString() == QLatin1String("FrmLibraryName"))
                return QVariantMap{{QStringLiteral("name"), QStringLiteral("Set %1").arg(++flow->setsNamed)}};
            if (q.extra.toString() == QLatin1String("FrmImportUser"))
                return flow->userChoice;
            break;
        case Prompt::MessageBox:
            return q.buttons == 4 ? 6 : 1;
        case Prompt::InputBox:
            // A null password cancels the question.
            return flow->password.isNull() ? QVariant() : QVariant(flow->password);
        default:
            break;
        }
        qFatal("Unexpected question: %s", qPrintable(q.text));
        return {};
    });
}

int cardsOf(int setId)
{
    return Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {setId})
        .toInt();
}

QStringList notices()
{
    QStringList out;
    for (const Prompt::Question &q : Prompt::asked()) {
        if (q.kind == Prompt::MessageBox && q.buttons == 0)
            out << q.text;
    }
    return out;
}

ReportLines reportLines(const QString &message)
{
    ReportLines r;
    QStringList lines = message.split(QLatin1Char('\n'));
    if (lines.size() % 2 == 1) {
        static const QRegularExpression count(QStringLiteral("(\\d+)"));
        r.more = count.match(lines.takeLast()).captured(1).toInt();
    }
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        r.reasons << lines.at(i);
        r.named << lines.at(i + 1).split(QStringLiteral(", "));
    }
    return r;
}

QStringList tree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

ImportTemporaryFolder::ImportTemporaryFolder() : m_dir(std::make_unique<QTemporaryDir>())
{
    if (m_dir->isValid() && !QDir(m_dir->path()).mkdir(QStringLiteral("tmp")))
        m_dir->remove();
}

bool ImportTemporaryFolder::isValid() const
{
    return m_dir->isValid() && QFileInfo(path()).isDir();
}

QString ImportTemporaryFolder::path() const
{
    return m_dir->filePath(QStringLiteral("tmp"));
}

void ImportTemporaryFolder::importFile(const QString &file) const
{
    const TemporaryFolderAt tmp(path());
    QString chosen = file;
    ImportEntry::ImportSetFile(chosen);
}

QStringList ImportTemporaryFolder::left() const
{
    return tree(m_dir->path());
}

QString writeConverter(const QString &folder, const QByteArray &body)
{
    const QString path = QDir(folder).filePath(QStringLiteral("convert flashcards"));
    writeFile(path, "#!/bin/sh\n[ \"$#\" = 1 ] || exit 9\n" + body + "\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

QByteArray convertingBody(const QString &setFile)
{
    return QByteArray("case \"$1\" in *.ldf) cp '") + QFile::encodeName(setFile) +
           "' \"${1%.*}.qdp2\";; esac";
}
} // namespace SetFileTest
