#pragma once
// Audio tests: the object model with the audio classes, an audio manager
// whose kit mixes into memory on the test's thread (so the rendered samples
// are measured exactly), clips made from generated WAV and Ogg bytes, and the
// physics classes, so a rigid body is the real one and its velocity comes
// through the physics module.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Math/Vector3f.h"

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

// The index of the first non-zero sample (the size when there is none).
size_t FirstSound(const std::vector<float>& samples);

// Registers the player-manager, physics and audio classes (main thread, once
// per engine start).
void RegisterAudioTestClasses();

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager from code (its AwakeAfterLoad starts the kit), placed in
    // the context; output: the kit's default output for it.
    AudioManager& StartManager(AudioKit::OutputType output = AudioKit::OutputType::Memory, const char* file = nullptr,
                               bool disableAudio = false);
    void StopManager();
    AudioManager& Manager() { return *m_Manager; }
    // Mixes frames stereo frames on the test's thread.
    std::vector<float> Mix(unsigned frames);
    // Mixes and returns the left side.
    std::vector<float> MixLeft(unsigned frames);

    // A clip from code holding bytes (type 20 WAV or 14 Ogg), loaded.
    AudioClip* MakeClip(const std::vector<uint8_t>& bytes, int32_t type, int32_t loadKind, bool is3D = false);
    // A mono 16-bit WAV sine.
    static std::vector<uint8_t> SineWav(double frequency, double seconds, float amplitude = 0.5f);
    // An active game object with a Transform and the named components.
    Kelto::GameObject& MakeObject(const char* name, std::initializer_list<const char*> components = {});
    AudioSource& AddSource(Kelto::GameObject& gameObject, AudioClip* clip);
    template<class T>
    T& Get(Kelto::GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentDerivedFrom(T::kClassID));
    }

private:
    AudioManager* m_Manager = nullptr;
};
