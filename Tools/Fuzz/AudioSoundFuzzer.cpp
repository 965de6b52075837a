// libFuzzer target for the audio kit's sound creation from memory: the
// first byte picks how the sound is made (decoded sample, encoded sample or
// stream; raw with a format; a suggested type), the rest is the data. An
// accepted sound is played for a few blocks. Checks: no crash or overrun,
// every failure is a kit code, the mix stays finite.

#include "Platform/AudioKit/AudioKit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
AudioKit::System* System()
{
    static AudioKit::System* s_System = [] {
        AudioKit::System* system = nullptr;
        AudioKit::System_Create(&system);
        system->setOutput(AudioKit::OutputType::Memory);
        system->init(8, AudioKit::kInitNormal, nullptr);
        return system;
    }();
    return s_System;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    static const FMOD_MODE kKinds[] = {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM};
    FMOD_MODE mode = kKinds[choice % 3] | FMOD_OPENMEMORY_POINT | ((choice & 4) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    FMOD_CREATESOUNDEXINFO exinfo;
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = length;
    if (choice & 8)
    {
        mode |= FMOD_OPENRAW;
        exinfo.numchannels = 1 + (choice >> 4) % 3;
        exinfo.defaultfrequency = 8000 * (1 + (choice >> 6));
        exinfo.format = 1 + (choice >> 4) % 5;
    }
    else if (choice & 16)
        exinfo.suggestedsoundtype = (choice & 32) ? 14 : 20;
    AudioKit::System* system = System();
    AudioKit::Sound* sound = nullptr;
    const AudioKit::Result result =
        system->createSound(reinterpret_cast<const char*>(bytes), mode, &exinfo, &sound);
    if (result != AudioKit::Result::Ok)
    {
        if (sound || int(result) < 0 || int(result) > 95)
            std::abort();
        return 0;
    }
    AudioKit::Channel voice;
    if (system->playSound(sound, false, &voice) == AudioKit::Result::Ok)
    {
        voice.setFrequency(choice & 64 ? 96000.0f : -30000.0f);
        std::vector<float> mix(2 * 3000);
        system->mixToMemory(mix.data(), 3000);
        for (float sample : mix)
            if (!std::isfinite(sample))
                std::abort();
    }
    sound->release();
    return 0;
}
