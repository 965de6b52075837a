// libFuzzer target for an audio clip's read transfer and everything that
// uses what it read: the clip's kit mode from its load kind and type, the
// sound made from its bytes on a kit mixing into memory, a voice of it mixed
// for a few blocks, and a second write. The input is the clip's stream.
// Checks: no crash or overrun (AddressSanitizer), refusals stay refusals, the
// mix stays finite. Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Testing/AudioTestEngine.h"


#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"

#include "Platform/AudioKit/AudioEncoders.h"
#include "Platform/AudioKit/AudioKit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

AudioManager* s_Manager = nullptr;
// One clip serves every input: the read replaces its fields.
AudioClip* s_Clip = nullptr;

void Start()
{
    StartAudioTestEngine();
    s_Manager = CreateAudioManagerForTest(AudioKit::OutputType::Memory);
    s_Clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
    s_Clip->ResetToDefaults();
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<float> tone = AudioKit::MakeSine(440, 0.02);
    const struct
    {
        const char* name;
        bool ogg;
        int32_t loadKind;
    } kSeeds[] = {{"wav_decompressed", false, 0}, {"wav_compressed", false, 1}, {"ogg_compressed", true, 1},
                  {"ogg_streamed", true, 2}};
    for (const auto& seed : kSeeds)
    {
        s_Clip->SetName(seed.name);
        s_Clip->SetData(seed.ogg ? AudioKit::EncodeOgg(tone, 1, 44100) : AudioKit::EncodeWav(tone, 1, 44100),
                        seed.ogg ? 14 : 20, 2, seed.loadKind);
        const std::vector<uint8_t> bytes = WriteInMemoryForm(*s_Clip);
        WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + seed.name);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleOutputHook(&QuietConsole);
    Start();
    if (const char* folder = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s_Clip->Release();
    if (!ReadInMemoryForm(*s_Clip, std::vector<uint8_t>(data, data + size)))
        return 0;
    // What a read clip writes reads back to the same stream.
    const std::vector<uint8_t> written = WriteInMemoryForm(*s_Clip);
    if (!ReadInMemoryForm(*s_Clip, written) || WriteInMemoryForm(*s_Clip) != written)
        std::abort();
    if (!s_Clip->Load())
        return 0;
    AudioKit::Channel voice = s_Clip->CreateChannel(nullptr);
    if (!voice.isNull())
        voice.setPaused(false);
    std::vector<float> mix(2 * 1024);
    s_Manager->GetKitSystem()->mixToMemory(mix.data(), 1024);
    for (float sample : mix)
        if (!std::isfinite(sample))
            std::abort();
    s_Clip->Release();
    return 0;
}
