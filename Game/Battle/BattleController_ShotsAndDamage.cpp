// BattleController: the player's shot counters and their HUD texts, and the
// damage the player takes (continue offer or lost battle when the life runs
// out).
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleHud_Local.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Time.h"

namespace Game
{
using System::String;

namespace
{
namespace Texts = BattleHudTexts;
using BattleHud::AccuracyText;
using BattleHud::HudNumber;
} // namespace

// A shot is counted as soon as it is fired, before its result is known, so the accuracy dips here
// and recovers when OnShotResult reports a hit.
void BattleController::OnShotFired()
{
    stats->CountShot();
    if (shotsText)
        shotsText->set_text(String::New(Texts::kShotsPrefix) + stats->shotCount);
    if (accuracyText)
        accuracyText->set_text(AccuracyText(stats));
}

void BattleController::OnShotResult(bool hit)
{
    stats->RecordShotResult(hit);
    // A miss changes neither text: OnShotFired has already written the accuracy with this shot
    // included.
    if (!hit)
        return;
    if (hitsText)
        hitsText->set_text(String::New(Texts::kHitsPrefix) + stats->hitCount);
    if (accuracyText)
        accuracyText->set_text(AccuracyText(stats));
}

void BattleController::AddBonusCount()
{
    stats->CountSpecial();
    if (bonusCountText)
        bonusCountText->set_text(String::New(Texts::kBonusPrefix) + stats->specialCount);
}

void BattleController::TakeDamage(float amount)
{
    // Any one of these flags drops the hit whole, without a flash or a HUD update.
    if (battleOver || GameState::Statics().debugToggleE || invulnerable)
        return;
    // A false result means the life has run out; the battle then waits on the continue offer or is
    // lost.
    if (!stats->TakeDamage(amount))
    {
        if (continuePanel->CanAfford())
        {
            continueChosen = false;
            state = 1;
            // The deadline is on the real-time clock because SetPaused(true) below sets the time
            // scale to 0. An offer of 10 seconds opened at 95 ends at 105.
            continueDeadline = KeltoEngine::Time::get_realtimeSinceStartup() + continueSeconds;
            continuePanel->Show(true, continueSeconds);
            // A running slow motion ends at the next Update.
            slowMotionElapsed = slowMotionDuration;
            SetPaused(true);
        }
        else
        {
            StartCoroutine(FinishBattle(true));
        }
    }
    // This part runs after a fatal hit too, so the HUD shows the final values behind the offer.
    RendererBlink::Flash();
    lifeText->set_text(HudNumber(stats->health));
    lifeText2->set_text(HudNumber(stats->armor));
    if (lifeGauge)
        lifeGauge->SetValue(stats->health);
    if (lifeGauge2)
        lifeGauge2->SetValue(stats->armor);
}
} // namespace Game
