/*
 * Runs the game's audio scripts inside the test program and lets a test step time and read the
 * mixed samples. One global environment starts the scripting engine for the whole run and installs
 * two internal calls that answer from the variables at the top. Each test then gets its own audio
 * manager, and SetUp clears the static state an earlier test may have left. Inside a test, Frame
 * moves the clock and runs the scripts, and Mix then pulls samples out of the audio manager.
 * TearDown destroys the objects before it stops that manager.
 */
#include "Game/Effects/Audio/Tests/GameAudioTestFixture.h"

#include "Game/Effects/Audio/GameDataSoundPlayer.h"
#include "Game/Effects/Audio/IntervalSoundPlayer.h"
#include "Game/Effects/Audio/MusicPlayer.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Audio/RandomClipPlayer.h"
#include "Game/Effects/Audio/SoundLibrary.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Audio/TimedSelfDestroy.h"
#include "Game/GameImage.h"

#include "ScriptingApi/Audio/Testing/AudioScriptTesting.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Time/VirtualClock.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <cmath>
#include <map>

namespace
{
// An ID does not keep its clip alive: once no object has that ID, a load of the path answers null.
std::map<std::string, int32_t> s_Resources; // path -> clip instance ID
std::vector<std::string> s_LoadedPaths;
bool s_DebugBuild = true;

bool IsDebugBuildCall() { return s_DebugBuild; }

// Stands in for the resource load. The path is recorded before the lookup, so requests that find
// nothing show up as well; a null path is not recorded. The second argument is ignored.
System::Object* LoadResource(System::String* path, System::Object*)
{
    if (!path)
        return nullptr;
    s_LoadedPaths.push_back(path->ToUtf8());
    auto found = s_Resources.find(path->ToUtf8());
    Object* object = found == s_Resources.end() ? nullptr : Object::FindByInstanceID(found->second);
    return object ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The player's data has a script for every component class: adding by
// class name looks it up.
template<class T>
void EnsureScriptAsset()
{
    ScriptingClass* klass = ScriptingClassFromSystemType(Aotrun::TypeObjectOf<T>().Get());
    // Creates a script only where none is found, so repeated calls for a class leave it with one.
    if (!FindScriptAssetForClass(GetScriptingManager()->GetScripts(), klass))
        CreateScriptAssetForClass(klass);
}

// Set up once before the first test and torn down after the last. GoogleTest owns the object once
// it is registered below, so it must not be deleted here.
class GameAudioEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Has to come first: the lines below resolve managed types and use the scripting manager.
        StartAudioScriptEngine(&Game::RegisterGameImage);
        Aotrun::AddInternalCall("KeltoEngine.Debug::get_isDebugBuild", &IsDebugBuildCall);
        Aotrun::AddInternalCall("KeltoEngine.Resources::Load", &LoadResource);
        EnsureScriptAsset<Game::SoundManager>();
        EnsureScriptAsset<Game::TimedSelfDestroy>();
        EnsureScriptAsset<Game::SoundLibrary>();
        EnsureScriptAsset<Game::SoundPlayer>();
        EnsureScriptAsset<Game::PresetSoundPlayer>();
        EnsureScriptAsset<Game::IntervalSoundPlayer>();
        EnsureScriptAsset<Game::RandomClipPlayer>();
        EnsureScriptAsset<Game::GameDataSoundPlayer>();
        EnsureScriptAsset<Game::MusicPlayer>();
    }
    void TearDown() override { StopAudioScriptEngine(); }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GameAudioEnvironment);

} // namespace

namespace GameAudioTest
{
void GameAudioTest::SetUp()
{
    // The static instance outlives a test, so it is cleared before the warm-up frames run.
    SoundManager::Statics().instance = nullptr;
    s_Resources.clear();
    s_LoadedPaths.clear();
    s_DebugBuild = true;
    GetTimeManager()->SetTimeScale(1);
    GetTimeManager()->ResetClocks();
    m_Audio = StartAudioScriptManager(AudioKit::OutputType::Memory);
    // The clock's first frames have a length of their own.
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.02);
    // Capturing starts after the warm-up frames, so what they log is not in the test's text.
    m_Log = std::make_unique<ConsoleCapture>();
}

