#pragma once
// What the enemy kinds share to the letter, over their own like-named fields
// (each kind derives from EnemyBase itself): the start-up after the base's,
// the stun taking over or pausing a state, the step player's timers, the
// start of a step, the wind-up step and the attack step's frame, and the
// restart. Each kind keeps what its firing and step ends do. Main thread only.

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/EnemyKindSupport.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

namespace Game::EnemyFighterSteps
{
using namespace Aotrun;

// After EnemyBase::Start: the parameters, the companions (a missing one
// reported), the lift off a spawn below the ground.
template<class Kind>
void StartFighter(Kind& kind)
{
    kind.params = kind.paramList->ToFloatArray();
    kind.effectSpawner = EnemyKindSupport::FindSpawner(kind);
    kind.effectAttachment = EnemyKindSupport::FindHealth(kind);
    if (!kind.effectSpawner || !kind.effectAttachment)
        LogErrorInDevelopment(kind.get_name() + " misses its EffectSpawner or EffectAttachment"_s);
    EnemyKindSupport::LiftAboveGround(kind);
}

// After the base countdown: a stun that begins in the wind-up or the attack
// saves both and abandons an attack loop (it still counts, a projectile in
// flight is removed); the stun clip on every hit; the saved state and clip
// back when the stun ends.
template<class Kind>
void UpdateFighterStun(Kind& kind)
{
    if (!kind.stunned)
    {
        // Update runs this only while stunned: the stun ended in this frame.
        EnemyKindSupport::RestoreAfterStun(kind, kind.state);
        return;
    }
    if (kind.stateBeforeStun == -1 && (kind.state == Kind::kWindUp || kind.state == Kind::kAttack))
    {
        kind.stateBeforeStun = kind.state;
        if (kind.clipBeforeStun == -1)
            kind.clipBeforeStun = kind.animator->GetLastPair();
        if (kind.state == Kind::kAttack)
        {
            kind.hitDone = false;
            kind.ResetCounters();
            kind.loopCount += 1;
            if (kind.effectSpawner)
                kind.effectSpawner->CancelShotObject();
        }
        kind.state = Kind::kStunned;
    }
    EnemyKindSupport::PlayPendingStunClip(kind);
}

// What a frame of the step player did before a started step runs.
enum class StepFrame
{
    ListDone, // every step played: the state waits for its period's end
    Started,  // the step at stepIndex started its clip this frame
    Running,  // a started step runs this frame
};

// The timers grow; the step at stepIndex starts when its phase is 0 (a
// wind-up step cross-faded, length 0 or less meaning the default; an attack
// step queued when its clip lasts the loop or repeats the last pair). No
// weapon call: the kinds that arm a firing step do it on Started.
template<class Kind>
StepFrame AdvanceSteps(Kind& kind, bool attack)
{
    const float delta = KeltoEngine::Time::get_deltaTime();
    kind.stepTimer += delta;
    kind.stateTimer += delta;
    Ref<KeltoScript::Lang::KeltoScriptArray> list = attack ? kind.stepList2 : kind.stepList1;
    if (kind.stepIndex >= list->get_length())
        return StepFrame::ListDone;
    if (kind.stepPhase != 0)
        return kind.stepPhase == 1 ? StepFrame::Running : StepFrame::ListDone;
    kind.stepEntry = KeltoScript::Lang::KeltoScriptArray::From(list->get_Item(kind.stepIndex).Get());
    Ref<Array<float>> step = kind.stepEntry->ToFloatArray();
    const int32_t pair = static_cast<int32_t>(step[0]);
    kind.stepPhase = 1;
    if (!attack)
    {
        kind.step1 = step;
        EnemyKindSupport::StartStepClip(kind, pair, step[1] <= 0.0f ? -1.0f : step[1], false);
        return StepFrame::Started;
    }
    kind.step2 = step;
    const bool queued = kind.animator->GetClipDuration(pair) >= kind.params[Kind::kLoopTime] ||
                        (kind.stepIndex > 0 && static_cast<float>(kind.lastStepClip) == step[0]);
    EnemyKindSupport::StartStepClip(kind, pair, step[1], queued);
    kind.lastStepClip = pair;
    return StepFrame::Started;
}

// AdvanceSteps, and a firing attack step's weapon prepared and armed as it
// starts. True when a started step runs this frame.
template<class Kind>
bool AdvanceFighterSteps(Kind& kind, bool attack, bool prepareByMode)
{
    const StepFrame frame = AdvanceSteps(kind, attack);
    if (frame == StepFrame::Started && attack && kind.step2[0] == static_cast<float>(CharacterAnimatorB::pair0) &&
        kind.effectSpawner)
    {
        EnemyKindSupport::PrepareWeapon(*kind.effectSpawner, prepareByMode);
        kind.effectSpawner->DetachPart();
    }
    return frame == StepFrame::Running;
}

// One running frame of a wind-up step: held at its first frame, then on to
// the next step once its clip has played.
template<class Kind>
void RunWindUpStep(Kind& kind)
{
    if (EnemyKindSupport::HoldAtFirstFrame(kind, kind.step1, kind.stepTimer))
        return;
    if (kind.stepTimer < kind.animator->GetClipDuration(static_cast<int32_t>(kind.step1[0])))
        return;
    kind.stepIndex += 1;
    kind.stepPhase = 0;
    kind.stepTimer = 0.0f;
}

// One running frame of an attack step: held at its first frame; a firing
// step's event once, at its time (fire(step) does the kind's part, and the
// frame ends there); then, once its clip has played, ended (ended(step) for
// the kind's part) and on to the next step.
template<class Kind, class Fire, class Ended>
void RunAttackStep(Kind& kind, Fire&& fire, Ended&& ended)
{
    const Ref<Array<float>> step = kind.step2;
    if (EnemyKindSupport::HoldAtFirstFrame(kind, step, kind.stepTimer))
        return;
    if (step[0] == static_cast<float>(CharacterAnimatorB::pair0) && !kind.hitDone && kind.stepTimer >= step[3])
    {
        kind.hitDone = true;
        fire(step);
        return;
    }
    if (kind.stepTimer < kind.animator->GetClipDuration(static_cast<int32_t>(step[0])))
        return;
    ended(step);
    kind.stepIndex += 1;
    kind.stepPhase = 0;
    kind.stepTimer = 0.0f;
    kind.hitDone = false;
}

// The step's direct damage: the enemy's attack power, when its flag is 1.
template<class Kind>
bool DamagePlayer(Kind& kind, const Ref<Array<float>>& step)
{
    if (step[5] != 1.0f)
        return false;
    EnemyBase::Statics().battleController->TakeDamage(static_cast<float>(kind.effectAttachment->GetAttack()));
    return true;
}

// The battle flow's restart: from the wind-up or the attack back to the
// wind-up's start; the step index, phase and timer stay.
template<class Kind>
bool RestartWindUp(Kind& kind)
{
    if (kind.state != Kind::kWindUp && kind.state != Kind::kAttack)
        return false;
    kind.state = Kind::kWindUp;
    kind.stateTimer = 0.0f;
    return true;
}

// After the base countdown, for the kinds whose stun only pauses what it
// interrupts: a stun beginning in a state that takes(state) saves it and
// the clip; the stun clip on every hit; both back when the stun ends.
template<class Kind, class Takes>
void UpdatePausingStun(Kind& kind, Takes&& takes)
{
    if (!kind.stunned)
    {
        EnemyKindSupport::RestoreAfterStun(kind, kind.state);
        return;
    }
    if (kind.stateBeforeStun == -1 && takes(kind.state))
    {
        kind.stateBeforeStun = kind.state;
        if (kind.clipBeforeStun == -1)
            kind.clipBeforeStun = kind.animator->GetLastPair();
        kind.state = Kind::kStunned;
    }
    EnemyKindSupport::PlayPendingStunClip(kind);
}

// The steps of a single-stand fighter (kinds C and E): the wind-up's, and
// the attack's with a firing step's event (the spawner set to the step's
// mode and fired with fireVariant(mode), then the direct damage) and a pair4
// step re-preparing the weapon as it ends.
template<class Kind, class Variant>
void PlayStandSteps(Kind& kind, bool attack, Variant&& fireVariant)
{
    if (!AdvanceFighterSteps(kind, attack, false))
        return;
    if (!attack)
    {
        RunWindUpStep(kind);
        return;
    }
    RunAttackStep(
        kind,
        [&kind, &fireVariant](const Ref<Array<float>>& step) {
            if (kind.effectSpawner)
            {
                kind.effectSpawner->SetWeaponMode(static_cast<int32_t>(step[4]));
                kind.effectSpawner->Attack(fireVariant(step[4]));
            }
            DamagePlayer(kind, step);
        },
        [&kind](const Ref<Array<float>>& step) {
            if (step[0] == static_cast<float>(CharacterAnimatorB::pair4) && kind.effectSpawner)
                kind.effectSpawner->Equip();
        });
}

// One frame of a single-stand fighter (kinds C and E): it appears, moves in
// to the next waypoint (its weapon readied once, in its first frame there),
// winds up facing the player, attacks for its loops, moves out to the
// following waypoint and leaves the battle alive. moveIn() and moveOut()
// are a frame of its way, true on arrival.
template<class Kind, class MoveIn, class MoveOut, class Variant>
void UpdateSingleStand(Kind& kind, MoveIn&& moveIn, MoveOut&& moveOut, Variant&& fireVariant)
{
    if (kind.paused)
        return;
    if (kind.stunned)
        kind.UpdateStun();
    switch (kind.state)
    {
    case Kind::kAppear:
        kind.template GetComponent<KeltoEngine::Animation>()->Play(
            kind.animator->GetClipName(static_cast<int32_t>(kind.params[Kind::kAppearClip])));
        kind.state = Kind::kMoveIn;
        kind.NextWaypoint(true);
        break;
    case Kind::kMoveIn:
        if (moveIn())
        {
            kind.state = Kind::kWindUp;
            kind.animator->SetFacingLocked(true);
            kind.ResetCounters();
        }
        // Still in the arrival frame: the weapon is readied once in the enemy's life.
        if (!kind.weaponReady)
        {
            kind.weaponReady = true;
            if (kind.effectSpawner)
                EnemyKindSupport::ReadyWeapon(kind, *kind.effectSpawner, false);
        }
        break;
    case Kind::kWindUp:
        kind.TurnTowards(EnemyBase::Statics().target->get_position());
        if (kind.stateTimer >= kind.params[Kind::kWindUpTime])
        {
            kind.ResetCounters();
            kind.state = Kind::kAttack;
            break;
        }
        PlayStandSteps(kind, false, fireVariant);
        break;
    case Kind::kAttack:
        if (static_cast<float>(kind.loopCount) >= kind.params[Kind::kLoops])
        {
            kind.state = Kind::kMoveOut;
            kind.animator->SetFacingLocked(false);
            kind.NextWaypoint(false);
            break;
        }
        if (kind.stateTimer >= kind.params[Kind::kLoopTime])
        {
            kind.hitDone = false;
            kind.ResetCounters();
            kind.loopCount += 1;
            break;
        }
        PlayStandSteps(kind, true, fireVariant);
        break;
    case Kind::kMoveOut:
        if (moveOut())
            kind.state = Kind::kLeave;
        break;
    case Kind::kLeave:
        EnemyKindSupport::LeaveBattle(kind, kind.effectAttachment);
        break;
    case Kind::kStunned:
        EnemyKindSupport::PlayRecoverNearStunEnd(kind);
        break;
    default:
        break;
    }
}
} // namespace Game::EnemyFighterSteps
