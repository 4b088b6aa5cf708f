#include "wavefile.h"

#include <QtEndian>

namespace {
void putLe32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void putLe16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}
} // namespace

bool WaveFile::open(const QString &path)
{
    m_file.setFileName(path);
    m_dataBytes = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return writeHeader(0);
}

bool WaveFile::writeHeader(quint32 dataBytes)
{
    constexpr quint16 blockAlign = Channels * BitsPerSample / 8;
    QByteArray h;
    h.append("RIFF", 4);
    putLe32(h, 36 + dataBytes);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    putLe32(h, 16);
    putLe16(h, 1); // PCM
    putLe16(h, Channels);
    putLe32(h, SampleRate);
    putLe32(h, SampleRate * blockAlign);
    putLe16(h, blockAlign);
    putLe16(h, BitsPerSample);
    h.append("data", 4);
    putLe32(h, dataBytes);
    return m_file.seek(0) && m_file.write(h) == h.size();
}

bool WaveFile::appendMono(const std::vector<int16_t> &samples)
{
    QByteArray frames;
    frames.reserve(qsizetype(samples.size()) * 4);
    for (int16_t s : samples) {
        char raw[2];
        qToLittleEndian(s, raw);
        frames.append(raw, 2);
        frames.append(raw, 2);
    }
    if (!m_file.seek(44 + qint64(m_dataBytes)) || m_file.write(frames) != frames.size())
        return false;
    m_dataBytes += quint32(frames.size());
    return true;
}

bool WaveFile::finish()
{
    // The last buffered bytes reach the disk only here: a full disk shows in the flush.
    const bool ok = writeHeader(m_dataBytes) && m_file.flush();
    m_file.close();
    return ok && m_file.error() == QFileDevice::NoError;
}
