#pragma once
// Audio clips whose sound the data builder makes itself: a sine encoded as
// WAV (16-bit PCM) or Ogg Vorbis. A streamed clip (load kind 2) gets its
// bytes in the file's streamed-resource companion ("resS") and keeps only
// their region; the others hold them. JSON descriptions ask for one with a
// "sound" object on an AudioClip (see DataBuilderJson.h):
//   { "id": 2, "class": "AudioClip", "fields": { "m_Name": "beep", "m_Stream": 2 },
//     "sound": { "encoding": "ogg", "frequency": 440, "seconds": 0.5, "channels": 1, "rate": 44100 } }

#include <cstdint>
#include <string>

class AudioClip;
class DataBuilder;

struct GeneratedSoundDescription
{
    enum class Encoding
    {
        Wav, // type 20
        Ogg, // type 14
    };
    enum class Waveform
    {
        Sine,       // a sine of the frequency
        NoiseBurst, // white noise (the same every build) fading out linearly to silence
    };
    Encoding encoding = Encoding::Wav;
    Waveform waveform = Waveform::Sine;
    double frequency = 440.0;
    double seconds = 1.0;
    int channels = 1;
    int rate = 44100;
    float amplitude = 0.5f;
};

// Fills the clip of file fileName with the sound (format code 2, its load
// kind as it is). False, with error set, when the description cannot be
// encoded (channels 1..8, rate 8000..192000, 0 < seconds <= 600).
bool FillGeneratedSound(AudioClip& clip, const GeneratedSoundDescription& description, DataBuilder& builder,
                        const std::string& fileName, std::string& error);
