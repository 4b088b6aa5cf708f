#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A RIFF wave of 16-bit PCM: a tone of the given length.
QByteArray toneWave(int milliseconds, int sampleRate = 22050, int channels = 1);

// A stand-in for the speech program in wave mode: it logs the text it takes from temp.txt and
// renders a short tone into tempr.wav, or nothing when told to fail.
class FakeWaveSpeech
{
public:
    FakeWaveSpeech();
    QString path() const;
    void setFailing(bool failing);
    // Renders for this many tenths of a second (0: at once).
    void setRenderTime(int tenths);
    int starts() const;    // how many times it ran
    QString texts() const; // every temp.txt taken, one after another

private:
    QTemporaryDir m_dir;
};
