#include "Game/Battle/Tests/BattleRunTestFixture.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Handle.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Convert.h"

#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace BattleRun
{
using Game::GameData;
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

namespace
{
constexpr int32_t kPlayerTag = 20, kEnemyTag = 22, kStageScreenTag = 23;
constexpr int32_t kPanelCount = 5;
std::vector<std::string> s_Calls;
std::string s_Folder;
// Holds the save path that was set before the test, until TearDown puts it back.
Handle<System::String> s_SavePath;

// Two fixed decimals give call entries a text that can be compared exactly: 0.5 becomes "0.50".
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

// This is the live list, so calls made later show up in it too. TakeCalls hands over a separate
// one.
std::vector<std::string>& Calls() { return s_Calls; }

// The swap leaves the shared list empty, so the next take holds only the calls made after this
// one.
std::vector<std::string> TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(s_Calls);
    return calls;
}

void TestSpawner::PulseIndicator(float seconds) { s_Calls.push_back("pulse " + Number(seconds)); }

// The argument comes boxed and is converted to a bool. The entry and the result both show the new
// state.
bool TestPlayer::SetPaused(Ref<System::Object> value)
{
    paused = System::Convert::ToBoolean(value.Get());
    s_Calls.push_back(std::string("player paused ") + (paused ? "1" : "0"));
    return paused;
}
void TestPlayer::HideWeaponView() { s_Calls.push_back("player controls off"); }
void TestPlayer::ShowWeaponView() { s_Calls.push_back("player controls on"); }
// The debris list and the sound manager must both have their instance set before this is called.
void TestPlayer::ApplyQuality()
{
    // What the caps are when the player is told: its refresh comes last.
    s_Calls.push_back("player quality, debris " + std::to_string(Game::DebrisCapList::Statics().instance->capacity) +
                      " sounds " + std::to_string(Game::SoundManager::Statics().instance->maxSources));
}
void TestPlayer::RefillSlot(int32_t slot) { s_Calls.push_back("refill " + std::to_string(slot)); }
void TestPlayer::AddWeaponSound(int32_t index) { s_Calls.push_back("sound " + std::to_string(index)); }

// Sets the end fields directly and finishes without a yield. The result is 1 for a cleared battle
// and 0 for a lost one.
Enumerator TestBattle::FinishBattle(bool failed)
{
    s_Calls.push_back(std::string("finish battle ") + (failed ? "lost" : "cleared"));
    battleOver = true;
    battleEndTime = KeltoEngine::Time::get_realtimeSinceStartup();
    battleResult = failed ? 0 : 1;
    co_return;
}

void TestBattle::Defeat()
{
    // Logged before MarkDefeated, so any calls that it causes come after "defeat" in the list.
    s_Calls.push_back("defeat");
    MarkDefeated();
    state = 3;
}

// The entry tells whether there was a target, not which one: kind 2 with value 15 gives "floating
// 2 on target 15" or, without a target, "floating 2 15".
void TestBattle::ShowFloatingText(int32_t kind, Ref<GameObject> target, int32_t value)
{
    s_Calls.push_back("floating " + std::to_string(kind) + (target ? " on target " : " ") + std::to_string(value));
}

void TestBattle::ShowPausePanel(bool show) { s_Calls.push_back(std::string("pause panel ") + (show ? "1" : "0")); }

// The arguments are dropped, so a test can count the rewards but not tell them apart.
void TestBattle::AwardEnemyKill(Ref<GameObject>, bool, bool, bool, bool, bool) { s_Calls.push_back("reward"); }

void TestScreen::Show(bool visible) { s_Calls.push_back(std::string("screen shown ") + (visible ? "1" : "0")); }
void TestScreen::ShowNextUnlockNotice() { s_Calls.push_back("unlock notice"); }
void TestScreen::RequestPromptPanel() { s_Calls.push_back("prompt requested"); }

void TestOffer::Show(bool visible, float seconds)
{
    // Showing the offer for five seconds gives "offer shown 1 5.00".
    s_Calls.push_back(std::string("offer shown ") + (visible ? "1 " : "0 ") + Number(seconds));
}

void TestGuide::ToggleHint() { s_Calls.push_back("next message"); }
void TestGuide::SetMarker1Visible(bool visible) { s_Calls.push_back(std::string("hint 1 ") + (visible ? "on" : "off")); }
void TestGuide::SetMarker2Visible(bool visible) { s_Calls.push_back(std::string("hint 2 ") + (visible ? "on" : "off")); }
void TestGuide::SetMarker3Visible(bool visible) { s_Calls.push_back(std::string("hint 3 ") + (visible ? "on" : "off")); }
void TestGuide::SetMarker4Visible(bool visible) { s_Calls.push_back(std::string("hint 4 ") + (visible ? "on" : "off")); }
void TestGuide::SetMarker5Visible(bool visible) { s_Calls.push_back(std::string("hint 5 ") + (visible ? "on" : "off")); }
void TestGuide::ShowTargetMarker(bool visible, Vector3 position)
{
    s_Calls.push_back(std::string("pointer ") + (visible ? "shown " : "hidden ") + SceneBehavioursTest::Show(position));
}

// A record has nine values. The three that tests vary come first and the other six stay zero.
std::vector<int32_t> Record(int32_t size, int32_t enemyClass, int32_t spawnKind)
{
    return {size, enemyClass, spawnKind, 0, 0, 0, 0, 0, 0};
}

// Builds a flat list: five header values, the last of them the entry count, then seven values for
// each entry. Two entries therefore give 5 + 2 * 7 = 19 values.
std::vector<int32_t> Stage(int32_t waves, int32_t kindLimit, int32_t capacity, int32_t window,
                           const std::vector<std::vector<int32_t>>& entries)
{
    std::vector<int32_t> list = {waves, kindLimit, capacity, window, static_cast<int32_t>(entries.size())};
    // Each entry needs at least three values. The fourth one written is derived from the first, so
    // {3, 1, 2} becomes 3, 1, 2, 53, 5, 100, 30.
    for (const std::vector<int32_t>& entry : entries)
        list.insert(list.end(), {entry[0], entry[1], entry[2], 50 + entry[0], 5, 100, 30});
    return list;
}

// The base set-up comes first. After that, each global is saved before it is replaced, since
// TearDown can only restore what was kept here.
void BattleRunTest::SetUp()
{
    EnemiesTest::SetUp();
    RegisterTag(kEnemyTag, "Enemy");
    RegisterTag(kStageScreenTag, "StageScreen");
    s_Calls.clear();
    // A fixed seed makes the random choices repeat from run to run.
    SeedScriptingRandom(1234);

    GameData::StaticFields& data = GameData::Statics();
    m_KindNames = Handle<System::Object>(data.enemyKindComponentNames);
    // A new array takes the place of the old one instead of being written over it, so the saved
    // array keeps its names for TearDown.
    Ref<Array<System::String>> kinds = Array<System::String>::New(data.enemyKindComponentNames->Length());
    for (int32_t i = 0; i < kinds->Length(); ++i)
        kinds[i] = "TestKind"_s;
    data.enemyKindComponentNames = kinds;

    GameState::StaticFields& game = GameState::Statics();
    // Place writes into this array, so its values are copied one by one. The settings and the
    // profile are replaced as whole objects, and keeping the old reference is enough for them.
    m_Chapters.clear();
    for (int32_t i = 0; i < game.chapterByMode->Length(); ++i)
        m_Chapters.push_back(game.chapterByMode[i]);
    m_Settings = Handle<System::Object>(game.settings);
    m_Profile = Handle<System::Object>(game.profile);
    m_StagesPerChapter = game.stagesPerChapter;
    m_Analytics = game.analyticsEnabled;
    game.analyticsEnabled = false;
    game.settings = Array<int32_t>::New({0, 50, 100, 1, 0, 100, 50, 0});
    // Nothing equipped: the battle's loadout steps leave the item stocks.
    Ref<Game::PlayerProfile> profile = New<Game::PlayerProfile>();
    for (int32_t slot = 0; slot < 4; ++slot)
        profile->equippedItems[slot] = -1;
    profile->firstStageRunsLeft = 0;
    game.profile = profile;
    // Comes after the chapters were saved, because it overwrites one of them.
    Place(0, 0, 1);

    // The process id keeps test processes that run side by side out of each other's folder.
    // Anything left under the same name is removed first.
    s_Folder = ::testing::TempDir() + "kelto-battle-run-" + std::to_string(getpid());
    std::filesystem::remove_all(s_Folder);
    std::filesystem::create_directories(s_Folder);
    s_SavePath = Handle<System::String>(Game::SaveStore::Statics().filePath.Get());
    Game::SaveStore::Statics().filePath = System::String::New(s_Folder + "/gamesave.sav");

    // Classes a scene adds by name, known once added by type.
    Ref<GameObject> known = NewObject("known classes", Vector3(0, -50, 0), {});
    // Switched off before the components are added, so that their Awake does not run.
    known->SetActive(false);
    known->AddComponent<TestKind>();
    known->AddComponent<Game::SoundManager>();

    // The spawn kinds' prefabs: hidden objects with the companions.
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        Ref<GameObject> model = HiddenObject(("model " + std::to_string(kind)).c_str());
        model->AddComponent<TestHealth>();
        model->AddComponent<TestSpawner>();
        SetResource(std::string(GameData::kEnemyPrefabFolder) + data.enemyPrefabNames[kind]->ToUtf8(), model);
    }
}

