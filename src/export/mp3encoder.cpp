#include "mp3encoder.h"

#include <QtEndian>

#include <lame/lame.h>

#include <memory>
#include <vector>

namespace {
struct Pcm
{
    int channels = 0;
    int sampleRate = 0;
    const char *samples = nullptr;
    qsizetype frames = 0; // samples per channel
};

// The format and data chunks of a RIFF wave; channels 0 when it is none we can encode.
Pcm readWave(const QByteArray &wave)
{
    Pcm pcm;
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
        return pcm;
    int channels = 0, rate = 0, bits = 0, format = 0;
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = qMin<qsizetype>(size, wave.size() - body);
        if (id == "fmt " && available >= 16) {
            format = qFromLittleEndian<quint16>(wave.constData() + body);
            channels = qFromLittleEndian<quint16>(wave.constData() + body + 2);
            rate = int(qFromLittleEndian<quint32>(wave.constData() + body + 4));
            bits = qFromLittleEndian<quint16>(wave.constData() + body + 14);
        } else if (id == "data") {
            // A rendering cut short still holds whole samples up to where it stops.
            if ((format == 1 || format == 0xFFFE) && bits == 16 && (channels == 1 || channels == 2) &&
                rate >= 8000 && rate <= 48000) {
                pcm.channels = channels;
                pcm.sampleRate = rate;
                pcm.samples = wave.constData() + body;
                pcm.frames = available / (2 * channels);
            }
            return pcm;
        }
        at = body + qsizetype(size) + (size & 1);
    }
    return pcm;
}
} // namespace

QByteArray Mp3Encoder::fromWave(const QByteArray &wave)
{
    const Pcm pcm = readWave(wave);
    if (pcm.channels == 0 || pcm.frames == 0)
        return QByteArray();
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags *)> lame(lame_init(), lame_close);
    if (!lame)
        return QByteArray();
    lame_set_in_samplerate(lame.get(), pcm.sampleRate);
    lame_set_out_samplerate(lame.get(), pcm.sampleRate);
    lame_set_num_channels(lame.get(), pcm.channels);
    lame_set_mode(lame.get(), pcm.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame.get(), pcm.channels == 1 ? 64 : 96);
    lame_set_quality(lame.get(), 5);
    // No tags and no Xing frame: the clips are joined into one file by plain concatenation.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        return QByteArray();

    QByteArray out;
    constexpr int Chunk = 8192; // frames per call
    std::vector<short> left(Chunk), right(Chunk);
    std::vector<unsigned char> buffer(size_t(1.25 * Chunk + 7200));
    for (qsizetype done = 0; done < pcm.frames; done += Chunk) {
        const int n = int(qMin<qsizetype>(Chunk, pcm.frames - done));
        const char *p = pcm.samples + done * 2 * pcm.channels;
        for (int i = 0; i < n; ++i) {
            left[size_t(i)] = qFromLittleEndian<qint16>(p + i * 2 * pcm.channels);
            right[size_t(i)] = pcm.channels == 2 ? qFromLittleEndian<qint16>(p + i * 4 + 2) : left[size_t(i)];
        }
        const int written =
            lame_encode_buffer(lame.get(), left.data(), right.data(), n, buffer.data(), int(buffer.size()));
        if (written < 0)
            return QByteArray();
        out.append(reinterpret_cast<const char *>(buffer.data()), written);
    }
    const int tail = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
    if (tail < 0)
        return QByteArray();
    out.append(reinterpret_cast<const char *>(buffer.data()), tail);
    return out;
}
