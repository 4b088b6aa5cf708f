#pragma once

#include <QString>

#include <functional>

// Reading a card side aloud: its audio clip when it has one, else the recording of its word, else
// its text spoken by the speech program as the user's settings for that side say. The clip and
// the speech toggle: a second press stops what the first started.
class CardReader
{
public:
    // What is read, taken when a reading starts.
    struct Side
    {
        int number = 0; // 0 side A, 1 side B
        QString clip;   // the side's audio clip; empty when it has none
    };

    // What an automatic reading did.
    enum Reading : qint16 {
        NotRead = 0,
        ClipPlayed = 1,
        WordPronounced = 2,
        AskedTextSpoken = 3, // mode 2: the text, as the settings say
        SideBSpoken = 4,     // side B: its text, as the settings say
        TextSpoken = 5,      // mode 1 without a recording: the text, as the settings say
    };

    // side gives the side when a reading starts, text its plain text as shown (asked only when it
    // is needed); stopVideo stops the side's video player when a clip starts.
    CardReader(std::function<Side()> side, std::function<QString()> text, std::function<void()> stopVideo);

    // The automatic reading of a revealed side (mode 0 reads nothing).
    qint16 read(qint16 mode);
    // Speaks the side's text when forced or when the settings read the side aloud.
    void speakText(bool force);
    // The play button: plays the side's clip, or stops the player when it plays.
    void toggleClip();
    // The read button: speaks the text, or ends the speech when it runs.
    void toggleSpeech();
    // Speaks a text (the selection) as it stands, up to 1000 characters.
    static void speakSelection(const QString &text);

    // The text spoken for a side: blanks trimmed, at most 1000 characters; empty when the side is
    // not to be spoken (its setting is off and the reading is not forced).
    static QString textToSpeak(int sideNumber, const QString &plain, bool force);

private:
    std::function<Side()> m_side;
    std::function<QString()> m_text;
    std::function<void()> m_stopVideo;
};
