#include "mp3encoder.h"

#include <QtEndian>

#include <lame/lame.h>

#include <cstdarg>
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

using Lame = std::unique_ptr<lame_global_flags, int (*)(lame_global_flags *)>;

// An encoder of 16-bit PCM at inRate with inChannels into MP3 frames at outRate, one channel (two
// channels are mixed) or two; null when LAME refuses the settings.
Lame openEncoder(int inRate, int inChannels, int outRate, int outChannels)
{
    Lame lame(lame_init(), lame_close);
    if (!lame)
        return lame;
    lame_set_in_samplerate(lame.get(), inRate);
    lame_set_out_samplerate(lame.get(), outRate);
    lame_set_num_channels(lame.get(), inChannels);
    lame_set_mode(lame.get(), outChannels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame.get(), outChannels == 1 ? 64 : 96);
    lame_set_quality(lame.get(), 5);
    // No tags and no Xing frame: the clips are joined into one file by plain concatenation.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        lame.reset();
    return lame;
}

// The MPEG audio of a file without the ID3 tags that may stand before it (version 2) and after
// it (version 1): a decoder could take bytes of a tag for a frame.
QByteArray audioOf(const QByteArray &mp3)
{
    qsizetype start = 0;
    if (mp3.size() >= 10 && mp3.startsWith("ID3")) {
        const auto *b = reinterpret_cast<const unsigned char *>(mp3.constData());
        const qsizetype size = (qsizetype(b[6] & 0x7F) << 21) | (qsizetype(b[7] & 0x7F) << 14) |
                               (qsizetype(b[8] & 0x7F) << 7) | qsizetype(b[9] & 0x7F);
        start = qMin(mp3.size(), 10 + size + ((b[5] & 0x10) ? 10 : 0));
    }
    qsizetype end = mp3.size();
    if (end - start >= 128 && mp3.mid(end - 128, 3) == "TAG")
        end -= 128;
    return mp3.mid(start, end - start);
}

void quiet(const char *, va_list) {}
} // namespace

QByteArray Mp3Encoder::fromWave(const QByteArray &wave)
{
    const Pcm pcm = readWave(wave);
    if (pcm.channels == 0 || pcm.frames == 0)
        return QByteArray();
    const Lame lame = openEncoder(pcm.sampleRate, pcm.channels, pcm.sampleRate, pcm.channels);
    if (!lame)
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

QByteArray Mp3Encoder::toMergeFormat(const QByteArray &mp3)
{
    std::unique_ptr<hip_global_flags, int (*)(hip_t)> hip(hip_decode_init(), hip_decode_exit);
    if (!hip)
        return QByteArray();
    hip_set_errorf(hip.get(), quiet);
    hip_set_debugf(hip.get(), quiet);
    hip_set_msgf(hip.get(), quiet);

    QByteArray audio = audioOf(mp3);
    auto *in = reinterpret_cast<unsigned char *>(audio.data());
    constexpr int Feed = 4096;         // bytes handed to the decoder at a time
    constexpr int FrameSamples = 4608; // room for any frame, per channel
    std::vector<short> left(FrameSamples), right(FrameSamples);
    std::vector<unsigned char> buffer(size_t(1.25 * FrameSamples + 7200));
    QByteArray out;
    Lame lame(nullptr, lame_close);
    int rate = 0, channels = 0;
    const auto finish = [&] {
        if (!lame)
            return true;
        const int tail = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
        lame.reset();
        if (tail < 0)
            return false;
        out.append(reinterpret_cast<const char *>(buffer.data()), tail);
        return true;
    };

    qsizetype fed = 0;
    for (;;) {
        mp3data_struct header = {};
        // Frames the decoder still holds come first; then the next bytes.
        int samples = hip_decode1_headers(hip.get(), in, 0, left.data(), right.data(), &header);
        if (samples == 0 && fed < audio.size()) {
            const int n = int(qMin<qsizetype>(Feed, audio.size() - fed));
            samples = hip_decode1_headers(hip.get(), in + fed, n, left.data(), right.data(), &header);
            fed += n;
            if (samples == 0)
                continue;
        }
        // The end of the bytes, or frames the decoder cannot read: what came before stays.
        if (samples <= 0 || !header.header_parsed)
            break;
        const int frameChannels = header.stereo == 2 ? 2 : 1;
        // A clip whose own format changes part way is encoded on in the same output format.
        if (!lame || header.samplerate != rate || frameChannels != channels) {
            if (!finish())
                return QByteArray();
            rate = header.samplerate;
            channels = frameChannels;
            lame = openEncoder(rate, channels, MergeRate, MergeChannels);
            if (!lame)
                return QByteArray();
        }
        const int n = qMin(samples, FrameSamples);
        const int written =
            lame_encode_buffer(lame.get(), left.data(), right.data(), n, buffer.data(), int(buffer.size()));
        if (written < 0)
            return QByteArray();
        out.append(reinterpret_cast<const char *>(buffer.data()), written);
    }
    if (!finish())
        return QByteArray();
    return out;
}
