#pragma once
// Encoders of the formats the kit decodes, for whoever makes clips: the data
// builder's generated sounds and the tests. WAV: RIFF WAVE, 16-bit PCM or
// 32-bit float. Ogg Vorbis: libvorbisenc at VBR quality 0.6.

#include <cstdint>
#include <vector>

namespace AudioKit
{
// Frames of a sine (interleaved when channels > 1, the same in every channel).
std::vector<float> MakeSine(double frequency, double seconds, int rate = 44100, int channels = 1,
                            float amplitude = 0.5f);
// A WAV file of the interleaved samples.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate, bool asFloat = false);
// An Ogg Vorbis file of the interleaved samples; empty when the encoder
// refuses the channel count or rate.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int channels, int rate);
} // namespace AudioKit
