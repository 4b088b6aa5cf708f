#pragma once

#include <QByteArray>

// Wave to MP3 in the program itself, through the LAME encoder: the speech program's renderings
// become the clips the exports carry.
namespace Mp3Encoder {

// The MP3 frames of a RIFF wave of 16-bit PCM, mono or stereo, at any sample rate; empty when the
// bytes are no such wave or hold no samples. The clip carries no tags, so clips can be joined
// one after another into one playable file.
QByteArray fromWave(const QByteArray &wave);

} // namespace Mp3Encoder
