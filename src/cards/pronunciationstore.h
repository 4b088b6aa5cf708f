#pragma once

#include <QByteArray>
#include <QString>

// Recorded pronunciations of English words: the word list wmalist.txt and one voice file per
// accent (wma/wordsam.mp3 American, wma/wordsbr.mp3 British) in the data folder. A voice file is
// a series of fixed-size chunks, one per listed word in list order; a chunk is the word's MP3
// clip cut into runs, each full run preceded by one filler byte, then a shorter tail run without
// one. Without recordings every word falls back to the speech program.

// Words held from the list; lookups never reach past it.
constexpr int MaxListedWords = 50000;

// The chunk layout of the voice files. Every voice file in use must be built with these.
constexpr int VoiceRunBytes = 1000;
constexpr int VoiceFullRuns = 15;
constexpr int VoiceTailBytes = 985;
constexpr int VoiceChunkSize = VoiceFullRuns * (VoiceRunBytes + 1) + VoiceTailBytes;
constexpr int VoiceClipSize = VoiceFullRuns * VoiceRunBytes + VoiceTailBytes;

// Clip files wma/tempw0.mp3 .. wma/tempw4.mp3 are used in turn.
constexpr int ClipFileCount = 5;

// Fills the word list from wmalist.txt: plain text (a count, then that many words, separated by
// commas or line ends) or CodedRecord fields (the count, then one field per word). A missing file
// leaves the list empty.
void LoadWordList();
// The count the list declared (it may exceed the words held).
int WordListCount();

bool IsKnownWord(const QString &word);
// The word's 0-based position in the list (letters compared without case, first match), or -1.
int GetWordIndex(const QString &word);

// The form of the word that the list holds, or an empty text: a word of more than three
// characters that the list lacks loses a plain English suffix ("s", "y", "es", "ed", "er", "ly",
// "ing", "ing" to "e", "ed" to "e", "est", the first rule that gives a listed word). When a rule
// applies, word becomes that form too.
QString FindWordStem(QString &word);

// The clip of one stored chunk: its runs joined, the filler bytes left out.
QByteArray ExtractWordAudio(const QByteArray &chunk);

// The voice file of an accent ("am", "br"): the data folder's, else the previous version's;
// empty when neither holds more than 10 bytes.
QString FindVoiceFile(const QString &accent);

// The accent part of the voice files for the user's accent setting (1 "am", 0 "br"); empty for
// any other setting, which has no recordings.
QString AccentOf(int lang);
// The recording of a listed word in an accent; empty when the word is not listed or no voice file
// holds its chunk.
QByteArray WordRecording(const QString &listedWord, const QString &accent);

// Plays the recording of a word (texts of 16 characters or more are not looked up; of a
// two-line text only the first line counts) and returns true. Without a recording, and when
// fallback is set and side A is read aloud by the user's settings, the text is spoken instead;
// the result is then false.
bool PronounceWord(const QString &text, bool fallback);
