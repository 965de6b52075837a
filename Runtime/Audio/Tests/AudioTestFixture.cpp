/*
 * Brings up the engine's object model for a test and gives it an audio manager whose kit, by
 * default, is mixed by calls from the test, so that rendered samples can be measured. SetUp starts
 * the engine without a manager; a test that wants sound calls StartManager, then makes clips and
 * objects, plays sources and mixes. The current manager is the shared state: Mix and MixLeft go
 * through it and need it to be there. TearDown stops it before the engine.
 */
#include "Runtime/Audio/Tests/AudioTestFixture.h"

#include "Runtime/Audio/AudioClassList.h"

#include "Runtime/Physics/PhysicsClassList.h"

#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"

size_t FirstSound(const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return i;
    return samples.size();
}

void RegisterAudioTestClasses()
{
    RegisterPlayerManagerClasses();
    RegisterPhysicsClasses();
    RegisterAudioClasses();
}

void AudioTest::SetUp()
{
    StartRenderingEngine(&RegisterAudioTestClasses);
}

// The default output outlives the manager, so it is put back here for the tests that follow.
void AudioTest::TearDown()
{
    StopManager();
    StopRenderingEngine();
    AudioKit::SetDefaultOutput(AudioKit::OutputType::AutoDetect, nullptr);
}

// The order counts: AwakeAfterLoad starts the kit, so the default output, the disable flag and the
// place in the context are set before it. A second call in one test replaces the manager.
AudioManager& AudioTest::StartManager(AudioKit::OutputType output, const char* file, bool disableAudio)
{
    StopManager();
    AudioKit::SetDefaultOutput(output, file);
    auto* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
    manager->ResetToDefaults();
    manager->SetDisableAudio(disableAudio);
    SetManagerInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeAfterLoad(kAwakePlain);
    m_Manager = manager;
    return *manager;
}

// May be called with no manager, as TearDown does after a test that started none. The member is
// cleared first, so a second call returns at once.
void AudioTest::StopManager()
{
    if (!m_Manager)
        return;
    AudioManager* manager = m_Manager;
    m_Manager = nullptr;
    // Objects with kit state let it go while the kit is still there.
    manager->CloseAudio();
    DestroySingleObject(manager);
}

std::vector<float> AudioTest::Mix(unsigned frames)
{
    std::vector<float> buffer(size_t(frames) * 2);
    EXPECT_EQ(m_Manager->GetKitSystem()->mixToMemory(buffer.data(), frames), AudioKit::Result::Ok);
    return buffer;
}

std::vector<float> AudioTest::MixLeft(unsigned frames) { return AudioKitTest::Side(Mix(frames), 0); }

std::vector<uint8_t> AudioTest::SineWav(double frequency, double seconds, float amplitude)
{
    return AudioKitTest::MakeWav(AudioKitTest::Sine(frequency, seconds, 44100, 1, amplitude), 1, 44100);
}

AudioClip* AudioTest::MakeClip(const std::vector<uint8_t>& bytes, int32_t type, int32_t loadKind, bool is3D)
{
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
    clip->ResetToDefaults();
    clip->SetData(bytes, type, 2, loadKind);
    clip->Set3D(is3D);
    clip->AwakeAfterLoad(kAwakePlain);
    return clip;
}

// Transform comes first, followed by at most three named components, since the longest call below
// takes four names.
Kelto::GameObject& AudioTest::MakeObject(const char* name, std::initializer_list<const char*> components)
{
    std::vector<const char*> names = {"Transform"};
    names.insert(names.end(), components.begin(), components.end());
    Kelto::GameObject* gameObject = nullptr;
    switch (names.size())
    {
    case 1: gameObject = Kelto::CreateGameObject(name, {names[0]}); break;
    case 2: gameObject = Kelto::CreateGameObject(name, {names[0], names[1]}); break;
    case 3: gameObject = Kelto::CreateGameObject(name, {names[0], names[1], names[2]}); break;
    default: gameObject = Kelto::CreateGameObject(name, {names[0], names[1], names[2], names[3]}); break;
    }
    return *gameObject;
}

// A source the object already has is used again and just gets the new clip, which may be null.
AudioSource& AudioTest::AddSource(Kelto::GameObject& gameObject, AudioClip* clip)
{
    auto* source = static_cast<AudioSource*>(gameObject.QueryComponentDerivedFrom(AudioSource::kClassID));
    if (!source)
    {
        // Not playing while it is added: no play-on-awake without its clip.
        SetIsPlaying(false);
        Kelto::AddComponent(gameObject, "AudioSource", nullptr);
        SetIsPlaying(true);
        source = static_cast<AudioSource*>(gameObject.QueryComponentDerivedFrom(AudioSource::kClassID));
    }
    source->SetPlayOnAwake(false);
    source->SetAudioClip(clip);
    return *source;
}
