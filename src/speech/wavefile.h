#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// A PCM wave file of 44,100 Hz, 16-bit stereo samples. The header's sizes are written when the
// file is finished; a file left unfinished still opens as an empty wave.
class WaveFile
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;
    static constexpr int BitsPerSample = 16;

    // Creates (or replaces) the file and writes its header; false when it cannot be created.
    bool open(const QString &path);
    // Appends mono samples, each written to both channels.
    bool appendMono(const std::vector<int16_t> &samples);
    // Puts the final sizes into the header and closes the file.
    bool finish();

private:
    bool writeHeader(quint32 dataBytes);

    QFile m_file;
    quint32 m_dataBytes = 0;
};
