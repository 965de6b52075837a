/*
 * Checks a sound description, synthesises float samples, encodes them and stores the result in an
 * audio clip. The samples start as a sine, which a noise burst then overwrites in place. The
 * clip's load kind decides where the encoded bytes go: into the clip itself, or for a streamed
 * clip into the builder's resource image for the file, with the clip keeping only offset and size.
 */
#include "Tools/DataBuilder/GeneratedSound.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Audio/AudioClip.h"

#include "Platform/AudioKit/AudioEncoders.h"
#include "Platform/AudioKit/AudioKitTypes.h"

#include <vector>

bool FillGeneratedSound(AudioClip& clip, const GeneratedSoundDescription& description, DataBuilder& builder,
                        const std::string& fileName, std::string& error)
{
    if (description.channels < 1 || description.channels > 8)
        return error = "\"channels\" must be 1 to 8", false;
    if (description.rate < 8000 || description.rate > 192000)
        return error = "\"rate\" must be 8000 to 192000", false;
    // Written as a negated comparison so that NaN is refused too.
    if (!(description.seconds > 0.0) || description.seconds > 600.0)
        return error = "\"seconds\" must be above 0 and at most 600", false;
    std::vector<float> samples = AudioKit::MakeSine(description.frequency, description.seconds, description.rate,
                                                    description.channels, description.amplitude);
    if (description.waveform == GeneratedSoundDescription::Waveform::NoiseBurst)
    {
        // A fixed generator: every build writes the same bytes.
        uint32_t state = 0x2545F491u;
        const size_t frames = samples.size() / size_t(description.channels);
        for (size_t frame = 0; frame < frames; ++frame)
        {
            // Goes from 1 on the first frame down to 1 / frames on the last.
            const float fade = 1.0f - float(frame) / float(frames);
            for (int c = 0; c < description.channels; ++c)
            {
                // Unsigned arithmetic wraps at 32 bits, which the generator relies on. It advances
                // once per sample, so the channels of a frame get different noise.
                state = state * 1664525u + 1013904223u;
                // The upper 24 bits fit a float exactly; dividing by 2^23 gives 0 to just under 2,
                // hence white lies from -1 to just under 1.
                const float white = float(state >> 8) / float(1u << 23) - 1.0f;
                samples[frame * size_t(description.channels) + size_t(c)] = description.amplitude * fade * white;
            }
        }
    }
    const bool ogg = description.encoding == GeneratedSoundDescription::Encoding::Ogg;
    std::vector<uint8_t> bytes = ogg ? AudioKit::EncodeOgg(samples, description.channels, description.rate)
                                     : AudioKit::EncodeWav(samples, description.channels, description.rate);
    if (bytes.empty())
        return error = "the encoder refused the sound", false;
    const int32_t type = int32_t(ogg ? AudioKit::SoundType::OggVorbis : AudioKit::SoundType::Wav);
    const int32_t format = int32_t(AudioKit::SoundFormat::Pcm16);
    const int32_t loadKind = clip.GetLoadKind();
    if (loadKind != AudioClip::kStreamed)
    {
        clip.SetData(std::move(bytes), type, format, loadKind);
        return true;
    }
    const int64_t offset = builder.AppendResourceImage(fileName, ResourceImageSlot::Streamed, bytes);
    // A negative offset counts as failure, and the end of the region must still fit in 32 bits.
    if (offset < 0 || offset + int64_t(bytes.size()) > int64_t(UINT32_MAX))
        return error = "the streamed resources of '" + fileName + "' cannot hold the sound", false;
    clip.SetData({}, type, format, loadKind);
    clip.SetResourceRegion(std::string(), uint64_t(offset), bytes.size());
    return true;
}
