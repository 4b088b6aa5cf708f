#pragma once

#include "v1cards.h"

#include <QByteArray>
#include <QList>
#include <QString>

class RecordReader;
class RichTextBox;

// Reads a set file of the program's first version (".qdp": a title and the rich texts of both
// sides of each card) with its media folder "<name>_files" and the media map log.bin there, which
// ties sound clips to markers in side B's text.
class SetFileV1Import
{
public:
    static constexpr const char *Header = "QDP File";

    // An entry of log.bin.
    struct MapEntry
    {
        int card = 0;
        QString marker;
        QString file;
        int type = 0;
    };
    // Only entries of this type (a clip of a marker in side B) are acted on.
    static constexpr int ClipType = 4;

    // The reader the import entry calls for a ".qdp" file. The file and its map are read and
    // checked whole before anything is asked: a wrong header, a file or map that ends early and a
    // map naming a file outside the media folder are refused with a message. Then ImportTarget
    // asks where the cards go, and everything is stored in one transaction; a failure stores
    // nothing and says so.
    static void ReadSetFileV1(const QString &path);

    // The cards of a file, read from its start. Throws SetFileError (Header, Damaged).
    static QList<V1Card> parse(RecordReader &in);
    // The entries of log.bin; none when it is empty. Throws SetFileError (Damaged, MediaName).
    static QList<MapEntry> parseMap(RecordReader &in);

    struct Clip
    {
        int number = 0;
        QString file; // as log.bin names it
    };
    // Turns the markers of side B that the entries of its card name into in-text sound markers,
    // keeping the text's formatting; returns the new text and the clips with their numbers.
    static QString convertMarkers(RichTextBox &box, QString rtf, const QList<MapEntry> &entries,
                                  QList<Clip> &clips);
};

// The number of a marker "<s" + three digits + ">" (any case); 0 for any other text.
qint16 ParseAudioMarker(const QString &text);
// Two digits for 0 to 99; "00" for any other number.
QString TwoDigitNumber(int n);
