#pragma once
// Probes of a main battle on the test player's frames:
// - Game.Tests.BattleRunProbe: the main battle controller with its pause,
//   HUD and end operations standing in (they set what those set); in Awake it puts its own small stage list in the place of the
//   current stage's and makes every enemy kind the minimal one. Each
//   released enemy leaves the frame after it came out. It logs
//   "BattleRunProbe: ..." when a wave starts, when the battle ends and when
//   the stage screen is shown.
// - BattleRunEnemy, BattleRunHealth, BattleRunScreen: the minimal enemy
//   kind, an enemy health kept in its fields, the stage screen.

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Enemies/EnemyBase.h"

namespace Game::Tests
{
using namespace Aotrun;

class BattleRunProbe : public Game::BattleController
{
    KELTO_MANAGED_CLASS(BattleRunProbe, Game::BattleController)
    // The stage list the battle plays (header and entries).
    KELTO_FIELD(public, Ref<Array<int32_t>>, stageList);
    KELTO_FIELD(private, int32_t, loggedWave);
    KELTO_FIELD(private, int32_t, releasedCount);

    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, ReserveHeap, ());
    KELTO_METHOD(public_override, void, MarkPaused, ());
    KELTO_METHOD(public_override, void, MarkResumed, ());
    KELTO_METHOD(public_override, void, RefreshTexts, ());
    KELTO_METHOD(public_override, Enumerator, FinishBattle, (bool failed));
};

class BattleRunEnemy : public Game::EnemyBase
{
    KELTO_MANAGED_CLASS(BattleRunEnemy, Game::EnemyBase)
};

class BattleRunHealth : public Game::EffectAttachment
{
    KELTO_MANAGED_CLASS(BattleRunHealth, Game::EffectAttachment)
    // The companion's own set-up and frames stay out of the way.
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, float, GetHealth, ());
    KELTO_METHOD(public_override, void, SetHealth, (float value));
    KELTO_METHOD(public_override, void, SetAttack, (float value));
};

class BattleRunScreen : public Game::ResultScreen
{
    KELTO_MANAGED_CLASS(BattleRunScreen, Game::ResultScreen)
    // The screen's own set-up and frames stay out of the way.
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, Show, (bool visible));
    KELTO_METHOD(public_override, void, ShowNextUnlockNotice, ());
    KELTO_METHOD(public_override, void, RequestPromptPanel, ());
};
} // namespace Game::Tests
