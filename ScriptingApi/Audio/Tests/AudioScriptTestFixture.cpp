/*
 * Runs audio tests against one script engine shared by the whole test program. A global gtest
 * environment starts that engine before the first test and stops it after the last, while the
 * fixture resets the clocks for each test and holds at most one audio manager. A test calls
 * StartManager first, builds objects with the static helpers, then pulls samples with MixLeft or
 * runs whole frames with Frame. MixLeft reads m_Manager, so it needs a started manager.
 */
#include "ScriptingApi/Audio/Tests/AudioScriptTestFixture.h"

#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Time/VirtualClock.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
class AudioScriptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartAudioScriptEngine(); }
    void TearDown() override { StopAudioScriptEngine(); }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AudioScriptEnvironment);
} // namespace

void AudioScriptTest::SetUp()
{
    AudioScripts::FilterBlocks() = 0;
    // Time scale and clocks belong to the shared engine, so values left by an earlier test are
    // undone here.
    GetTimeManager()->SetTimeScale(1);
    GetTimeManager()->ResetClocks();
}

void AudioScriptTest::TearDown()
{
    // Objects go first, while the manager their sources play through still exists.
    DestroyRootGameObjects();
    StopManager();
    AudioKit::SetDefaultOutput(AudioKit::OutputType::AutoDetect, nullptr);
}

AudioManager& AudioScriptTest::StartManager(AudioKit::OutputType output)
{
    // A second call replaces the manager, so references from the earlier call must be dropped.
    StopManager();
    m_Manager = StartAudioScriptManager(output);
    return *m_Manager;
}

void AudioScriptTest::StopManager()
{
    if (!m_Manager)
        return;
    // The member is cleared before the stop, so a repeated call returns early.
    AudioManager* manager = m_Manager;
    m_Manager = nullptr;
    StopAudioScriptManager(manager);
}

std::vector<float> AudioScriptTest::MixLeft(unsigned frames)
{
    // Two floats per frame: 8192 frames need 16384 floats, of which side 0 is returned.
    std::vector<float> buffer(size_t(frames) * 2);
    EXPECT_EQ(m_Manager->GetKitSystem()->mixToMemory(buffer.data(), frames), AudioKit::Result::Ok);
    return AudioKitTest::Side(buffer, 0);
}

AudioClip* AudioScriptTest::MakeSineClip(double frequency, double seconds, float amplitude, bool is3D)
{
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
    clip->ResetToDefaults();
    clip->SetData(AudioKitTest::MakeWav(AudioKitTest::Sine(frequency, seconds, 44100, 1, amplitude), 1, 44100), 20,
                  2, 0);
    clip->Set3D(is3D);
    clip->AwakeAfterLoad(kAwakePlain);
    return clip;
}

Kelto::GameObject& AudioScriptTest::MakeObject(const char* name, std::initializer_list<const char*> components)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObject(name, {"Transform"});
    for (const char* component : components)
        Kelto::AddComponent(*gameObject, component, nullptr);
    return *gameObject;
}

AudioSource& AudioScriptTest::AddSource(Kelto::GameObject& gameObject, AudioClip* clip)
{
    // Not playing while it is added: no play-on-awake.
    SetIsPlaying(false);
    Kelto::AddComponent(gameObject, "AudioSource", nullptr);
    SetIsPlaying(true);
    auto* source = static_cast<AudioSource*>(gameObject.QueryComponentDerivedFrom(AudioSource::kClassID));
    source->SetPlayOnAwake(false);
    source->SetAudioClip(clip);
    return *source;
}

ScriptBehaviour& AudioScriptTest::AddScriptInstance(Kelto::GameObject& gameObject, System::Object* instance)
{
    auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(gameObject, ClassID::ScriptBehaviour, nullptr));
    script->SetScriptClass(GetScriptingObjectClass(instance), instance);
    // Runs after the class is linked, because the messages depend on the script's methods.
    gameObject.UpdateSupportedMessages();
    return *script;
}

void AudioScriptTest::Frame(double seconds)
{
    // Returns the engine already running; the clock moves first so that this frame sees the new
    // time.
    StartAudioScriptEngine().Advance(seconds);
    PlayerLoop();
}
