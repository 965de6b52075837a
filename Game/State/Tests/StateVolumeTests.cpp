// The state's volume settings and settings access over the real sound
// manager and audio pause: the pause follows both volumes, a settings array
// handed back applies only the volumes that changed and becomes the state's
// own, and a short array fails before it changes or saves anything.
#include "Game/Effects/Audio/Tests/GameAudioTestFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Audio/AudioListener.h"

#include "Platform/Aotrun/Handle.h"
#include "Platform/Aotrun/ManagedException.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace GameAudioTest
{
namespace
{
using Game::GameState;
using Game::SaveStore;
using KeltoEngine::AudioListener;
using Ints = Array<int32_t>;

// Gives the full class name of the managed exception, or an empty string when the call returns
// normally. Other exceptions pass through to the test.
std::string RaisedName(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ManagedException& raised)
    {
        return raised.Get()->GetRtClass()->fullName;
    }
    return std::string();
}

// The array is exactly as long as the list, which the test of too short settings relies on.
Ref<Ints> IntsOf(std::initializer_list<int32_t> values)
{
    Ref<Ints> array = Ints::New(int32_t(values.size()));
    int32_t i = 0;
    for (int32_t value : values)
        array[i++] = value;
    return array;
}

// The settings and the save store's file in a folder of the test's own;
// both are put back afterwards.
class StateVolumeTest : public GameAudioTest
{
protected:
    void SetUp() override
    {
        GameAudioTest::SetUp();
        // The process id keeps test runs that go on at the same time out of each other's folder.
        // The folder is then emptied, so a file left under the same id cannot make a later check
        // for the save file succeed.
        m_Folder = ::testing::TempDir() + "kelto-state-volume-" + std::to_string(getpid());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        // The handle keeps the old path alive after the static points to the new one, until
        // TearDown puts it back.
        m_FilePath = Handle<System::String>(SaveStore::Statics().filePath.Get());
        SaveStore::Statics().filePath = System::String::New(SaveFile());
        m_Settings = Handle<Ints>(GameState::Statics().settings.Get());
        // Three positions matter to the tests: index 2 is the effects percentage (100), index 3
        // the quality level (1) and index 5 the music percentage (80).
        GameState::Statics().settings = IntsOf({0, 50, 100, 1, 1, 80, 50, 1});
    }
    void TearDown() override
    {
        GameState::Statics().settings = m_Settings.Get();
        SaveStore::Statics().filePath = m_FilePath.Get();
        // ApplySettings also leaves its text under this key in the store. If it stayed, the check
        // that a failed call stored nothing would fail in a later test.
        SaveStore::Remove("settings"_s);
        // The pause belongs to the listener, not to the fixture, and two of the tests end with it
        // on.
        AudioListener::set_pause(false);
        std::filesystem::remove_all(m_Folder);
        GameAudioTest::TearDown();
    }
    std::string SaveFile() const { return m_Folder + "/gamesave.sav"; }

private:
    std::string m_Folder;
    Handle<System::String> m_FilePath;
    Handle<Ints> m_Settings;
};

TEST_F(StateVolumeTest, AudioPausesOnlyWhileBothVolumesAreZero)
{
    // The steps build on each other: each one sets a single volume and keeps the other from the
    // steps before. "music 0 after effects 0" pauses only because the effects are still at 0.
    struct Step
    {
        const char* what;
        bool music; // else effects
        float percent;
        float effects, volume; // the manager's two volumes afterwards
        bool paused;
    } steps[] = {
        {"music 50", true, 50, 1.0f, 0.5f, false},
        {"effects 0 with music 50", false, 0, 0.0f, 0.5f, false},
        {"music 0 after effects 0", true, 0, 0.0f, 0.0f, true},
        {"effects 1 % resumes", false, 1, 0.01f, 0.0f, false},
        {"effects back to 0", false, 0, 0.0f, 0.0f, true},
        {"music 1 % resumes", true, 1, 0.0f, 0.01f, false},
        {"effects 150 % stores 1", false, 150, 1.0f, 0.01f, false},
        {"music 0 again", true, 0, 1.0f, 0.0f, false},
        {"a negative percentage is stored and is not 0", false, -20, -0.2f, 0.0f, false},
    };
    for (const Step& step : steps)
    {
        if (step.music)
            GameState::SetMusicVolume(step.percent);
        else
            GameState::SetSoundVolume(step.percent);
        // The manager gets the percentage as a fraction: 1 gives 0.01, 150 is held at 1, and -20
        // arrives as -0.2. The last one is not zero, so it does not pause.
        EXPECT_FLOAT_EQ(SoundManager::GetEffectsVolume(), step.effects) << step.what;
        EXPECT_FLOAT_EQ(SoundManager::GetVolume(), step.volume) << step.what;
        EXPECT_EQ(AudioListener::get_pause(), step.paused) << step.what;
    }

    // A repeated value still re-applies the pause, also over a pause changed
    // elsewhere in between.
    GameState::SetSoundVolume(0);
    // Music is still 0 from the table, so the call above has paused the audio. This lifts the
    // pause without touching a volume, and the next call, which sets a volume that is already 0,
    // has to bring it back.
    GameState::SetAudioPaused(false);
    GameState::SetMusicVolume(0);
    EXPECT_TRUE(AudioListener::get_pause());
    GameState::SetAudioPaused(false);
    GameState::SetSoundVolume(0);
    EXPECT_TRUE(AudioListener::get_pause());
}

TEST_F(StateVolumeTest, AppliedSettingsBecomeTheStatesArrayAndOnlyChangedVolumesAreApplied)
{
    // The two calls must give separate arrays, neither of them the state's own, so an edit to one
    // stays private until it is applied.
    Ref<Ints> first = GameState::GetSettingsCopy();
    Ref<Ints> second = GameState::GetSettingsCopy();
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(first.Get(), GameState::Statics().settings.Get());
    first[3] = 2;
    EXPECT_EQ(GameState::GetQualityLevel(), 1) << "a copy is not the state's array until applied";

    // Volumes the manager would lose if either volume operation ran.
    SoundManager::SetEffectsVolume(0.33f);
    // 0.33 and 0.44 differ from the 100 and 80 percent in the settings, so applying either volume
    // again would show as 1.0 or 0.8.
    SoundManager::SetVolume(0.44f);
    GameState::ApplySettings(first);
    EXPECT_FLOAT_EQ(SoundManager::GetEffectsVolume(), 0.33f);
    EXPECT_FLOAT_EQ(SoundManager::GetVolume(), 0.44f);
    EXPECT_EQ(GameState::Statics().settings.Get(), first.Get());
    // The elements are joined by commas in index order, and the 2 at index 3 is the one change
    // from the starting settings.
    EXPECT_EQ(SaveStore::GetString("settings"_s)->ToUtf8(), "0,50,100,2,1,80,50,1");
    EXPECT_TRUE(std::filesystem::exists(SaveFile()));
    // The state now holds this very array, so the write shows at once without another
    // ApplySettings.
    first[3] = 0;
    EXPECT_EQ(GameState::GetQualityLevel(), 0);

    // Music 80 -> 0 with the effects already 0: the pause follows.
    Ref<Ints> silent = GameState::GetSettingsCopy();
    silent[2] = 0;
    GameState::ApplySettings(silent);
    // Only index 2 changed, so the effects went to 0 while the manager's music stayed at 0.44. One
    // silent volume is not enough to pause.
    EXPECT_FALSE(AudioListener::get_pause());
    // Copied after the last apply, so it already has effects 0 and differs from the state in the
    // music alone.
    Ref<Ints> mute = GameState::GetSettingsCopy();
    mute[5] = 0;
    GameState::ApplySettings(mute);
    EXPECT_FLOAT_EQ(SoundManager::GetVolume(), 0.0f);
    EXPECT_TRUE(AudioListener::get_pause());
}

TEST_F(StateVolumeTest, ATooShortSettingsArrayFailsBeforeItIsKeptOrSaved)
{
    struct Case
    {
        const char* what;
        Ref<Ints> given;
        const char* raised;
        float effects; // the manager's effects volume afterwards
    };
    // Index 2 is applied before the missing index 5 is reached, so three and five elements still
    // set the effects to 0.4 and 0.3. Two elements fail at index 2 itself, and a null array before
    // any read, so both leave 0.77.
    const Case cases[] = {
        {"three elements", IntsOf({0, 50, 40}), "System.IndexOutOfRangeException", 0.4f},
        {"five elements", IntsOf({0, 50, 30, 1, 1}), "System.IndexOutOfRangeException", 0.3f},
        {"two elements", IntsOf({0, 50}), "System.IndexOutOfRangeException", 0.77f},
        {"none", nullptr, "System.NullReferenceException", 0.77f},
    };
    Ref<Ints> kept = GameState::Statics().settings;
    for (const Case& c : cases)
    {
        // Set again for each case to a value no array holds, so an untouched volume can be told
        // from an applied one.
        SoundManager::SetEffectsVolume(0.77f);
        EXPECT_EQ(RaisedName([&] { GameState::ApplySettings(c.given); }), c.raised) << c.what;
        EXPECT_FLOAT_EQ(SoundManager::GetEffectsVolume(), c.effects) << c.what;
        EXPECT_EQ(GameState::Statics().settings.Get(), kept.Get()) << c.what;
        EXPECT_FALSE(SaveStore::HasKey("settings"_s)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(SaveFile())) << c.what;
    }
}
} // namespace
} // namespace GameAudioTest
