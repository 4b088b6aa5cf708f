#pragma once

#include <QByteArray>
#include <QList>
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
    int starts() const;    // how many times it ran
    QString texts() const; // every temp.txt taken, one after another

private:
    QTemporaryDir m_dir;
};

// A voice file of the pronunciation store whose chunk k holds the clip of word k.
void writeVoiceFile(const QString &path, const QList<QByteArray> &clips);

void writeFile(const QString &path, const QByteArray &bytes);

// The entries of a zip file, name and content, in the file's order.
using ZipEntries = QList<std::pair<QString, QByteArray>>;
// A zip file of stored (uncompressed) entries; a name ending in "/" is a folder.
void writeZip(const QString &path, const ZipEntries &entries);
// Empty when the file cannot be read as a zip file to its end.
ZipEntries readZip(const QString &path);
QByteArray readFile(const QString &path);
