#pragma once

#include <QString>
#include <QStringList>

// The decisions of start-up that need no window, kept apart so they can be tested alone.
namespace Startup {

struct CommandLine
{
    enum Kind { None, Movie, Repair, File };
    Kind kind = None;
    QString path;
};

// Reads the program's arguments: a film, "Repair", or a file to import, whose path is made
// absolute from the current folder. The marker "/App" of a restarted copy is dropped as a separate
// argument (never out of the middle of a path).
CommandLine parseCommandLine(const QStringList &arguments);

// Whether a file of this extension (with its dot, any capitals) is a film the player opens.
bool isVideoExtension(const QString &extension);

// The data folder: ~/morvik/quendal 2/ when it holds the database, else the program's folder
// when that does, else ~/morvik/quendal 2/ (created on first start). Ends with "/".
QString chooseDataFolder(const QString &homeFolder, const QString &programFolder);
// The data folder in the home folder, looked at first. Ends with "/".
QString profileFolder(const QString &homeFolder);

// What the main window does with a file named on the command line.
enum class FileAction { Nothing, ImportBackup, ImportPhoneProgress, AskThenImport };
FileAction fileAction(const QString &path);

// The running program's version as "major.minor.revision".
QString appVersion();

// The splash picture's bytes are kept with a position-dependent shift.
QByteArray unscrambleSplash(const QByteArray &bytes);
QByteArray scrambleSplash(const QByteArray &bytes);

// A picture editor found on the PATH, or "" when there is none.
QString findPictureEditor();

} // namespace Startup
