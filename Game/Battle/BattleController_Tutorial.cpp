// BattleController's scripted tutorial of the first battle (the odd steps;
// the player controller ends the even ones), its end, and the continue
// bought or granted after the player's life ran out.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleController_Local.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/Player/ScreenMarkers.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include <cmath>

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Time;
using KeltoEngine::Vector3;

namespace
{
constexpr float kHintDelay = 0.1f;
constexpr float kStepDelay = 2.0f;
constexpr float kLastHintDelay = 3.0f;
// Seconds between two rounds of visibility checks on the wave's enemies, timed by tutorialTimer2
// apart from the step delays.
constexpr float kVisibilityCheckInterval = 0.5f;
constexpr float kTutorialSceneDelay = 0.5f;
constexpr float kRecoverySeconds = 3.0f;
// The save sections of the profile and of the tutorial state.
constexpr int32_t kProfileSection = 4;
constexpr int32_t kTutorialSection = 15;

// Where the pointer goes: the entry of enemies nearest the screen's middle
// line (smallest |x|; the first of equal ones).
Vector3 PointerTarget(const Ref<Array<GameObject>>& enemies)
{
    Vector3 chosen(0, 0, 0);
    if (enemies->Length() > 0 && enemies[0])
        chosen = enemies[0]->get_transform()->get_position();
    // With x positions -4, 1.5 and 3 the choice starts at -4, moves to 1.5 because 1.5 is less
    // than 4, and stays there because 3 is not less than 1.5.
    for (int32_t i = 0; i < enemies->Length(); ++i)
    {
        if (!enemies[i])
            continue;
        const Vector3 at = enemies[i]->get_transform()->get_position();
        LogInDevelopment(System::String::Concat("tutorial pointer "_s, BoxValue(i).Get()) +
                         System::String::Concat(" chosen "_s, BoxValue(chosen).Get(), " entry "_s) +
                         System::String::Concat(BoxValue(at).Get(), ""_s));
        if (std::fabs(at.x) < std::fabs(chosen.x))
            chosen = at;
    }
    return chosen;
}
} // namespace

// Runs the current odd step and moves on to the even one after it, where the tutorial rests until
// the step is raised from elsewhere. Steps 3, 9, 13 and 17 act at once; the others first gather
// time in tutorialTimer. That timer is shared, so each timed step must set it back to 0 when it
// finishes, or the next wait would be cut short.
void BattleController::UpdateTutorial()
{
    if (tutorialStep == kNoTutorial)
        return;
    Ref<ScreenMarkers> guide = As<ScreenMarkers>(tutorialGuide);
    if (!guide)
        return;
    // Scaled time: while the battle is paused the delta is 0 and the tutorial's waits stand still.
    const float dt = Time::get_deltaTime();
    switch (tutorialStep)
    {
    case 1:
        tutorialTimer = tutorialTimer + dt;
        if (tutorialTimer > kHintDelay)
        {
            guide->ToggleHint();
            tutorialTimer = 0;
            tutorialStep = 2;
        }
        break;
    case 3:
        guide->ToggleHint();
        guide->SetMarker1Visible(true);
        tutorialStep = 4;
        break;
    case 5:
    {
        // The wait starts once the first enemy of the wave can be seen.
        Ref<GameObject> first = waveEnemies && waveEnemies->Length() > 0 ? waveEnemies[0] : Ref<GameObject>();
        Ref<EnemyBase> enemy = first ? first->GetComponent<EnemyBase>() : Ref<EnemyBase>();
        // The break leaves only the switch, so the visibility checks further down go on while this
        // step waits. The timer keeps what it has gathered if the enemy drops out of view.
        if (!enemy || !enemy->IsVisible())
            break;
        tutorialTimer = tutorialTimer + dt;
        if (tutorialTimer > kStepDelay)
        {
            tutorialTimer = 0;
            guide->SetMarker1Visible(false);
            guide->SetMarker4Visible(true);
            // The position is taken once, at this moment; the marker gets a point, not the enemy
            // itself.
            guide->ShowTargetMarker(true, PointerTarget(waveEnemies));
            tutorialStep = 6;
        }
        break;
    }
    case 7:
        tutorialTimer = tutorialTimer + dt;
        if (tutorialTimer > kStepDelay)
        {
            tutorialTimer = 0;
            guide->SetMarker4Visible(false);
            // The position is only a filler here, as the marker is being hidden.
            guide->ShowTargetMarker(false, Vector3(0, 0, 0));
            guide->ToggleHint();
            tutorialStep = 8;
        }
        break;
    case 9:
        // ToggleHint flips a state instead of setting one, so the calls in the steps depend on
        // each other: adding or dropping one would turn the hint around for the steps after it.
        guide->ToggleHint();
        guide->SetMarker5Visible(true);
        tutorialStep = 10;
        break;
    case 11:
        tutorialTimer = tutorialTimer + dt;
        if (tutorialTimer > kStepDelay)
        {
            guide->SetMarker5Visible(false);
            guide->SetMarker2Visible(true);
            tutorialTimer = 0;
            tutorialStep = 12;
        }
        break;
    case 13:
        guide->SetMarker2Visible(false);
        guide->SetMarker3Visible(true);
        tutorialStep = 14;
        break;
    case 15:
        tutorialTimer = tutorialTimer + dt;
        if (tutorialTimer > kLastHintDelay)
        {
            tutorialTimer = 0;
            guide->SetMarker3Visible(false);
            guide->ToggleHint();
            tutorialStep = 16;
        }
        break;
    case 17:
        guide->ToggleHint();
        // Step 18 first: FinishTutorial ends the tutorial (19) and that holds.
        tutorialStep = 18;
        FinishTutorial();
        break;
    default:
        break;
    }
    // Asked again because step 17 may just have ended the tutorial through FinishTutorial.
    if (tutorialStep == kNoTutorial)
        return;
    tutorialTimer2 = tutorialTimer2 + dt;
    if (!(tutorialTimer2 > kVisibilityCheckInterval))
        return;
    tutorialTimer2 = 0;
    // Bounded by spawnedCount, since slots past it may still hold entries of an earlier, larger
    // wave. Destroyed enemies leave empty slots, which are skipped.
    for (int32_t i = 0; i < spawnedCount && i < waveEnemies->Length(); ++i)
    {
        if (!waveEnemies[i])
            continue;
        if (Ref<EnemyBase> enemy = waveEnemies[i]->GetComponent<EnemyBase>())
            enemy->CheckVisibility();
    }
}

