#pragma once

#include <QString>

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

// The system's temporary folder, ending with "/".
QString GetTempFolder();

// True when the path is not empty, exists and is no folder.
bool FileExists(const QString &path);

// A bare file name as stored in a row or a file: no separator, no "..", not empty, no NUL.
// Every name read from outside is checked with it before a path is built from it.
bool IsBareFileName(const QString &name);

// A card identity: 16 capital letters A-Z from the process's one random generator.
QString NewGuid();
bool IsGuid(const QString &text);

// "\" separators of Windows-era paths become "/".
QString ToSlashes(QString path);
