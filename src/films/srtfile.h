#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One cue of a subtitle file. EndTime holds one second more than the file gives, so that a cue
// stays up a moment into a quick follower.
struct SrtChunk
{
    float StartTime = 0;
    float EndTime = 0;
    QString Text;
};

// Subtitle files (SRT): their text in any of the encodings they come in, cut into timed cues.
class SrtFile
{
public:
    static constexpr int MaxChunks = 4000;

    // The whole text of a subtitle file; false when it cannot be read.
    static bool OpenSRT(const QString &filename, QString &text);
    // UTF-16 with either byte-order mark, else UTF-8 (its own mark dropped).
    static QString decode(const QByteArray &bytes);

    // The cues of a subtitle text in file order, at most MaxChunks. The text is taken line by
    // line (CR LF, LF or CR): a time line, then its text lines up to a blank line or the next
    // time line. Number lines and blank lines may be missing; a cue without text or with a time
    // that cannot be read is passed over. A cue of three lines or more keeps two lines: the
    // second and third are joined by a blank.
    static QList<SrtChunk> GetChunk(const QString &text);

    // A time stamp (hh:mm:ss,mmm; a full stop also separates the fraction) in seconds, to the
    // hundredth; 0 when it is no time.
    static float GetTime(const QString &txt);
    // The same, nothing when the text is no time.
    static bool readTime(const QString &txt, float *seconds);
};