// Ends the tutorial, stores that it is done and loads the current chapter's scene. The step is set
// first, so UpdateTutorial does nothing more while the delayed load is pending.
void BattleController::FinishTutorial()
{
    tutorialStep = kNoTutorial;
    if (stats)
        stats->firstStageRunsLeft = 0;
    // Each value is set before its own section is synced, and the store is flushed once after
    // both. Moving a sync above its assignment would leave the new value out.
    GameState::SyncSection(kProfileSection, true);
    GameState::StaticFields& game = GameState::Statics();
    game.progressValues[0] = 1;
    GameState::SyncSection(kTutorialSection, true);
    GameState::FlushSaveStore();
    Ref<GameState> instance = game.instance;
    // By now the progress is saved, so without a fade panel only the scene change is lost.
    if (!instance || !instance->fadePanel)
    {
        LogErrorInDevelopment("BattleController: no fade panel to leave the tutorial"_s);
        return;
    }
    const int32_t mode = game.currentMode;
    instance->fadePanel->LoadSceneDelayed(game.sceneNamesByMode[mode][game.chapterByMode[mode]], kTutorialSceneDelay);
}

// Step 0 counts as even, so the first call takes 0 to 1 and starts the scripted part. A call
// during an odd step is ignored, so dismissing a prompt twice cannot skip a timed step.
void BattleController::AdvanceTutorialStep()
{
    // A dismissed step prompt ends the wait of an even step; the odd step
    // that follows runs in the next Update.
    if (tutorialStep == kNoTutorial || tutorialStep % 2 != 0)
        return;
    tutorialStep = tutorialStep + 1;
}

// Takes back what TakeDamage set up for the offer: hides the panel, returns state to 0, refills
// the player and lifts the pause. An unpaid call does the same without touching the currency.
void BattleController::Continue(bool paid)
{
    Ref<RealtimeTimerPanel> offer = As<RealtimeTimerPanel>(continuePanel);
    offer->Show(false, 0.0f);
    if (paid)
    {
        // The price is taken off as a negative amount: a price of 50 adds -50. The flush follows
        // at once, so the spending is stored before the battle goes on.
        GameState::AddCurrency(-offer->GetPrice());
        GameState::FlushSaveStore();
    }
    state = 0;
    ShowFloatingText(6, nullptr, 0);
    ShowFloatingText(5, nullptr, 0);
    invulnerableDuration = kRecoverySeconds;
    stats->Resupply();
    if (Ref<PlayerController> controls = As<PlayerController>(player))
    {
        controls->RefillSlot(0);
        controls->RefillSlot(1);
        controls->RefillSlot(2);
    }
    // Set after Resupply, so the life ends at the profile's maximum whatever Resupply did to it.
    stats->health = PlayerProfile::Statics().maxHealth;
    if (lifeText)
        lifeText->set_text(System::String::Format(BattleTexts::NumberFormat(), BoxValue(stats->health).Get()));
    if (lifeText2)
        lifeText2->set_text(System::String::Format(BattleTexts::NumberFormat(), BoxValue(stats->armor).Get()));
    if (lifeGauge)
        lifeGauge->SetValue(stats->health);
    if (lifeGauge2)
        lifeGauge2->SetValue(stats->armor);
    // Comes last, so time and enemies only start again once the player is restocked and the HUD is
    // up to date.
    SetPaused(false);
}

// TakeDamage clears this flag each time it opens an offer, so the choice holds for that offer
// only.
void BattleController::StopContinueCountdown() { continueChosen = true; }
} // namespace Game
