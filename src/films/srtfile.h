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
    // A subtitle file is read only up to its MaxChunks-th cue and never past this many bytes:
    // 4,000 cues of a film take about 0.3 MB in UTF-8, 0.6 MB in UTF-16, so even cues of long
    // lines fit many times over, while a huge or endless file costs no more than this.
    static constexpr qint64 MaxReadBytes = 8 * 1024 * 1024;
    // A cue's text is cut after this many characters: the band shows two lines, and the markup
    // of a cue is turned into formatting while the film plays.
    static constexpr int MaxCueChars = 1000;

    // The cues of a subtitle file, read only as far as they are used: up to MaxChunks cues, and
    // no more than maxBytes bytes. A cue cut off by that bound, or by a file that ends inside a
    // character, is left out. UTF-16 with either byte-order mark, else UTF-8. Nothing when the
    // file is missing or is no plain file (a pipe or a device would never end).
    static QList<SrtChunk> ReadChunks(const QString &filename, qint64 maxBytes = MaxReadBytes);
    // UTF-16 with either byte-order mark, else UTF-8 (its own mark dropped).
    static QString decode(const QByteArray &bytes);
    // Whether a file whose first bytes are head (for its encoding) and whose last bytes are tail
    // ends inside a character: a UTF-8 sequence or a UTF-16 unit or surrogate pair cut short.
    // size is the file's whole size; tail holds at least its last four bytes, or all of them.
    static bool endsInsideCharacter(QByteArrayView head, QByteArrayView tail, qint64 size);

    // The cues of a subtitle text in file order, at most MaxChunks. The text is taken line by
    // line (CR LF, LF or CR): a time line, then its text lines up to the next cue's number and
    // time line, blank lines among them and none at their end; blank lines before the first text
    // line begin the text with as many line breaks. Number lines and blank lines may be missing;
    // in a file without number lines, a line of digits is the next cue's number only after a
    // blank line. A cue without text or with a time that cannot be read is passed over. A cue of
    // three lines or more that begins with a line of text keeps two lines: the second and third
    // are joined by a blank. A cue's text keeps at most MaxCueChars characters.
    static QList<SrtChunk> GetChunk(const QString &text);

    // A time stamp (hh:mm:ss,mmm; a full stop also separates the fraction) in seconds, to the
    // hundredth; 0 when it is no time.
    static float GetTime(const QString &txt);
    // The same, nothing when the text is no time.
    static bool readTime(const QString &txt, float *seconds);
};
