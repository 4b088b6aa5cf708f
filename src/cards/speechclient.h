#pragma once

#include <QString>

#include <functional>

// The main program's side of the speech program: the prepared text goes into temp.txt in the data
// folder, and the speech program, which lies beside the main program, speaks it aloud or renders
// it into tempr.wav there. It is started with an argument list (the mode, then the data folder)
// as one of this program's own helpers (ContainedProcess): it ends, with whatever it started, when
// a request or a close ends it and when this program is killed. One speech program runs at a
// time: every request ends the one before, so the last request wins.

// At most this many characters are spoken.
constexpr int SpeechTextLimit = 3000;
// A wave rendering that takes longer than this is ended (3000 characters render in seconds).
constexpr int WaveTimeoutSeconds = 120;

// Speaks the text aloud: blanks trimmed at both ends, cut to SpeechTextLimit, prepared, written to
// temp.txt. Returns at once. An empty text starts nothing and leaves running speech alone.
void SpeakText(const QString &text);

// Ends any speech program, then starts one on the current temp.txt. Wave mode waits until the
// program has ended (at most timeoutSeconds; a program still running then is ended) and returns
// true when it ended by itself, so tempr.wav holds the rendering. With keepGoing, the window events
// run the whole time, keepGoing is asked every KeepGoingPollMs (it may let window events run too)
// and the rendering ends at once when it answers false. Speech mode returns at once, true when the
// program started, and stops the main window's player.
bool RunSpeech(bool wave, int timeoutSeconds = WaveTimeoutSeconds,
               const std::function<bool()> &keepGoing = {});
constexpr int KeepGoingPollMs = 50;
// Lets the window events run for ms milliseconds, asking keepGoing every KeepGoingPollMs: false as
// soon as it answers false.
bool PauseWithEvents(int ms, const std::function<bool()> &keepGoing);

// Stops the main window's player and ends any speech program.
void StopPlayback();

// Ends our speech program, when one runs.
void EndSpeech();

// True while the speech program we started last still runs.
bool IsSpeechRunning();

// The text rewritten for speaking: in-text audio markers go, a first long bracketed part goes,
// "sth" and "sb" are spelled out, the gap mark of fill-in texts is read as "blank", and
// punctuation becomes pauses.
QString PrepareSpeechText(const QString &text);

// Creates temp.txt in the data folder anew with PrepareSpeechText of the text as one line.
bool WriteSpeechText(const QString &text);

// The speech program's file: "speech" beside the running program unless set (tests).
QString SpeechProgramPath();
void SetSpeechProgramPath(const QString &path);
