/*
 * Builds the small scene the reward and pickup tests run in and records what its controller,
 * player and panels are asked to do. SetUp swaps in fresh profiles, wires the controller to
 * recording panels, popup templates and HUD texts, and serves named textures as resources. The
 * overrides append lines to the shared list behind Calls(), which tests filter with CallsOf.
 * NewEnemy plans a kill's score and money and hands the enemy to Release, which gives it the next
 * wave slot. The reading helpers turn labels, colours and textures into strings, and TearDown puts
 * the saved game state back.
 */
#include "Game/Battle/Tests/BattleRewardsFixture.h"

#include "Game/Battle/BattleHudTexts.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/FloatingPopup.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextMesh.h"

#include <cstdio>

namespace BattleRewards
{
using namespace KeltoEngine;

namespace
{
namespace Texts = Game::BattleHudTexts;

// Two decimals keep recorded lines comparable as exact strings: 0.315 and 10 become fixed-width
// text with no float noise.
std::string Fixed(float value)
{
    // Adding 0.0 turns a negative zero into a positive one, so it prints "0.00" and not "-0.00".
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", double(value) + 0.0);
    return text;
}

// The engine's own object behind the scripting wrapper; MakePrefab needs it to reach the
// persistence flag.
Kelto::GameObject* NativeObject(const Ref<GameObject>& object)
{
    return static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()));
}
} // namespace

