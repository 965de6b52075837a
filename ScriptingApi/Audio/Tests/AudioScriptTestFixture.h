#pragma once
// Audio as scripts reach it: the player's managers, the audio classes and
// module (IAudio installed, audio internal calls registered), the scripting
// runtime with the engine image and a test image of C++ script filters, and
// an audio manager per test whose kit mixes into memory on the test's
// thread (or on SDL2's thread), driven by the player loop on a virtual clock.

#include "ScriptingApi/Audio/Testing/AudioScriptTesting.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Objects/GameObject.h"

#include "Platform/AudioKit/AudioKitTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ScriptBehaviour;

class AudioScriptTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager from code placed in the context; its AwakeAfterLoad starts
    // the kit on output.
    AudioManager& StartManager(AudioKit::OutputType output = AudioKit::OutputType::Memory);
    void StopManager();
    AudioManager& Manager() { return *m_Manager; }
    // frames stereo frames mixed on the test's thread; the left side.
    std::vector<float> MixLeft(unsigned frames);

    // A loaded 2D (or 3D) clip of a mono 16-bit sine.
    static AudioClip* MakeSineClip(double frequency, double seconds, float amplitude = 0.5f, bool is3D = false);
    // An active game object with a Transform and the named components.
    static Kelto::GameObject& MakeObject(const char* name, std::initializer_list<const char*> components = {});
    // An audio source (play-on-awake off) with the clip.
    static AudioSource& AddSource(Kelto::GameObject& gameObject, AudioClip* clip);
    // A script component of class T, its instance linked.
    template<class T>
    static ScriptBehaviour& AddScript(Kelto::GameObject& gameObject)
    {
        return AddScriptInstance(gameObject, Aotrun::CreateInstance(T::GetClass()));
    }
    static ScriptBehaviour& AddScriptInstance(Kelto::GameObject& gameObject, System::Object* instance);
    // Moves the virtual clock, then runs one frame of the player loop.
    static void Frame(double seconds);

private:
    AudioManager* m_Manager = nullptr;
};
