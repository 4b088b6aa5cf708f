#pragma once

#include <QString>

// One request of the speech program: speak the text of temp.txt aloud, or render it into
// tempr.wav (PCM 44,100 Hz, 16-bit, stereo). Both files live in the folder the program is given.
// Nothing is kept between runs; every failure ends the request quietly.
class SpeechProgram
{
public:
    // voice: an espeak-ng voice name for the whole text; empty follows each stretch's script.
    explicit SpeechProgram(const QString &folder, const QString &voice = QString());

    // The whole run: exactly "speech" speaks, any other mode (the main program passes "wave",
    // an empty one included) renders. Returns the process's exit code (0 when the request was
    // carried out; nobody reads it).
    int run(const QString &mode);

    bool setSpeech();
    bool setWave();

private:
    // Reads temp.txt whole (UTF-8, the system code page) and deletes it; a missing file reads as
    // the empty text.
    QString readRequestText();
    QString path(const QString &name) const;

    QString m_folder;
    QString m_voice;
};
