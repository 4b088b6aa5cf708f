#pragma once

#include <QByteArray>

// Wave to MP3 in the program itself, through the LAME encoder: the speech program's renderings
// become the clips the exports carry.
namespace Mp3Encoder {

// The MP3 frames of a RIFF wave of 16-bit PCM, mono or stereo, at any sample rate; empty when the
// bytes are no such wave or hold no samples. The clip carries no tags, so clips can be joined
// one after another into one playable file.
QByteArray fromWave(const QByteArray &wave);

// The format of every clip in a merged file: a player follows one stream to its end only while
// its frames keep one rate and one channel count.
constexpr int MergeRate = 44100;
constexpr int MergeChannels = 1;

// An MP3 clip (MPEG audio of any rate, mono or stereo, tags and all) decoded and encoded again in
// the merged format, without tags; empty when the bytes hold no frame that can be decoded.
QByteArray toMergeFormat(const QByteArray &mp3);

} // namespace Mp3Encoder
