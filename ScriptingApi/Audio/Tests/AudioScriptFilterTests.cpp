// Script audio filters: a script's "OnAudioFilterRead" in a source's chain,
// played alone by a clipless source, throwing, and destroyed while SDL2's
// thread mixes.
#include "ScriptingApi/Audio/Tests/AudioScriptTestFixture.h"

#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <chrono>
#include <functional>
#include <thread>

namespace
{
// 441 Hz has a whole period every 100 samples: levels measure exactly.
constexpr double kTone = 441.0;
constexpr unsigned kFrames = 8192;

// The level of the last half of kFrames mixed frames.
double TailLevel(const std::vector<float>& left)
{
    return AudioKitTest::ToneDb(std::vector<float>(left.begin() + left.size() / 2, left.end()), kTone);
}

// Waits (bounded, failing clearly) until condition holds.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

TEST_F(AudioScriptTest, ScriptFilterInTheSourceChainChangesTheBlockOnlyWhileEnabled)
{
    StartManager();
    double dry = 0;
    {
        Kelto::GameObject& object = MakeObject("dry");
        AudioSource& source = AddSource(object, MakeSineClip(kTone, 1.0));
        source.Play();
        dry = TailLevel(MixLeft(kFrames));
        Kelto::DestroyObjectChecked(&object, false);
    }
    struct Case
    {
        const char* name;
        bool halving;
        bool enabled;
        double expectedDb;
    } const cases[] = {
        {"halving", true, true, -6.02},
        {"halving, disabled", true, false, 0.0},
        {"throwing: the block passes on untouched", false, true, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioScripts::FilterBlocks() = 0;
        Kelto::GameObject& object = MakeObject(c.name);
        AudioSource& source = AddSource(object, MakeSineClip(kTone, 1.0));
        ScriptBehaviour& script = c.halving ? AddScript<AudioScripts::HalvingFilter>(object)
                                            : AddScript<AudioScripts::ThrowingFilter>(object);
        script.SetEnabled(c.enabled);
        source.Play();
        ConsoleCapture capture;
        const double level = TailLevel(MixLeft(kFrames));
        EXPECT_NEAR(level - dry, c.expectedDb, 0.01);
        const int32_t blocks = AudioScripts::FilterBlocks().load();
        if (c.enabled)
            EXPECT_GE(blocks, 2);
        else
            EXPECT_EQ(blocks, 0) << "a disabled behaviour is never called";
        // A throwing filter logs its exception once per block.
        EXPECT_EQ(capture.Count("filter failed"), c.halving ? 0 : blocks);
        Kelto::DestroyObjectChecked(&object, false);
    }
}

TEST_F(AudioScriptTest, ClipLessSourcePlaysItsScriptFilter)
{
    StartManager();
    Kelto::GameObject& object = MakeObject("generator");
    AudioSource& source = AddSource(object, nullptr);
    ScriptBehaviour& script = AddScript<AudioScripts::SineFilter>(object);
    source.Play();
    ASSERT_FALSE(source.GetMainVoice().isNull());
    EXPECT_EQ(source.GetPlayedFilterUnit(), script.GetAudioFilterUnit(false));
    const std::vector<float> left = MixLeft(kFrames);
    EXPECT_NEAR(AudioKitTest::MeasureFrequency(left), kTone, 0.5);
    EXPECT_GT(TailLevel(left), -20.0);

    // Destroying the behaviour stops the source that played its unit alone.
    Kelto::DestroyObjectChecked(&script, false);
    EXPECT_EQ(source.GetPlayedFilterUnit(), nullptr);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioScriptTest, ScriptFilterUnitIsMadeOnlyForFilterScriptsOnActiveObjects)
{
    StartManager();
    Kelto::GameObject& object = MakeObject("object");
    ScriptBehaviour& filter = AddScript<AudioScripts::HalvingFilter>(object);
    EXPECT_EQ(filter.GetAudioFilterUnit(false), nullptr) << "looking up existing units makes none";
    AudioKit::DSP* unit = filter.GetAudioFilterUnit(true);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(filter.GetAudioFilterUnit(true), unit);
    bool bypass = true;
    unit->getBypass(&bypass);
    EXPECT_FALSE(bypass) << "enabled";
    filter.SetEnabled(false);
    unit->getBypass(&bypass);
    EXPECT_TRUE(bypass);

    Kelto::GameObject& inactive = MakeObject("inactive");
    ScriptBehaviour& sleeping = AddScript<AudioScripts::HalvingFilter>(inactive);
    inactive.SetActive(false);
    EXPECT_EQ(sleeping.GetAudioFilterUnit(true), nullptr);

    // A kit restart releases the unit; the next lookup makes it again.
    Manager().ReloadAudio();
    EXPECT_NE(filter.GetAudioFilterUnit(false), nullptr);
}

// Sources with script filters play on SDL2's own thread (its dummy driver
// when there is no device) while the main thread destroys the behaviours:
// each release waits for a running callback, so nothing reads a freed
// behaviour (ASan reports any such read).
TEST_F(AudioScriptTest, DestroyingFilterBehavioursWhileSdlMixesIsClean)
{
    StartManager(AudioKit::OutputType::Sdl);
    AudioClip* clip = MakeSineClip(kTone, 1.0);
    std::vector<Kelto::GameObject*> objects;
    for (int i = 0; i < 6; ++i)
    {
        Kelto::GameObject& object = MakeObject("filtered");
        AudioSource& source = AddSource(object, clip);
        source.SetLoop(true);
        AddScript<AudioScripts::HalvingFilter>(object);
        source.Play();
        objects.push_back(&object);
    }
    Manager().Update();
    ASSERT_TRUE(WaitFor([] { return AudioScripts::FilterBlocks().load() >= 12; })) << "SDL2's thread never mixed";
    // The last one keeps the mixer calling scripts while the others go.
    for (size_t i = 0; i + 1 < objects.size(); ++i)
    {
        const int32_t before = AudioScripts::FilterBlocks().load();
        if (i % 2 == 0)
            Kelto::DestroyObjectChecked(objects[i]->QueryComponent<ScriptBehaviour>(), false);
        else
            Kelto::DestroyObjectChecked(objects[i], false);
        Manager().Update();
        ASSERT_TRUE(WaitFor([before] { return AudioScripts::FilterBlocks().load() > before + 1; }));
    }
}