// The instance is cleared last, once the objects are gone. The lent clips, recorded paths, console
// text, debug flag and clocks stay as they are; a test that needs those reset does it itself.
void GameAudioTest::Fresh()
{
    DestroyRootGameObjects();
    GetDelayedCallManager()->ClearAll();
    SoundManager::Statics().instance = nullptr;
}

// Undoes SetUp from the back: log, objects, then the audio manager, which still exists while
// sources and clips are destroyed.
void GameAudioTest::TearDown()
{
    m_Log.reset();
    Fresh();
    StopAudioScriptManager(m_Audio);
    m_Audio = nullptr;
    AudioKit::SetDefaultOutput(AudioKit::OutputType::AutoDetect, nullptr);
}

// Takes a runtime clip through the steps of a load: produce, defaults, data, then awake, which
// must follow the data and the 2D setting.
Ref<AudioClip> GameAudioTest::MakeClip(const std::vector<float>& samples)
{
    auto* clip = static_cast<::AudioClip*>(Object::Produce(::AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
    clip->ResetToDefaults();
    clip->SetData(AudioKitTest::MakeWav(samples, 1, 44100), 20, 2, 0);
    clip->Set3D(false);
    clip->AwakeAfterLoad(kAwakePlain);
    // ::AudioClip is the runtime object, the AudioClip of this namespace its managed wrapper; the
    // casts lead from one to the other.
    return Ref<AudioClip>(static_cast<AudioClip*>(static_cast<System::Object*>(GetOrCreateScriptingWrapper(clip))));
}

Ref<AudioClip> GameAudioTest::MakeTone(double frequency, double seconds)
{
    return MakeClip(AudioKitTest::Sine(frequency, seconds, 44100, 1, 0.5f));
}

Ref<GameObject> GameAudioTest::NewObject(const char* name) { return New<GameObject>(System::String::New(name)); }

Ref<AudioSource> GameAudioTest::AddSource(const Ref<GameObject>& object, const Ref<AudioClip>& clip)
{
    Ref<AudioSource> source = Cast<AudioSource>(object->AddComponent(TypeObjectOf<AudioSource>()));
    source->set_playOnAwake(false);
    // Play-on-awake can only be turned off once the component exists, so anything its creation
    // started is stopped here.
    source->Stop();
    source->set_clip(clip);
    return source;
}

Ref<AudioSource> GameAudioTest::PlayingSource(const char* name, int32_t priority)
{
    Ref<AudioSource> source = AddSource(NewObject(name), MakeTone(220.0, 1.0));
    source->set_loop(true);
    source->set_priority(priority);
    source->Play();
    return source;
}

void GameAudioTest::Frame(double seconds)
{
    StartAudioScriptEngine().Advance(seconds);
    PlayerLoop();
}

std::vector<float> GameAudioTest::Mix(unsigned frames)
{
    m_Audio->Update();
    // Two interleaved floats a frame: Mix(2048) fills 4096 floats and returns the 2048 of the left
    // side.
    std::vector<float> buffer(size_t(frames) * 2);
    EXPECT_EQ(m_Audio->GetKitSystem()->mixToMemory(buffer.data(), frames), AudioKit::Result::Ok);
    return AudioKitTest::Side(buffer, 0);
}

void GameAudioTest::LendResource(const std::string& path, const Ref<AudioClip>& clip)
{
    s_Resources[path] = clip->GetInstanceID();
}

std::vector<std::string> GameAudioTest::TakeLoadedPaths()
{
    std::vector<std::string> paths;
    // The swap leaves the static list empty, so the next call returns new requests only.
    paths.swap(s_LoadedPaths);
    return paths;
}

void GameAudioTest::SetDebugBuild(bool debug) { s_DebugBuild = debug; }

size_t FirstSound(const std::vector<float>& samples, float threshold)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold)
            return i;
    return samples.size();
}

// Divides by the length asked for, not by the samples read, so a range past the end counts as
// silence there: four samples of 1 over [2, 6) give sqrt(2 / 4), about 0.71. An empty or reversed
// range gives 0.
double Rms(const std::vector<float>& samples, size_t begin, size_t end)
{
    double sum = 0;
    for (size_t i = begin; i < end && i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}
} // namespace GameAudioTest
