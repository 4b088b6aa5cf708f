#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class FrmProgress;
class QIODevice;
class RecordWriter;

// What the set file and backup exports share: an export file with its media folder beside it,
// put in place only once whole.
class ExportFiles
{
public:
    using FileWriter = std::function<bool(QIODevice &file)>;
    using FolderFiller = std::function<bool(const QString &folder)>;

    // The set an export command names: setId 1 or more is that set, less than 1 the open set
    // (setId is then set to its id). Its name; nothing when there is no such set.
    static std::optional<QString> setName(int &setId);
    // Asks for the file to write, proposing a name. A name chosen without the extension (".qdp2",
    // ".qdt2") gets it, so an import finds the file and its media folder. Empty on Cancel.
    static QString askPath(const QString &filter, const QString &proposal, const QString &extension);

    // Writes the file at path through writeFile and, with fillFolder, the files of its media
    // folder (MediaFolder::besideFile of the file written: beside the file a link at path leads
    // to, where an import of it looks) through fillFolder (given an empty folder to fill; see
    // ExportFolder). An earlier
    // file is replaced only once the new one is whole; in a folder that stands there already only
    // the files of the same names are replaced, and everything else in it stays. A failure at any
    // step (a writer returning false or throwing) leaves an earlier file and folder as they were.
    // Without fillFolder the folder is not touched. False when anything failed.
    static bool writeWhole(const QString &path, const FileWriter &writeFile, const FolderFiller &fillFolder);

    // Copies a set's media (its four folders, nothing an import left staged) into the same
    // places below the folder to. With a progress window, its share follows the bytes copied and
    // events run at least every CancellableProgress::EventsMs, within a long file too, so that it
    // paints and its Cancel acts; false once it was pressed.
    static bool copySetMedia(int setId, const QString &to, FrmProgress *progress = nullptr);

    // The rows of a query bound to one set id, every column of each.
    static QList<QVariantList> rows(const QString &sql, int setId);

    // A section of a file: the number of rows of the query (bound to one set id), then each
    // row's columns in their forms, one letter a column (RecordWriter::column).
    static void writeSection(RecordWriter &out, const QString &sql, int setId, const char *forms);
    // The same for the set's cards, read as they are written: the count of the set's cards, then
    // the rows of sql, the progress window following. False when the rows are not as many as
    // counted (the set changed meanwhile).
    static bool writeCards(RecordWriter &out, const QString &sql, int setId, const char *forms,
                           FrmProgress *progress);
};
