#pragma once

#include <QString>

// The one door for set-like files: dispatches a file by its extension to its reader, unpacks
// archives and hands other programs' card files to the outside converter.
class ImportEntry
{
public:
    static constexpr const char *Filter =
        "Flashcard set "
        "File(*.qdp,*.qdp2,*.qdt,*.mqz)|*.zip;*.rar;*.mqz;*.QDP;*.qdp2;*.qdt;*.ldf;*.pau;*.kvtml;"
        "*.jml;*.mdb;*.rtf;*.anki;*.apkg;*.anki2;*.txt;*.qdt2|All File(*.*)|*.*";

    // Who takes a file, by its extension (without regard to case). Inside an archive there is no
    // Archive: an inner archive goes to the converter like any other foreign file.
    enum class Reader { Archive, SetFileV1, SetFileV2, BackupFileV1, BackupFileV2, Converter };
    static Reader readerFor(const QString &path, bool insideArchive = false);

    // An empty path asks for the file and is set to the one chosen.
    static void ImportSetFile(QString &path);

    // A file named on the command line, once the user agreed to import it: asks which user it is
    // for (a user with a password only after that password), makes that user current and imports.
    static void ImportFromCommandLine(const QString &path);

private:
    static void importArchive(const QString &path);
    // Hands an own file to its reader; a kind without a reader yet is named in a message.
    static void readOwnFile(Reader reader, const QString &path);
};
