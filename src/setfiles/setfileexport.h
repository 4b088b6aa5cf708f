#pragma once

#include <QString>

class FrmProgress;

// Writes one set as a set file, version 2.07, with its media folder beside it.
class SetFileExport
{
public:
    static constexpr const char *Filter = "Morvik Quendal Flashcard Set File(*.qdp2)|*.qdp2";
    static constexpr const char *Extension = ".qdp2";

    // The export the menus start: setId 1 or more is that set, less than 1 the open set (setId is
    // then set to its id). Asks for the file, writes it with the progress window and says when it
    // is done; "Error!" when the set is missing or the file could not be written whole. A name
    // chosen without ".qdp2" gets it, so the import finds the file and its media folder.
    static void ExportSetFile(int &setId, bool IncludeProgress, bool IncludeHistory);

    // Writes the file and its media folder (a copy of the set's media store and the user's
    // picture as "usericon.bmp"). Both are made beside an earlier export's and replace them only
    // once whole, so a failed export leaves an earlier file and folder as they were, and a new one
    // never mixes with the old. False when the set has no row or a write failed.
    static bool write(int setId, const QString &path, bool includeProgress, bool includeHistory,
                      FrmProgress *progress = nullptr);
};