// Undoes SetUp. The handles hold plain objects, so each is cast back to its own type on the way.
void BattleRunTest::TearDown()
{
    GameData::Statics().enemyKindComponentNames = Cast<Array<System::String>>(m_KindNames.Get());
    GameState::StaticFields& game = GameState::Statics();
    for (size_t i = 0; i < m_Chapters.size(); ++i)
        game.chapterByMode[static_cast<int32_t>(i)] = m_Chapters[i];
    game.settings = Cast<Array<int32_t>>(m_Settings.Get());
    game.profile = Cast<Game::PlayerProfile>(m_Profile.Get());
    game.stagesPerChapter = m_StagesPerChapter;
    game.analyticsEnabled = m_Analytics;
    Game::SaveStore::Statics().filePath = s_SavePath.Get();
    std::filesystem::remove_all(s_Folder);
    // After a failure, prints the calls that no TakeCalls has collected yet.
    if (HasFailure())
        for (const std::string& call : s_Calls)
            std::printf("call: %s\n", call.c_str());
    // The fixture lets go of its scene objects before the base tears down.
    m_Battle = nullptr;
    m_Player = nullptr;
    m_Screen = nullptr;
    m_Offer = nullptr;
    EnemiesTest::TearDown();
    // These statics would outlast the test. Cleared last, they leave the next test no instance
    // from this one.
    Game::DebrisCapList::Statics().instance = nullptr;
    Game::RespawnQueue::Statics().instance = nullptr;
    Game::ImpactCapList::Statics().instance = nullptr;
    Game::EffectCapList::Statics().instance = nullptr;
    Game::SoundManager::Statics().instance = nullptr;
}

