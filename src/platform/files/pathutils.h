#pragma once

#include <QIODevice>
#include <QString>

class QDate;
class QDateTime;
class QFile;

// Path and file-name helpers shared by the whole program. Paths use "/"; a "\" coming from an
// older file or a command line is read as "/" where noted.

// Extension with its dot, lower case; empty when the name has no dot or only a leading one.
QString GetExtension(const QString &fileName);

// A part of a path: with keepFolder the folder stays, with keepExtension the extension stays.
QString GetFileNamePart(const QString &path, bool keepExtension, bool lowerCase, bool keepFolder);

// The path up to its last separator; empty when it has none or only a leading one.
QString GetParentFolder(const QString &path);

// The text after the last separator, or the whole text.
QString GetFilename(const QString &path);

// Lower case; letters, digits and marks of any script and " {}<=>[]_" stay, every other
// character becomes "_" (one "_" per UTF-16 unit, so the length stays).
QString SafeFileName(const QString &text);

// A date as a proposed file name writes it: the system's short date in the system's digits, each
// "/" as slashAs. A file name follows the system the file lives on, not the language the program
// speaks.
QString FileNameDate(const QDate &day, QChar slashAs);
// The same for a name whose date and time have a form of their own (a pattern of QDateTime's).
QString FileNameDate(const QDateTime &moment, const QString &pattern);

// The system's temporary folder, ending with "/".
QString GetTempFolder();

// True when the path is not empty, exists and is no folder.
bool FileExists(const QString &path);

// Whether something is at path, links followed, that is no regular file: a folder, a device, a
// pipe or a socket. Such a thing is never read as a file that came from outside: a pipe holds
// open() for good, and a device may never end.
bool IsSpecialFile(const QString &path);
// Opens a file from outside for reading (extra adds modes such as Unbuffered), only when it is a
// regular file: it is checked before it is opened and again once it is open, so a pipe put in its
// place meanwhile cannot hold the open. False for anything else and when it cannot be opened.
bool OpenRegularFile(QFile &file, QIODevice::OpenMode extra = {});
// The one opener of a file the program reads from its data folder (or takes from outside): a
// regular file only, links followed to one, opened without waiting, and refused when it holds more
// than maxBytes, which is asked of the open file before anything is read. A sparse file or a link
// to a device then costs nothing.
bool OpenBoundedFile(QFile &file, qint64 maxBytes, QIODevice::OpenMode extra = {});
// What such a file holds, read whole; empty, and *ok false, when it is refused or cannot be read.
QByteArray ReadBoundedFile(const QString &path, qint64 maxBytes, bool *ok = nullptr);

// Removes the folder at path with everything in it. No link is followed, neither at path nor
// inside: a link goes as a link, and what it leads to stays. Anything else at path (a file) is no
// folder and stays. With last, that entry of the folder goes only once everything else in it has
// gone (a lock that marks the folder as unfinished while it is being emptied). True when nothing
// is left at path.
bool RemoveTree(const QString &path, const QString &last = QString());
// Empties the folder at path as RemoveTree() does, but for its entry keep, and leaves the folder.
// True when nothing else is left in it.
bool EmptyFolder(const QString &path, const QString &keep);

// Whether name (a path inside folder, which ends with "/") reaches its last part through folders
// only: no link, nor anything else, stands on its way (a part not there yet is none). The
// program lays its entries in its own folder so, and an export its files, never through a link
// at a folder on the way.
bool NoLinkOnTheWay(const QString &folder, const QString &name);

// Renames from to to where nothing stands at to: what stands there (a file, a folder, a link) is
// never replaced, and the rename fails with EEXIST. File systems that refuse the flag that says so
// (FUSE, NFS and SMB answer EINVAL) take a road of their own: a file gets its new name as a
// second link and then loses the first, or, without links, is renamed once the name is seen
// free; a folder is renamed once the name is seen free (a rename replaces no folder that holds
// anything). A kill at any moment leaves the entry at one of its names, or at both. False with
// errno set when it could not be renamed.
bool RenameNoReplace(const QString &from, const QString &to);
// Whether renames with flags are refused where the system says errno.
bool IsRenameFlagRefused(int error);

// A bare file name as stored in a row or a file: no separator, no "..", not empty, no NUL.
// Every name read from outside is checked with it before a path is built from it.
bool IsBareFileName(const QString &name);

// A card identity: 16 capital letters A-Z from the process's one random generator.
QString NewGuid();
bool IsGuid(const QString &text);

// "\" separators of Windows-era paths become "/".
QString ToSlashes(QString path);
