#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QTemporaryDir;

// Archives, flows and converters of the import entry's tests.
namespace SetFileTest {

// One entry of an archive made for a test.
struct Entry
{
    enum Kind { File, Folder, SymLink, HardLink };
    QString name;
    QByteArray data; // a file's bytes, or the target of a link
    Kind kind = File;
};

// Writes an archive in a libarchive format ("zip", "7zip", "ustar", "pax").
bool writeArchive(const QString &path, const char *format, const QList<Entry> &entries);

// A valid set file of two cards (smallFileFields()).
QByteArray smallSetFile();
// A backup of the tiny set of the user "Sara", made in a data folder of its own.
QByteArray tinyBackup();

// Answers an import flow: every new set is named "Set 1", "Set 2", ...; every Yes/No question
// is answered Yes; the user dialog with userChoice (none: Cancel); a password box with password
// (a null one: Cancel).
struct Flow
{
    QVariant userChoice;
    QString password;
    int setsNamed = 0;
};
void answerFlow(const std::shared_ptr<Flow> &flow);

int cardsOf(int setId);

// The texts of the message boxes that only tell (an OK button alone), in order.
QStringList notices();
// The lines of a report of an archive: reasons, each followed by the files it names (", "
// between them), and last, when not every file is named, the count of the others.
struct ReportLines
{
    QStringList reasons;
    QStringList named;
    int more = 0;
};
ReportLines reportLines(const QString &message);

// Every file and folder below a folder, as paths relative to it.
QStringList tree(const QString &folder);

// A folder of a test that stands for the system's temporary folder while it imports, so that what
// an import leaves there shows: the test's cleanup() compares left() with {"tmp"}.
class ImportTemporaryFolder
{
public:
    ImportTemporaryFolder();
    bool isValid() const;
    // The folder an import takes for the system's temporary folder.
    QString path() const;
    // Imports a file as the user's choice would (ImportEntry::ImportSetFile), with path() as the
    // system's temporary folder.
    void importFile(const QString &file) const;
    // Every file and folder left, "tmp" among them.
    QStringList left() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A converter script: the body runs with the input as $1.
QString writeConverter(const QString &folder, const QByteArray &body);
// Copies a set file beside any input whose name ends in ".ldf".
QByteArray convertingBody(const QString &setFile);

} // namespace SetFileTest
