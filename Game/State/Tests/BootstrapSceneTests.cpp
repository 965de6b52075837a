// The game-state start-up in-process, on a save store of its own: a second
// state component that wakes destroys its own object and changes nothing;
// the frame pacing; the key input made only when missing and kept when set;
// no navigator and no cursor change while its flag is clear; a loaded
// prompts count other than the default ending the skipped visits; the
// language row the settings name, and a row the tables lack refused.
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "Game/Core/GameSettings.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/Handle.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TagsAndLayers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Aotrun;
using Game::GameState;
using Game::KeyInputController;
using KeltoEngine::GameObject;

namespace
{
std::vector<int32_t> s_FrameRates;
std::vector<bool> s_Background;
std::vector<bool> s_Cursor;

void RecordFrameRate(int32_t rate) { s_FrameRates.push_back(rate); }
void RecordBackground(bool run) { s_Background.push_back(run); }
void RecordCursor(bool shown) { s_Cursor.push_back(shown); }
std::vector<float> s_MasterVolume;
void RecordMasterVolume(float volume) { s_MasterVolume.push_back(volume); }
bool s_Paused = false;
void SetPause(bool paused) { s_Paused = paused; }
bool GetPause() { return s_Paused; }

class BootstrapSceneTest : public StateSceneTest::StateSceneTest
{
protected:
    void SetUp() override
    {
        StateSceneTest::SetUp();
        // The content defines the persistent object's tag; here the test
        // does, on registries of its own (this engine has none).
        CreateTagAndLayerRegistries();
        TagManager::RegisterDefaultTagsAndLayers();
        RegisterTag(kFirstProjectTag, GameState::kPersistentTag);
        static std::atomic<int> s_Count{0};
        m_Home = ::testing::TempDir() + "kelto-bootstrap-" + std::to_string(getpid()) + "-" +
                 std::to_string(s_Count++);
        std::filesystem::remove_all(m_Home);
        std::filesystem::create_directories(m_Home);
        SetPersistentDataPath(m_Home);
        AddInternalCall("KeltoEngine.Application::set_targetFrameRate(System.Int32)", &RecordFrameRate);
        AddInternalCall("KeltoEngine.Application::set_runInBackground(System.Boolean)", &RecordBackground);
        AddInternalCall("KeltoEngine.Screen::set_showCursor(System.Boolean)", &RecordCursor);
        // This engine has no audio: the master volume is recorded, the pause kept.
        AddInternalCall("KeltoEngine.AudioListener::set_volume(System.Single)", &RecordMasterVolume);
        AddInternalCall("KeltoEngine.AudioListener::set_pause(System.Boolean)", &SetPause);
        AddInternalCall("KeltoEngine.AudioListener::get_pause()", &GetPause);
        s_FrameRates.clear();
        s_Background.clear();
        s_Cursor.clear();
        s_MasterVolume.clear();
        // The engine adds the key input and the sound manager by class
        // name, which it knows once one was added by type.
        Ref<GameObject> known = New<GameObject>("Known"_s);
        known->SetActive(false);
        known->AddComponent<KeyInputController>();
        known->AddComponent<Game::SoundManager>();
        KeltoEngine::Object::DestroyImmediate(known);
        NewRun();
    }
    void TearDown() override
    {
        ResetStatics();
        std::error_code ignored;
        std::filesystem::remove_all(m_Home, ignored);
        StateSceneTest::TearDown();
        DestroyTagAndLayerRegistries();
    }

    // A new run of the game: the statics and the store as a start leaves them.
    static void NewRun()
    {
        ResetStatics();
        Game::GameSettings::cctor();
        Game::SaveStore::cctor();
    }
    static void ResetStatics()
    {
        GameState::Statics() = GameState::StaticFields{};
        GameState::cctor();
        KeyInputController::Statics().instance = nullptr;
        Game::SoundManager::Statics().instance = nullptr;
    }

    // A state component waking on an active object of its own.
    static Ref<GameState> Wake(const char* name)
    {
        Ref<GameObject> holder = New<GameObject>(System::String::New(name));
        return holder->AddComponent<GameState>();
    }
    static int32_t Live(const Ref<System::Type>& type)
    {
        return KeltoEngine::Object::FindObjectsOfType(type)->Length();
    }