// Fills the tables for the current chapter: lists maps a stage to its list, and records maps a
// code to its record.
void BattleRunTest::UseStages(const std::map<int32_t, std::vector<int32_t>>& lists,
                              const std::map<int32_t, std::vector<int32_t>>& records)
{
    UseTables({0, 0, 0, 0, 0}, records, GameState::Statics().currentStage);
    GameState::StaticFields& game = GameState::Statics();
    const int32_t chapter = game.chapterByMode[game.currentMode];
    Ref<Array<Array<Array<System::Object>>>> chapters = GameData::Statics().stageLists;
    // Stages index the row directly, so it needs one column more than there are stages: with 10
    // stages, columns 0 to 10. Stages that are not in lists stay null, and a key past the last
    // column does not fit.
    Ref<Array<Array<System::Object>>> row = Array<Array<System::Object>>::New(game.stagesPerChapter + 1);
    for (const auto& [column, values] : lists)
    {
        Ref<Array<System::Object>> list = Array<System::Object>::New(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            list[static_cast<int32_t>(i)] = BoxValue(values[i]);
        row[column] = list;
    }
    chapters[chapter] = row;
    Ref<System::Collections::Hashtable> groups = Game::SpawnPoint::Statics().groupsByCode;
    for (const auto& [code, record] : records)
    {
        Ref<KeltoScript::Lang::KeltoScriptArray> keys = New<KeltoScript::Lang::KeltoScriptArray>();
        // Each code gets its own array with the spawn groups 1, 2 and 3.
        for (int32_t group : {1, 2, 3})
            keys->Push(BoxValue(group).Get());
        groups->set_Item(BoxValue(code).Get(), keys.Get());
    }
}

// Only sets the position. The stage tables stay as they are until UseStages is called.
void BattleRunTest::Place(int32_t mode, int32_t chapter, int32_t stage)
{
    GameState::StaticFields& game = GameState::Statics();
    game.currentMode = mode;
    game.chapterByMode[mode] = chapter;
    game.currentStage = stage;
}

// A battle without screen, offer, banners or texts. The player is active here, so the battle's
// Awake runs as soon as it is added, before a test can set any field.
Ref<TestBattle> BattleRunTest::BareBattle()
{
    m_Player = NewObject("Player", Vector3(0, 0, 0), {});
    SetTag(m_Player, kPlayerTag);
    m_Player->AddComponent<TestPlayer>();
    m_Battle = m_Player->AddComponent<TestBattle>();
    return m_Battle;
}

// Builds the full scene. The screen and the offer are made first, so they are there when the
// battle wakes.
Ref<TestBattle> BattleRunTest::NewBattle()
{
    Ref<GameObject> screen = NewObject("Stage Screen", Vector3(0, 0, 0), {});
    SetTag(screen, kStageScreenTag);
    m_Screen = screen->AddComponent<TestScreen>();
    m_Offer = NewObject("Continue Offer", Vector3(0, 0, 0), {})->AddComponent<TestOffer>();
    m_Offer->price = 40;

    m_Player = NewObject("Player", Vector3(0, 0, 0), {});
    SetTag(m_Player, kPlayerTag);
    // Added while the player is still active, so this component wakes before the battle does.
    m_Player->AddComponent<TestPlayer>();
    // Inactive while the scene references are set: Awake comes with them.
    m_Player->SetActive(false);
    m_Battle = m_Player->AddComponent<TestBattle>();
    m_Battle->continuePanel = m_Offer;
    m_Battle->bannerAnchor = NewObject("Banner Anchor", Vector3(0, 2, 0), {})->get_transform();
    m_Battle->bannerPrefabs = Array<GameObject>::New(kPanelCount);
    // The panels are inactive originals for the battle's banners and take no part in the scene
    // themselves.
    for (int32_t i = 0; i < kPanelCount; ++i)
        m_Battle->bannerPrefabs[i] = HiddenObject(("panel " + std::to_string(i)).c_str());
    m_Battle->waveText = MakeText("wave");
    m_Battle->waveEnemiesText = MakeText("wave enemies");
    m_Battle->stageEnemiesText = MakeText("stage enemies");
    m_Battle->runWavesText = MakeText("run waves");
    m_Battle->lifeText = MakeText("life");
    m_Battle->lifeText2 = MakeText("life 2");
    m_Player->SetActive(true);
    return m_Battle;
}

// Steps the scene by a number of equal frames: 10 frames with a dt of 0.1 make up one second.
void BattleRunTest::Run(int32_t frames, float dt)
{
    for (int32_t i = 0; i < frames; ++i)
        Frame(dt, {m_Player});
}

// Needs a banner to be up. The frame after the destroy gives the battle an update in which it can
// find the banner gone.
void BattleRunTest::CloseBanner()
{
    KeltoEngine::Object::Destroy(m_Battle->banner);
    Frame(kFrame, {m_Player});
}

// Components added to the object afterwards do not wake while it is inactive, which is what the
// models and panels need.
Ref<GameObject> BattleRunTest::HiddenObject(const char* name)
{
    Ref<GameObject> object = NewObject(name, Vector3(0, 0, 0), {});
    object->SetActive(false);
    return object;
}

// Looks only at the first spawnedCount entries and skips those that are gone or inactive. With
// three spawned, one of them removed and one inactive, the result is 1.
int32_t BattleRunTest::ActiveEnemies() const
{
    int32_t active = 0;
    for (int32_t i = 0; i < m_Battle->spawnedCount; ++i)
        if (m_Battle->waveEnemies[i] && m_Battle->waveEnemies[i]->get_activeSelf())
            ++active;
    return active;
}
} // namespace BattleRun

// SetUp writes this class name into every enemy kind, so the two strings must stay the same.
KELTO_REGISTER_CLASS(BattleRun::TestKind, "Assembly-CSharp", "Game.Tests", "TestKind") {}
KELTO_REGISTER_CLASS(BattleRun::TestHealth, "Assembly-CSharp", "Game.Tests", "TestHealth") {}
KELTO_REGISTER_CLASS(BattleRun::TestSpawner, "Assembly-CSharp", "Game.Tests", "TestSpawner") {}
KELTO_REGISTER_CLASS(BattleRun::TestPlayer, "Assembly-CSharp", "Game.Tests", "TestPlayer") {}
KELTO_REGISTER_CLASS(BattleRun::TestBattle, "Assembly-CSharp", "Game.Tests", "TestBattle") {}
KELTO_REGISTER_CLASS(BattleRun::TestScreen, "Assembly-CSharp", "Game.Tests", "TestScreen") {}
KELTO_REGISTER_CLASS(BattleRun::TestOffer, "Assembly-CSharp", "Game.Tests", "TestOffer") {}
KELTO_REGISTER_CLASS(BattleRun::TestGuide, "Assembly-CSharp", "Game.Tests", "TestGuide") {}
