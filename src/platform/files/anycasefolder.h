#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The names the program builds (a medium's, a side text file's, "History.dat", a film's subtitle,
// a set file's extension) come from a file system that compares names without case, and their
// writers spelled them in various capitals: the card view writes "QnAudio" + guid, the exports
// look for "qnaudio" + guid, an older installation or a copy made on Windows writes "HISTORY.DAT"
// or "Talk-EN.SRT". A folder looked at through this class finds such an entry whatever capitals
// its writer used: the name as written when it is there, else the entry that differs from it in
// case alone (of several such, the first in code-point order, so the choice never varies).
class AnyCaseFolder
{
public:
    AnyCaseFolder() = default;
    // The folder at path; the last name of the path is found the same way in its parent (a
    // "Libs" folder is found for "libs"). None when there is no such folder.
    explicit AnyCaseFolder(const QString &path);

    bool exists() const { return !m_path.isEmpty(); }
    // Ends with "/"; empty when there is no folder.
    QString path() const { return m_path; }

    // The full path of a file directly in the folder (a link to a file counts), or of a folder
    // in it; empty when there is none, or the name is no single name (a separator, "." or "..").
    // The folder is listed once, at the first name that is not there as written.
    QString file(const QString &name) const;
    AnyCaseFolder folder(const QString &name) const;
    // The name of the file that file() finds, taken from the folder's one listing alone: for
    // many names at once (every medium of a set), where a look at each name as written would
    // cost more than the listing. Empty when there is none.
    QString listedFile(const QString &name) const;

    // Every file of the folder spelled like name in any capitals, as full paths in name order: for
    // telling which of them an outside program wrote.
    QStringList spellings(const QString &name) const;
    // The names of the files directly in the folder, as their writers spelled them.
    QStringList fileNames() const;

private:
    QString entry(const QString &name, bool folder) const;
    void list() const;

    QString m_path;
    mutable bool m_listed = false;
    // Case-folded name -> the name as written.
    mutable QHash<QString, QString> m_files;
    mutable QSet<QString> m_fileNames; // every file's name as written
    mutable QHash<QString, QString> m_folders;
};

// One look-up: the file name in folder, whatever capitals its writer used; empty when none.
QString FindFileAnyCase(const QString &folder, const QString &name);
