#pragma once
// The game's audio in-process: the player's managers, the audio module and
// internal calls, the scripting runtime with the game's image, and an audio
// manager per test whose kit mixes into memory on the test's thread, driven
// by the player loop on a virtual clock. Resources.Load answers from the
// clips a test lends it (and records each path asked for);
// Debug.isDebugBuild answers what the test sets. Every test starts without
// a SoundManager, and whatever it made is gone after it.

#include "Game/Effects/Audio/SoundManager.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class AudioManager;

namespace GameAudioTest
{
using namespace Aotrun;
using Game::SoundManager;
using KeltoEngine::AudioClip;
using KeltoEngine::AudioSource;
using KeltoEngine::GameObject;

class GameAudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A loaded 2D clip of the samples (mono, 44100 a second).
    static Ref<AudioClip> MakeClip(const std::vector<float>& samples);
    // A sine of that frequency and length at amplitude 0.5.
    static Ref<AudioClip> MakeTone(double frequency, double seconds);
    // An active object at the origin.
    static Ref<GameObject> NewObject(const char* name);
    // An audio source on object (play-on-awake off) with clip.
    static Ref<AudioSource> AddSource(const Ref<GameObject>& object, const Ref<AudioClip>& clip);
    // A script component of class T on object, woken.
    template<class T>
    static Ref<T> AddScript(const Ref<GameObject>& object)
    {
        return Cast<T>(object->AddComponent(TypeObjectOf<T>()));
    }
    // A looping source that is already playing (a playing entry once the
    // manager is handed it), with priority.
    Ref<AudioSource> PlayingSource(const char* name, int32_t priority);

    // Moves the virtual clock, then runs one frame of the player loop.
    static void Frame(double seconds);
    // The audio manager's update (starts what was scheduled), then frames
    // stereo frames mixed into memory: the left side.
    std::vector<float> Mix(unsigned frames);
    // Resources.Load answers clip for path.
    static void LendResource(const std::string& path, const Ref<AudioClip>& clip);
    // The paths Resources.Load was asked for since the last call.
    static std::vector<std::string> TakeLoadedPaths();
    static void SetDebugBuild(bool debug);

    // Back to no manager and no objects, as at the test's start.
    static void Fresh();

    static SoundManager& Manager() { return *SoundManager::Statics().instance; }
    ConsoleCapture& Log() { return *m_Log; }

private:
    AudioManager* m_Audio = nullptr;
    std::unique_ptr<ConsoleCapture> m_Log;
};

// The index of the first sample whose magnitude is above threshold; the
// length when there is none.
size_t FirstSound(const std::vector<float>& samples, float threshold = 1e-4f);
// The root mean square of samples [begin, end).
double Rms(const std::vector<float>& samples, size_t begin, size_t end);
} // namespace GameAudioTest
