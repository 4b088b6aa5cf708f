#pragma once

#include <QString>

// The one door for set-like files: dispatches a file by its extension to its reader.
class ImportEntry
{
public:
    static constexpr const char *Filter =
        "Flashcard set "
        "File(*.qdp,*.qdp2,*.qdt,*.mqz)|*.zip;*.rar;*.mqz;*.QDP;*.qdp2;*.qdt;*.ldf;*.pau;*.kvtml;"
        "*.jml;*.mdb;*.rtf;*.anki;*.apkg;*.anki2;*.txt;*.qdt2|All File(*.*)|*.*";

    // An empty path asks for the file and is set to the one chosen. Files of a format without a
    // reader yet are refused with a message.
    static void ImportSetFile(QString &path);
};
