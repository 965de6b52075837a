// BattleController: the pause panel, giving up, defeat and the end of the
// battle (result banner, results to the result screen).
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleHudTexts.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/Core/PlayTrace.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/YieldInstructions.h"

#include "Platform/Aotrun/StringConcat.h"

namespace Game
{
namespace
{
// Seconds FinishBattle waits before the result banner; a cleared battle gets the longer pause.
constexpr float kFailedEndWait = 0.5f;
constexpr float kClearedEndWait = 1.5f;
constexpr int32_t kRecordLanguage = 4;
} // namespace

// The tally sits in GameState's statics, so kills add up beyond a single battle. The counter on
// screen is optional, and a counter without a receiving method is tolerated.
void BattleController::AddToKillTally(int32_t kills)
{
    GameState::StaticFields& game = GameState::Statics();
    game.recordIntF = game.recordIntF + kills;
    if (rewardCounter)
        rewardCounter->SendMessage(System::String::New(BattleHudTexts::kRewardCounterValueMethod),
                                   BoxValue(game.recordIntF), KeltoEngine::SendMessageOptions::DontRequireReceiver);
}

void BattleController::ShowPausePanel(bool show)
{
    // The pause button ends a running tutorial instead.
    if (tutorialStep != kNoTutorial)
    {
        FinishTutorial();
        return;
    }
    TracePlay(show ? "pause panel shown"_s : "pause panel hidden"_s);
    SetPaused(show);
    pauseMenu->Show(show);
    if (!show)
        SetupCaps();
}

// FinishBattle is started before the panel is hidden, and the true passed to it makes giving up
// count as a loss.
void BattleController::GiveUp()
{
    BattleControllerBase::GiveUp();
    TracePlay("gave up"_s);
    StartCoroutine(FinishBattle(true));
    ShowPausePanel(false);
}

// A coroutine: everything before the wait freezes the outcome, everything after it shows the
// banner and hands over the results.
Enumerator BattleController::FinishBattle(bool failed)
{
    // Restored before the wait, which would otherwise be stretched by the slow motion still
    // running.
    if (slowMotionActive)
        KeltoEngine::Time::set_timeScale(1.0f);
    battleOver = true;
    battleEndTime = KeltoEngine::Time::get_realtimeSinceStartup();
    endCounter = 0;
    battleResult = failed ? 0 : 1;
    player->SetBattleEnded(BoxValue(true));
    co_yield New<KeltoEngine::WaitForSeconds>(failed ? kFailedEndWait : kClearedEndWait);

    RendererBlink::SetBlinking(true);
    // Result 0 (lost) opens panel 2, result 1 (cleared) opens panel 3.
    ShowPanel(battleResult + 2);
    // In mode 1 slot 0 is overwritten below: 12 waves in the run, 5 left and a loss give 12 - 5 -
    // 1 = 6.
    Ref<Array<int32_t>> results = stats->GetBattleStats();
    // A run reports the waves it completed, not counting the one it lost.
    if (GameState::Statics().currentMode == 1)
        results[0] = (runWaveTotal - runWavesLeft) - (failed ? 1 : 0);
    // Slot 2 of the results is the number added to the tally.
    if (GameState::Statics().languageIndex == kRecordLanguage)
        AddToKillTally(results[2]);
    // The line is put together only when tracing is on.
    if (IsPlayTraced())
    {
        Ref<System::String> line = (failed ? "battle lost, results"_s : "battle cleared, results"_s);
        for (int32_t i = 0; i < results->Length(); ++i)
            line = line + " "_s + results[i];
        TracePlay(line);
    }
    stageScreen->BuildList(results, failed);
}

// The managed heap here needs no growing ahead of the battle.
void BattleController::ReserveHeap() {}

void BattleController::MarkPaused() { paused = true; }

void BattleController::MarkResumed() { paused = false; }

// The state is written last, so 3 stands whatever MarkDefeated leaves in it.
void BattleController::Defeat()
{
    MarkDefeated();
    state = 3;
}
} // namespace Game
