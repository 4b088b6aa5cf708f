#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The sound of one card side for an export.
struct SideSound
{
    enum Source { NoSound, OwnRecording, WordPronunciation, SpeechSynthesis };
    Source source = NoSound;
    QByteArray bytes;  // the clip, to be written as it stands
    QString extension; // ".mp3", or the own recording's extension in lower case
};

// The first source that applies, in this order:
// - the side's own recording (recordingFile not empty): that file whole; when it cannot be read
//   the side has no sound and nothing else is tried;
// - the recorded pronunciation of lookupText (not empty) when the word list holds it and the
//   user's accent has a voice file;
// - when speechAllowed, the first speechLimit characters of speechText rendered by the speech
//   program into a wave of its own and made an MP3 here; an empty text starts no program.
// The side's own recording for an export: the file the column's side keeps under its fixed name
// (prefix "qnaudio" or "ansaudio", the guid, ".mp3", in whatever capitals it was written),
// whatever name the column holds; of two spellings, the one the column holds. Empty when the
// column is empty, the file is missing, or it holds fewer than minBytes or maxBytes or more.
QString OwnRecordingFile(int setId, const QString &column, const QString &prefix, const QString &guid,
                         qint64 minBytes, qint64 maxBytes);

// The speech is made as SpeechSound makes it, asking keepGoing.
SideSound GetSideSound(const QString &recordingFile, const QString &lookupText, const QString &speechText,
                       bool speechAllowed, int speechLimit, const std::function<bool()> &keepGoing);

// The speech program's rendering of the first speechLimit characters of a text, made an MP3 here;
// no sound for an empty text or a failed rendering. The short pause before the rendering and the
// rendering let window events run with no modal window of their own, so that a stop the run's
// window is asked for meanwhile is heard: they ask keepGoing (which may let window events run too)
// at short intervals and stop with no sound when it answers false.
SideSound SpeechSound(const QString &speechText, int speechLimit, const std::function<bool()> &keepGoing);