// The list is one static for the whole process, so lines outlive a test unless SetUp, or the test
// itself, clears them.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Keeps the order of the calls. An empty prefix matches every line, and a line shorter than the
// prefix never matches.
std::vector<std::string> CallsOf(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : Calls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

// The base version is not run here, so a test learns of the countdown only from the recorded line.
void RewardsBattle::CountDownEnemies() { Calls().push_back("count down"); }
void RewardsBattle::UpdateProgressText() { Calls().push_back("progress text"); }
// Records first, then sets or clears the flag through the base's MarkPaused and MarkResumed, so
// code that reads the paused state still sees the change.
void RewardsBattle::SetPaused(bool pause)
{
    Calls().push_back(pause ? "paused true" : "paused false");
    if (pause)
        MarkPaused();
    else
        MarkResumed();
}
void RewardsBattle::SetupCaps() { Calls().push_back("caps"); }
void RewardsBattle::ShowPanel(int32_t index) { Calls().push_back("panel " + std::to_string(index)); }
void RewardsBattle::FinishTutorial() { Calls().push_back("finish tutorial"); }
// With recordDrops unset the real drop is made and nothing is recorded; with it set only the line
// is written and no object appears.
void RewardsBattle::SpawnDrop(Ref<GameObject> enemy)
{
    if (!recordDrops)
        return BattleController::SpawnDrop(enemy);
    Calls().push_back("drop of " + enemy->get_name()->ToUtf8());
}
void RewardsBattle::SpawnDropKind(Ref<GameObject> enemy, int32_t amount)
{
    if (!recordDrops)
        return BattleController::SpawnDropKind(enemy, amount);
    Calls().push_back("money drop of " + enemy->get_name()->ToUtf8() + " " + std::to_string(amount));
}

void BarePlayer::UpdateAmmoLabel(int32_t slot) { Calls().push_back("ammo label " + std::to_string(slot)); }
// The base decides first and its answer is what gets recorded, not the boxed value passed in.
bool BarePlayer::SetBattleEnded(Ref<System::Object> value)
{
    const bool ended = PlayerController::SetBattleEnded(value);
    Calls().push_back(ended ? "battle ended true" : "battle ended false");
    return ended;
}

// Joins the results with commas: {0, 1, 2} with failed set gives "build list 0,1,2 failed", and an
// empty array leaves the list part blank.
void RecordingResultScreen::BuildList(Ref<Array<int32_t>> results, bool failed)
{
    std::string line = "build list ";
    for (int32_t i = 0; i < results->Length(); ++i)
        line += (i ? "," : "") + std::to_string(results[i]);
    Calls().push_back(line + (failed ? " failed" : " cleared"));
}

void RecordingTimerPanel::Show(bool visible, float seconds)
{
    Calls().push_back(std::string("continue panel ") + (visible ? "shown " : "hidden ") + Fixed(seconds));
}

void RecordingPausePanel::Show(bool visible) { Calls().push_back(visible ? "pause menu shown" : "pause menu hidden"); }

void RecordingSpawner::PulseIndicator(float seconds)
{
    Calls().push_back("pulse " + get_gameObject()->get_name()->ToUtf8() + " " + Fixed(seconds));
}

// The object's name is part of the line, so several gauges can be told apart. This form adds " of
// <max>"; SetValue's line ends after the level.
void RecordingGauge::SetLevel(float level, float max)
{
    Calls().push_back("gauge " + get_gameObject()->get_name()->ToUtf8() + " " + Fixed(level) + " of " + Fixed(max));
}
void RecordingGauge::SetValue(float level)
{
    Calls().push_back("gauge " + get_gameObject()->get_name()->ToUtf8() + " " + Fixed(level));
}

// The base scene comes first, then tags, game state, controller and templates; later steps use the
// objects made by earlier ones.
void BattleRewardsTest::SetUp()
{
    BattleTest::SetUp();
    // Another owner may have set up the tag registries already. A lookup of -1 means there are
    // none, and the flag remembers that TearDown has to destroy the ones made here.
    m_OwnRegistries = StringToTag("Untagged") == -1;
    if (m_OwnRegistries)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
    }
    RegisterTag(kFirstProjectTag, "Enemy");
    RegisterTag(kFirstProjectTag + 1, "Player");
    // Drops the lines left by an earlier test in the same process.
    Calls().clear();

    Game::GameState::StaticFields& game = Game::GameState::Statics();
    // The old profile is held through a Handle while the static field points at the test's own
    // one.
    m_SavedProfile = Handle<Game::PlayerProfile>(game.profile);
    m_SavedMode = game.currentMode;
    m_SavedLanguage = game.languageIndex;
    m_SavedTally = game.recordIntF;
    game.profile = New<Game::PlayerProfile>();
    game.currentMode = 0;
    game.languageIndex = 0;
    game.debugToggleE = false;

    m_Player = NewObject("Player", Vector3(0, 0, 0), {});
    m_PlayerController = m_Player->AddComponent<BarePlayer>();
    m_Battle = m_Player->AddComponent<RewardsBattle>();
    // A second profile, separate from the one in GameState: the controller writes the battle's
    // statistics here, while battleCounterD is read from the global profile.
    m_Stats = New<Game::PlayerProfile>();
    m_Stats->health = Game::PlayerProfile::Statics().maxHealth;
    m_Battle->stats = m_Stats;
    m_Battle->player = m_PlayerController;
    // RewardsBattle has empty Awake and Start methods, so the effect durations are copied from the
    // game data by hand.
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    m_Battle->enemyEffectDuration = data.waveEffectDuration;
    m_Battle->slowMotionDuration = data.slowMotionDuration;
    m_Battle->invulnerableDuration = data.invincibilityDuration;

    Ref<GameObject> panels = NewObject("Panels", Vector3(0, 0, 0), {});
    m_ContinuePanel = panels->AddComponent<RecordingTimerPanel>();
    m_PauseMenu = panels->AddComponent<RecordingPausePanel>();
    m_ResultScreen = panels->AddComponent<RecordingResultScreen>();
    m_Battle->continuePanel = m_ContinuePanel;
    m_Battle->pauseMenu = m_PauseMenu;
    m_Battle->stageScreen = m_ResultScreen;

    m_Battle->popupTemplateA = NewTextTemplate("Money Label");
    m_Battle->popupTemplateB = NewTextTemplate("Text Label");
    m_Battle->popupTemplateC = NewImageTemplate("Image Label");
    m_Battle->popupTemplateD = NewImageTemplate("Coin Effect");
    m_Battle->lifeText = NewHudText("Life");
    m_Battle->lifeText2 = NewHudText("Armour");

    // Each pair is a resource path and the name given to the texture served there, which is the
    // text TextureOf later returns.
    const char* const kPictures[][2] = {{Texts::kSpecialKillTexture, "special kill picture"},
                                        {Texts::kEnemyEffectTexture, "enemy effect picture"},
                                        {Texts::kSlowMotionTexture, "slow motion picture"}};
    for (const auto& picture : kPictures)
    {
        Ref<KeltoEngine::Texture2D> texture = New<KeltoEngine::Texture2D>(2, 2);
        texture->set_name(System::String::New(picture[1]));
        SetResource(picture[0], texture);
    }
}

