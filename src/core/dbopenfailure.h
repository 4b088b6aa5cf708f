#pragma once

#include <QString>

// Why the database could not be opened, found from what stands at its name and from the engine's
// answer, and told in the program's words: the file on a line of its own, what is wrong with it,
// that nothing in it was changed, and what the user can do. The engine's own words never reach
// the user.
namespace DbOpenFailure {

enum class Kind {
    None,
    NotAFile,     // a folder, a device or a pipe stands at the database's name
    Unreadable,   // the system lets the program not read it
    Empty,        // a file of no bytes
    NotOurs,      // no database, or one of another program
    Damaged,      // a database of ours that cannot be read whole
    DiskError,    // the disk failed while it was read
    Busy,         // another program holds it locked
    CannotCreate, // a first start could not make it
};

// What stands at the database's name and at its journals' (the write-ahead log and its index),
// asked of the system before the engine opens anything there: None for regular files the program
// may read, and for nothing at all (which the engine creates). *file names the one that failed.
Kind ofFiles(const QString &database, QString *file);
// The failure an engine result code stands for, when a file of fileSize bytes was opened.
Kind ofEngineCode(int code, qint64 fileSize);
// The failure of a file the engine opened and read but that holds no table of flashcards.
Kind ofForeignFile(qint64 fileSize);

// The message for a failure with the database at path, in the interface language.
QString text(Kind kind, const QString &path);

} // namespace DbOpenFailure
