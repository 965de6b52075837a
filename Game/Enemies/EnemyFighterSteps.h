#pragma once
// What kinds A and C share to the letter, over their own like-named fields
// (each kind derives from EnemyBase itself): the start-up after the base's,
// the stun taking over the wind-up or the attack, and the step player's
// wind-up and the start of a step. The kinds keep the firing, breaking and
// ending of attack steps, where they differ. Main thread only.

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyKindSupport.h"

#include "ScriptingApi/Core/Time.h"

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

// The timers grow; the step at stepIndex starts when its phase is 0 (a
// wind-up step cross-faded, length 0 or less meaning the default; an attack
// step queued when its clip lasts the loop or repeats the last pair, and a
// firing step's weapon prepared and armed). True when a started step runs
// this frame (phase 1); false when the list is done or a step just started.
template<class Kind>
bool AdvanceFighterSteps(Kind& kind, bool attack, bool prepareByMode)
{
    const float delta = KeltoEngine::Time::get_deltaTime();
    kind.stepTimer += delta;
    kind.stateTimer += delta;
    Ref<KeltoScript::Lang::KeltoScriptArray> list = attack ? kind.stepList2 : kind.stepList1;
    if (kind.stepIndex >= list->get_length())
        return false;
    if (kind.stepPhase != 0)
        return kind.stepPhase == 1;
    kind.stepEntry = KeltoScript::Lang::KeltoScriptArray::From(list->get_Item(kind.stepIndex).Get());
    Ref<Array<float>> step = kind.stepEntry->ToFloatArray();
    const int32_t pair = static_cast<int32_t>(step[0]);
    kind.stepPhase = 1;
    if (!attack)
    {
        kind.step1 = step;
        EnemyKindSupport::StartStepClip(kind, pair, step[1] <= 0.0f ? -1.0f : step[1], false);
        return false;
    }
    kind.step2 = step;
    const bool queued = kind.animator->GetClipDuration(pair) >= kind.params[Kind::kLoopTime] ||
                        (kind.stepIndex > 0 && static_cast<float>(kind.lastStepClip) == step[0]);
    EnemyKindSupport::StartStepClip(kind, pair, step[1], queued);
    kind.lastStepClip = pair;
    if (step[0] == static_cast<float>(CharacterAnimatorB::pair0) && kind.effectSpawner)
    {
        EnemyKindSupport::PrepareWeapon(*kind.effectSpawner, prepareByMode);
        kind.effectSpawner->DetachPart();
    }
    return false;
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
} // namespace Game::EnemyFighterSteps