// Undoes SetUp in reverse: game state first, then the base scene, and the tag registries last,
// only when this fixture created them.
void BattleRewardsTest::TearDown()
{
    Game::GameState::StaticFields& game = Game::GameState::Statics();
    game.profile = m_SavedProfile.Get();
    game.currentMode = m_SavedMode;
    game.languageIndex = m_SavedLanguage;
    game.recordIntF = m_SavedTally;
    game.debugToggleE = false;
    BattleTest::TearDown();
    if (m_OwnRegistries)
        DestroyTagAndLayerRegistries();
}

// A code is the group times 100 plus the row, so row 5 of group 2 is 205. The first match in group
// order wins. When nothing matches, the test is marked failed but runs on with code 0.
int32_t BattleRewardsTest::CodeOfClass(int32_t enemyClass)
{
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    for (int32_t group = 0; group < data.enemyRecords->Length(); ++group)
        for (int32_t index = 0; index < data.enemyRecords[group]->Length(); ++index)
            if (data.enemyRecords[group][index][data.colClass] == enemyClass)
                return group * 100 + index;
    ADD_FAILURE() << "no enemy of class " << enemyClass;
    return 0;
}

// Score and money sit at indices 4 and 5 of the limits stored under the code. Limits belong to the
// code, not the enemy, so a second call with the same code changes what the first enemy is worth
// too.
Ref<GameObject> BattleRewardsTest::NewEnemy(const char* name, Vector3 position, int32_t code, int32_t score,
                                            int32_t money)
{
    Ref<GameObject> enemy = NewObject(name, position, {});
    enemy->AddComponent<QuietEnemy>()->enemyCode = code;
    // Health, attack and the other planning columns do not matter here.
    m_Battle->codeLimits->set_Item(BoxValue(code).Get(), Array<int32_t>::New({0, 1, 100, 10, score, money}).Get());
    Release(enemy);
    return enemy;
}

// The first release creates the wave with sixteen slots and the matching counted flags; a test
// that releases more runs past the arrays. A test that assigns waveEnemies beforehand must also
// supply enemyCounted if it needs it.
void BattleRewardsTest::Release(const Ref<GameObject>& object)
{
    if (!m_Battle->waveEnemies)
    {
        m_Battle->waveEnemies = Array<GameObject>::New(16);
        m_Battle->enemyCounted = Array<bool>::New(16);
        m_Battle->spawnCursor = 0;
    }
    // spawnCursor is the next free slot, so everything below it counts as released.
    m_Battle->waveEnemies[m_Battle->spawnCursor] = object;
    m_Battle->spawnCursor = m_Battle->spawnCursor + 1;
}

// The object is switched off before the popup is added, so the popup does not wake on the template
// itself, only on an active clone.
Ref<KeltoEngine::TextMesh> BattleRewardsTest::NewTextTemplate(const char* name)
{
    Ref<GameObject> object = NewObject(name, Vector3(0, -100, 0), {"MeshRenderer", "TextMesh"});
    object->GetComponent<Renderer>()->set_material(Wrap<Material>(NewTextMaterial(name)));
    object->SetActive(false);
    object->AddComponent<Game::FloatingPopup>();
    return object->GetComponent<KeltoEngine::TextMesh>();
}

// The same order as the text template, with a MeshFilter in place of the TextMesh; the picture
// arrives as the material's main texture.
Ref<KeltoEngine::MeshFilter> BattleRewardsTest::NewImageTemplate(const char* name)
{
    Ref<GameObject> object = NewObject(name, Vector3(0, -100, 0), {"MeshFilter", "MeshRenderer"});
    object->GetComponent<Renderer>()->set_material(Wrap<Material>(NewTextMaterial(name)));
    object->SetActive(false);
    object->AddComponent<Game::FloatingPopup>();
    return object->GetComponent<KeltoEngine::MeshFilter>();
}

