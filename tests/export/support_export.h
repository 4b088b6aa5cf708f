#pragma once

#include "support/fakespeech.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QAbstractButton;
class QWidget;

// A voice file of the pronunciation store whose chunk k holds the clip of word k.
void writeVoiceFile(const QString &path, const QList<QByteArray> &clips);

void writeFile(const QString &path, const QByteArray &bytes);

// The entries of a zip file, name and content, in the file's order.
using ZipEntries = QList<std::pair<QString, QByteArray>>;
// A zip file of stored (uncompressed) entries; a name ending in "/" is a folder.
// Stored entries, or packed ones with deflate.
void writeZip(const QString &path, const ZipEntries &entries, bool deflate = false);
// Empty when the file cannot be read as a zip file to its end.
ZipEntries readZip(const QString &path);
QByteArray readFile(const QString &path);

// What mpg123 makes of an MP3 file: the formats it announces, one for the start and one at each
// change ("44100 mono"), whether it found the stream patched together from different ones, and
// the decoded wave. decoded is false when mpg123 is missing or cannot read the file.
struct Mp3Decoding
{
    bool decoded = false;
    QStringList formats;
    bool patchedTogether = false;
    int rate = 0;
    int channels = 0;
    double seconds = 0;
};
Mp3Decoding decodeMp3(const QString &path);

// How a test asks a running export to stop: a screen reader's press of a button, a click on it,
// or Esc in the window.
enum class StopBy { ScreenReader, Click, Escape };

// Runs run() and asks once, by the given means, at the first moment a side's speech lets window
// events run (its pause or its rendering). Whether it asked. The program's handling of input
// below a modal window (InstallScreenReaderText) must be in place before the window is made.
bool askStopDuringSpeech(QWidget *window, QAbstractButton *button, StopBy by,
                         const std::function<void()> &run);
