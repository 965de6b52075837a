#pragma once
// The main battle controller on the enemies' test engine, on the virtual
// clock: a player object with a recording player and the controller, whose
// operations built elsewhere are replaced by recording stand-ins that set
// what those operations set; the result screen, the continue offer, the
// tutorial guide and the panels it drives are recorders too. Enemies are a
// minimal kind on templates with recording companions. The stage lists,
// enemy records, kind names, spawn groups, game mode, chapter, stage,
// quality and save folder are the test's own and put back afterwards; the
// shared random generator is seeded.

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/Player/ScreenMarkers.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Platform/Aotrun/Handle.h"

#include <map>
#include <string>
#include <vector>

namespace BattleRun
{
using namespace Aotrun;

// What the recorders were asked, in order ("player controls off",
// "screen shown 1", "pulse 4.00", ...).
std::vector<std::string>& Calls();
std::vector<std::string> TakeCalls();

// The enemy kind the tests release: the base's start-up only; whether it
// is seen is the test's (the visibility check leaves it).
class TestKind : public Game::EnemyBase
{
    KELTO_MANAGED_CLASS(TestKind, Game::EnemyBase)

public:
    void CheckVisibility() override {}
};

// Health and attack power kept in its fields.
class TestHealth : public Game::EffectAttachment
{
    KELTO_MANAGED_CLASS(TestHealth, Game::EffectAttachment)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    float GetHealth() override { return health; }
    void SetHealth(float value) override { health = value; }
    void SetAttack(float value) override { attack = static_cast<int32_t>(value); }
};

class TestSpawner : public Game::EffectSpawner
{
    KELTO_MANAGED_CLASS(TestSpawner, Game::EffectSpawner)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
    void PulseIndicator(float seconds) override;
};

class TestPlayer : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(TestPlayer, Game::PlayerController)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    bool SetPaused(Ref<System::Object> value) override;
    void HideWeaponView() override;
    void ShowWeaponView() override;
    void ApplyQuality() override;
    void RefillSlot(int32_t slot) override;
    void AddWeaponSound(int32_t index) override;
};

// The controller with the pause, end and reward operations replaced: they
// record and set the fields the real ones set; the kill and exit reports
// are the real ones.
class TestBattle : public Game::BattleController
{
    KELTO_MANAGED_CLASS(TestBattle, Game::BattleController)

public:
    void ReserveHeap() override {}
    void MarkPaused() override { paused = true; }
    void MarkResumed() override { paused = false; }
    void RefreshTexts() override {}
    Enumerator FinishBattle(bool failed) override;
    void Defeat() override;
    void ShowFloatingText(int32_t kind, Ref<KeltoEngine::GameObject> target, int32_t value) override;
    void ShowPausePanel(bool show) override;
    void AwardEnemyKill(Ref<KeltoEngine::GameObject> enemy, bool b1, bool b2, bool b3, bool b4, bool b5) override;
};

class TestScreen : public Game::ResultScreen
{
    KELTO_MANAGED_CLASS(TestScreen, Game::ResultScreen)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void Show(bool visible) override;
    void ShowNextUnlockNotice() override;
    void RequestPromptPanel() override;
};

class TestOffer : public Game::RealtimeTimerPanel
{
    KELTO_MANAGED_CLASS(TestOffer, Game::RealtimeTimerPanel)

public:
    KELTO_FIELD(public, int32_t, price);
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void Show(bool visible, float seconds) override;
    int32_t GetPrice() override { return price; }
};

class TestGuide : public Game::ScreenMarkers
{
    KELTO_MANAGED_CLASS(TestGuide, Game::ScreenMarkers)

public:
    void ToggleHint() override;
    void SetMarker1Visible(bool visible) override;
    void SetMarker2Visible(bool visible) override;
    void SetMarker3Visible(bool visible) override;
    void SetMarker4Visible(bool visible) override;
    void SetMarker5Visible(bool visible) override;
    void ShowTargetMarker(bool visible, KeltoEngine::Vector3 position) override;
};

// An enemy record: size, class, spawn kind (prefab), the rest 0 (kind 0,
// variant 0, no stun).
std::vector<int32_t> Record(int32_t size, int32_t enemyClass, int32_t spawnKind);
// A stage list: the header, then per entry {code, copies, most per wave}
// with health 50 + code and attack 5.
std::vector<int32_t> Stage(int32_t waves, int32_t kindLimit, int32_t capacity, int32_t window,
                           const std::vector<std::vector<int32_t>>& entries);

class BattleRunTest : public EnemiesTest::EnemiesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The stage lists of the current chapter by stage column, and the
    // records by code; every code gets spawn groups {1, 2, 3}.
    void UseStages(const std::map<int32_t, std::vector<int32_t>>& lists,
                   const std::map<int32_t, std::vector<int32_t>>& records);
    // Game mode, chapter of that mode, stage.
    static void Place(int32_t mode, int32_t chapter, int32_t stage);

    // The battle scene: the player object with the recorders and the
    // controller (awake), the stage screen, the continue offer, five panel
    // prefabs (hidden objects), wave and progress texts. Start runs in the
    // first frame.
    Ref<TestBattle> NewBattle();
    // A controller awake on a bare player object, started by the next frame
    // only when start is true; nothing of the scene around it.
    Ref<TestBattle> BareBattle();
    // Frames of dt on the battle's object.
    void Run(int32_t frames, float dt = kFrame);
    // Destroys the banner on screen (at the end of this frame).
    void CloseBanner();
    // The released (active) enemies of the wave and the objects made.
    int32_t ActiveEnemies() const;
    // A hidden object (panel prefabs, models) the battle clones.
    static Ref<KeltoEngine::GameObject> HiddenObject(const char* name);

    Ref<TestBattle> m_Battle;
    Ref<KeltoEngine::GameObject> m_Player;
    Ref<TestScreen> m_Screen;
    Ref<TestOffer> m_Offer;

private:
    // Handles: the fixture lives outside the collected heap.
    Handle<System::Object> m_KindNames, m_Settings, m_Profile;
    std::vector<int32_t> m_Chapters;
    int32_t m_StagesPerChapter = 0;
    bool m_Analytics = false;
};
} // namespace BattleRun