Ref<KeltoEngine::GUIText> BattleRewardsTest::NewHudText(const char* name) { return MakeText(name); }

// The search covers active objects and compares the full name, so the inactive templates
// themselves are not returned. Clones from an earlier case still count until they are destroyed.
GcVector<Ref<GameObject>> BattleRewardsTest::ClonesOf(const char* name)
{
    const std::string cloneName = std::string(name) + "(Clone)";
    GcVector<Ref<GameObject>> found;
    for (Ref<KeltoEngine::Object> object : *KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>()))
    {
        Ref<GameObject> candidate = Cast<GameObject>(object);
        if (candidate->get_name()->ToUtf8() == cloneName)
            found.push_back(candidate);
    }
    return found;
}

std::string BattleRewardsTest::TextOf(const Ref<KeltoEngine::GUIText>& text) { return text->get_text()->ToUtf8(); }

// Alpha is left out, so a fading label still compares equal.
std::string BattleRewardsTest::ColorOf(const Ref<GameObject>& object)
{
    const Color c = object->GetComponent<Renderer>()->get_material()->get_color();
    return Fixed(c.r) + " " + Fixed(c.g) + " " + Fixed(c.b);
}

std::string BattleRewardsTest::TextureOf(const Ref<GameObject>& object)
{
    Ref<KeltoEngine::Texture> texture = object->GetComponent<Renderer>()->get_material()->get_mainTexture();
    return texture ? texture->get_name()->ToUtf8() : "none";
}

// Reads the text from the engine's mesh and not from the scripting property, which shows that the
// text really got through to the engine.
std::string BattleRewardsTest::MeshTextOf(const Ref<GameObject>& label)
{
    Ref<KeltoEngine::TextMesh> mesh = label->GetComponent<KeltoEngine::TextMesh>();
    return static_cast<::TextMesh*>(GetCachedPtrFromScriptingObject(mesh.Get()))->GetText();
}

// Marks the object and the components it has at this moment. Components added later, and child
// objects, stay unmarked, so call it last.
void BattleRewardsTest::MakePrefab(const Ref<GameObject>& object)
{
    Kelto::GameObject* native = NativeObject(object);
    native->SetIsPersistent(true);
    for (int32_t i = 0; i < native->GetComponentCount(); ++i)
        native->GetComponentPtrAtIndex(i)->SetIsPersistent(true);
}
} // namespace BattleRewards

// The classes are registered under the managed namespace Game.Tests, although their C++ namespace
// is BattleRewards.
KELTO_REGISTER_CLASS(BattleRewards::RewardsBattle, "Assembly-CSharp", "Game.Tests", "RewardsBattle") {}
KELTO_REGISTER_CLASS(BattleRewards::BarePlayer, "Assembly-CSharp", "Game.Tests", "BarePlayer") {}
KELTO_REGISTER_CLASS(BattleRewards::RecordingResultScreen, "Assembly-CSharp", "Game.Tests", "RecordingResultScreen") {}
KELTO_REGISTER_CLASS(BattleRewards::RecordingTimerPanel, "Assembly-CSharp", "Game.Tests", "RecordingTimerPanel") {}
KELTO_REGISTER_CLASS(BattleRewards::RecordingPausePanel, "Assembly-CSharp", "Game.Tests", "RecordingPausePanel") {}
KELTO_REGISTER_CLASS(BattleRewards::RecordingSpawner, "Assembly-CSharp", "Game.Tests", "RecordingSpawner") {}
KELTO_REGISTER_CLASS(BattleRewards::QuietEnemy, "Assembly-CSharp", "Game.Tests", "QuietEnemy") {}
KELTO_REGISTER_CLASS(BattleRewards::RecordingGauge, "Assembly-CSharp", "Game.Tests", "RecordingGauge") {}
