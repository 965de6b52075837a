#pragma once
// The main battle controller's rewards, counters and end on the battle
// scripts' engine: a controller whose start-up and frame step stay out of
// the way and whose operations built elsewhere are recorded, beside a bare
// player, panels and a result screen that record what they are asked.
// Every recorded call lands in Calls() as one line ("panel 3",
// "paused true", "count down", "build list 0,1,2,3,4,5,6,7 failed").

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Battle/Tests/BattleTestFixture.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/TextMesh.h"

#include "Platform/Aotrun/GcAllocator.h"

#include <string>
#include <vector>

namespace BattleRewards
{
using namespace Aotrun;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using SceneBehavioursTest::Show;

std::vector<std::string>& Calls();
// The recorded calls starting with prefix.
std::vector<std::string> CallsOf(const std::string& prefix);

class RewardsBattle : public Game::BattleController
{
    KELTO_MANAGED_CLASS(RewardsBattle, Game::BattleController)

public:
    // Record the drop calls ("drop of enemy", "money drop of enemy 15")
    // instead of making the drops.
    KELTO_FIELD(public, bool, recordDrops);

    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void CountDownEnemies() override;
    void UpdateProgressText() override;
    // Records and sets the paused flag as the real one does.
    void SetPaused(bool pause) override;
    void SetupCaps() override;
    void ShowPanel(int32_t index) override;
    void FinishTutorial() override;
    void SpawnDrop(Ref<GameObject> enemy) override;
    void SpawnDropKind(Ref<GameObject> enemy, int32_t amount) override;
};

class BarePlayer : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(BarePlayer, Game::PlayerController)

public:
    KELTO_FIELD(public, int32_t, slotInHand);

    void Awake() override {}
    void Start() override {}
    void Update() override {}
    int32_t GetWeaponSlot() override { return slotInHand; }
    void UpdateAmmoLabel(int32_t slot) override;
    bool SetBattleEnded(Ref<System::Object> value) override;
};

class RecordingResultScreen : public Game::ResultScreen
{
    KELTO_MANAGED_CLASS(RecordingResultScreen, Game::ResultScreen)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void BuildList(Ref<Array<int32_t>> results, bool failed) override;
};

class RecordingTimerPanel : public Game::RealtimeTimerPanel
{
    KELTO_MANAGED_CLASS(RecordingTimerPanel, Game::RealtimeTimerPanel)

public:
    KELTO_FIELD(public, bool, affordable);

    void Awake() override {}
    void Start() override {}
    void Update() override {}
    bool CanAfford() override { return affordable; }
    void Show(bool visible, float seconds) override;
};

class RecordingPausePanel : public Game::PausePanel
{
    KELTO_MANAGED_CLASS(RecordingPausePanel, Game::PausePanel)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void Show(bool visible) override;
};

class RecordingSpawner : public Game::EffectSpawner
{
    KELTO_MANAGED_CLASS(RecordingSpawner, Game::EffectSpawner)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
    void PulseIndicator(float seconds) override;
};

class QuietEnemy : public Game::EnemyBase
{
    KELTO_MANAGED_CLASS(QuietEnemy, Game::EnemyBase)

public:
    void Start() override {}
};

class RecordingGauge : public Game::GaugeBar
{
    KELTO_MANAGED_CLASS(RecordingGauge, Game::GaugeBar)

public:
    void SetLevel(float level, float max) override;
    void SetValue(float level) override;
};

class BattleRewardsTest : public BattleTest::BattleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The first enemy code of that class in the game data.
    static int32_t CodeOfClass(int32_t enemyClass);
    // A live enemy of code at position whose kill is worth score and money,
    // released in the current wave.
    Ref<GameObject> NewEnemy(const char* name, Vector3 position, int32_t code, int32_t score, int32_t money);
    // Object becomes a released enemy of the wave: its reports count down.
    void Release(const Ref<GameObject>& object);
    // An inactive label template with a FloatingPopup and a material.
    Ref<KeltoEngine::TextMesh> NewTextTemplate(const char* name);
    Ref<KeltoEngine::MeshFilter> NewImageTemplate(const char* name);
    // A text for the HUD fields.
    Ref<KeltoEngine::GUIText> NewHudText(const char* name);
    // The active clones of a template (named "<name>(Clone)").
    static GcVector<Ref<GameObject>> ClonesOf(const char* name);
    static std::string TextOf(const Ref<KeltoEngine::GUIText>& text);
    static std::string ColorOf(const Ref<GameObject>& object);
    static std::string TextureOf(const Ref<GameObject>& object);
    // What a text label's text mesh shows.
    static std::string MeshTextOf(const Ref<GameObject>& label);
    // Marks object and its components as an asset's (its clones are scene
    // objects).
    static void MakePrefab(const Ref<GameObject>& object);

    Ref<GameObject> m_Player;
    Ref<RewardsBattle> m_Battle;
    Ref<BarePlayer> m_PlayerController;
    Ref<Game::PlayerProfile> m_Stats;
    Ref<RecordingTimerPanel> m_ContinuePanel;
    Ref<RecordingPausePanel> m_PauseMenu;
    Ref<RecordingResultScreen> m_ResultScreen;

private:
    bool m_OwnRegistries = false;
    Handle<Game::PlayerProfile> m_SavedProfile;
    int32_t m_SavedMode = 0, m_SavedLanguage = 0, m_SavedTally = 0;
};
} // namespace BattleRewards
