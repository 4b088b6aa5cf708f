#pragma once

#include "tickedcards.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The report's media work on ticked cards: removing one kind of media of a side, and giving a
// side without audio a spoken recording of its text.
namespace TickedMedia {

enum Kind { Image, Audio, Video };

struct Result
{
    int changed = 0; // cards whose row was changed
    int failed = 0;  // cards left alone: a file that could not be removed or written, no recording
};

// Removes the side's media of that kind (side 0 A, 1 B) from the ticked cards of a set: the file,
// the name in the row and the side's layout bit for the kind (4 image, 2 video; a side left
// without bits shows its text, 1). A row is changed only once its file is gone (or was missing);
// a file that cannot be removed leaves its card as it was. The rows change in one transaction.
TickedCards::Outcome deleteMedia(const QList<qint64> &ids, int setId, int side, Kind kind, Result *result,
                                 const TickedCards::Progress &progress = {});

// Renders a plain text into MP3 bytes; empty when nothing could be made. It asks keepGoing at
// short intervals while it works and gives up at once when that answers false.
using Speaker = std::function<QByteArray(const QString &plainText, const std::function<bool()> &keepGoing)>;
// The speech program's rendering of the text made an MP3 here (at most SpeechTextLimit characters).
QByteArray spokenMp3(const QString &plainText, const std::function<bool()> &keepGoing);

// Gives each ticked card whose side has no audio a recording of the side's plain text, under the
// side's own audio name ("qnaudio"/"ansaudio" + guid + ".mp3"). Every recording is made first into
// a file of its own; only when all are made do they go into place and the rows change, in one
// transaction. The progress is also asked while a recording is made, so a cancel takes effect
// within a fraction of a second, and leaves nothing; a card whose text is empty or whose
// recording fails is left as it was.
TickedCards::Outcome insertSpeech(const QList<qint64> &ids, int setId, int side, Result *result,
                                  const TickedCards::Progress &progress = {},
                                  const Speaker &speak = spokenMp3);

} // namespace TickedMedia
