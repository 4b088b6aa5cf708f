#pragma once

#include "writewatch.h"

#include <QString>
#include <QStringList>

#include <memory>

class LockedFolder;
class SyncBatch;
class WholeFile;

// The folder an export writes beside its file (a card list's or a set file's "_Files" folder). One
// may stand there already: an earlier export's, holding files the user has put into it since, or a
// link to a folder elsewhere. The export builds its files in a private folder inside it
// (staging(), under the names they are to have, each written as a WholeFile); install() then
// renames each over its own name only, together with committing the export's own file. Nothing
// else in the folder, and nothing a link leads to, is ever removed. A failure at any step, or an
// export that ends without install(), puts back every file that was replaced and takes away what
// the run wrote. A write that fails inside the private folder reaches the WriteWatch around the
// export under the name the file was to have in the folder.
//
// The files staged are synced together, once, before any takes its place (see SyncBatch). While
// install() moves files, the earlier ones wait in the private folder; an export killed meanwhile
// is undone by the next export into the folder, or completed when its own file stood already, so
// every earlier file is either itself or the new one under its own name. A replaced file's new
// version keeps the earlier one's permissions.
class ExportFolder
{
public:
    // The private folder's name: this and a random part. One left by an export that was killed
    // goes at the next export into the same folder.
    static constexpr const char *StagingPrefix = ".exporting-";
    // In the private folder: the files install() replaced, under their names in the target,
    // until the export stands; and the mark that it does.
    static constexpr const char *AsideFolder = ".replaced";
    static constexpr const char *InstalledName = ".installed";

    explicit ExportFolder(const QString &target);
    ~ExportFolder();
    ExportFolder(const ExportFolder &) = delete;
    ExportFolder &operator=(const ExportFolder &) = delete;

    // Makes the target when it is missing, and the private folder in it. False when either
    // cannot be made (a file stands at the target's name, the place cannot be written).
    bool open();
    // Where the export writes its files; empty until open() succeeded.
    QString staging() const;
    // When ready: puts each staged file over its own name in the target and commits file; the
    // files that were replaced go once both stand. When not ready, or when a step fails, the
    // target and the file stay as they were and the file's writing is cancelled. True when
    // everything is in place.
    bool install(bool ready, WholeFile &file);

private:
    void discard();
    bool makeFolder(const QString &path);
    // Hands a failure met while the export ran to the watch around it.
    void passOnFailure();
    // Puts back, or lets go, what an install() in the private folder at staged did before it was
    // killed; false when an earlier file could not be put back.
    static bool recover(const QString &target, const QString &staged);

    WriteWatch m_watch;
    QString m_target;          // ends with "/"
    QStringList m_madeFolders; // the folders this run made, outermost first
    std::unique_ptr<LockedFolder> m_staging;
    std::unique_ptr<SyncBatch> m_batch; // the staged files, from open() to install()
};