    // The home's settings file, as a run's tester leaves it.
    void WriteHomeSettings(const std::string& json)
    {
        std::ofstream(std::filesystem::path(m_Home) / "settings.json") << json;
    }

private:
    std::string m_Home;
};

TEST_F(BootstrapSceneTest, TheFirstToWakeBecomesTheInstanceAndALaterOneDestroysItsObject)
{
    GameState::Statics().keyInputEnabled = false;
    Ref<GameState> first = Wake("Game State");
    GameState::StaticFields& s = GameState::Statics();
    ASSERT_TRUE(s.instance == first);
    EXPECT_EQ(s_FrameRates, std::vector<int32_t>{60});
    EXPECT_EQ(s_Background, std::vector<bool>{false});
    EXPECT_EQ(s_MasterVolume, std::vector<float>{1.0f});
    Ref<Game::PlayerProfile> profile = s.profile;
    Ref<System::Object> helper = s.recordHelpers[0];
    ASSERT_TRUE(profile);

    Ref<GameState> second = Wake("Game State Again");
    Ref<GameObject> secondObject = second->get_gameObject();
    Frame(kFrame, {});
    EXPECT_FALSE(secondObject) << "the later component's object is destroyed";
    EXPECT_TRUE(first) << "the instance stays";
    EXPECT_TRUE(s.instance == first);
    EXPECT_TRUE(s.profile == profile);
    EXPECT_TRUE(s.recordHelpers[0] == helper);
    EXPECT_EQ(s_FrameRates.size(), 1u) << "the later one sets no pacing";
}

TEST_F(BootstrapSceneTest, KeyInputIsMadeOnlyWhenMissingAndTheNavigatorOnlyWhenAsked)
{
    const Ref<System::Type> keyType = TypeObjectOf<KeyInputController>();
    struct Case
    {
        const char* what;
        bool keyInput, controllerLive, fieldSet, navigator;
        int32_t controllers;
        bool fieldIsLive; // keyInput is the live controller afterwards
    };
    const Case cases[] = {
        {"key input off", false, false, false, false, 0, false},
        {"no controller yet", true, false, false, false, 1, true},
        {"a controller already live", true, true, false, false, 1, true},
        {"the field already set", true, true, true, true, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewRun();
        s_Cursor.clear();
        GameState::StaticFields& s = GameState::Statics();
        s.keyInputEnabled = c.keyInput;
        s.navigatorEnabled = c.navigator;
        Ref<GameObject> existing;
        if (c.controllerLive)
        {
            existing = KeyInputController::CreateInstance();
            ASSERT_TRUE(KeyInputController::Statics().instance);
        }
        Ref<KeyInputController> preset;
        if (c.fieldSet)
        {
            // A controller of an earlier scene the field still names (not the
            // class's single instance).
            Ref<GameObject> holder = New<GameObject>("Earlier Keys"_s);
            holder->SetActive(false);
            preset = holder->AddComponent<KeyInputController>();
            s.keyInput = preset;
        }
        Wake("Game State");
        EXPECT_EQ(Live(keyType), c.controllers) << "live controllers";
        if (c.controllerLive)
        {
            EXPECT_TRUE(existing) << "the live controller is kept";
        }
        if (c.fieldSet)
            EXPECT_TRUE(s.keyInput == preset) << "a set field is kept";
        else if (c.fieldIsLive)
            EXPECT_TRUE(s.keyInput && s.keyInput == KeyInputController::Statics().instance);
        else
            EXPECT_FALSE(s.keyInput);
        EXPECT_EQ(bool(s.navigator), c.navigator);
        EXPECT_EQ(s_Cursor, c.navigator ? std::vector<bool>{false} : std::vector<bool>{});
        if (KeyInputController::Statics().instance)
            KeltoEngine::Object::DestroyImmediate(KeyInputController::Statics().instance->get_gameObject());
        if (preset)
            KeltoEngine::Object::DestroyImmediate(preset->get_gameObject());
        KeltoEngine::Object::DestroyImmediate(s.instance->get_gameObject());
    }
}

TEST_F(BootstrapSceneTest, ALoadedPromptsCountOtherThanTheDefaultEndsTheSkippedVisits)
{
    GameState::Statics().keyInputEnabled = false;
    Ref<GameState> first = Wake("Game State");
    GameState::StaticFields& s = GameState::Statics();
    ASSERT_EQ(s.promptsLeft, s.promptRepeatsDefault);
    EXPECT_EQ(s.promptSkipVisits, 1) << "a first run keeps the skipped visits";
    s.promptsLeft = 2;
    GameState::SyncSection(14, true);
    GameState::FlushSaveStore();
    KeltoEngine::Object::DestroyImmediate(first->get_gameObject());

    NewRun();
    ASSERT_TRUE(Game::SaveStore::GetLoadFlag());
    GameState::Statics().keyInputEnabled = false;
    Wake("Game State");
    EXPECT_EQ(s.promptsLeft, 2);
    EXPECT_EQ(s.promptSkipVisits, 0) << Log().Text();
}
} // namespace

namespace
{
struct LanguageCase
{
    const char* settings; // the home's settings.json, or null for none
    int32_t language;
    bool refused; // logged as a row the tables lack
};

TEST_F(BootstrapSceneTest, TheLanguageRowComesFromTheSettingsAndARowTheTablesLackIsRefused)
{
    const LanguageCase cases[] = {
        {nullptr, 2, false},
        {R"({"game": {"languageIndex": 4}})", 4, false},
        {R"({"game": {"languageIndex": 0}})", 0, false},
        {R"({"game": {}})", 2, false},
        {R"({"game": {"languageIndex": 5}})", 2, true},
        {R"({"game": {"languageIndex": -1}})", 2, true},
    };
    for (const LanguageCase& c : cases)
    {
        SCOPED_TRACE(c.settings ? c.settings : "no settings file");
        if (c.settings)
            WriteHomeSettings(c.settings);
        NewRun();
        Log().Clear();
        GameState::Statics().keyInputEnabled = false;
        Ref<GameState> state = Wake("Game State");
        EXPECT_EQ(GameState::Statics().languageIndex, c.language);
        EXPECT_EQ(Log().Text().find("names no language") != std::string::npos, c.refused) << Log().Text();
        KeltoEngine::Object::DestroyImmediate(state->get_gameObject());
    }
}
} // namespace
