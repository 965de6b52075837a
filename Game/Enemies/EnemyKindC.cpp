#include "Game/Enemies/EnemyKindC.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyKindSupport.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

namespace Game
{
using namespace EnemyKindSupport;
using KeltoScript::Lang::KeltoScriptArray;

void EnemyKindC::ctor() { state = kAppear; }

void EnemyKindC::cctor()
{
    StaticFields& s = Statics();
    int32_t* params[] = {&s.ParamAppearClip, &s.ParamUnused1, &s.ParamWalkSpeed, &s.ParamWindUpTime,
                         &s.ParamLoopTime,   &s.ParamLoops,   &s.ParamUnused6,   &s.ParamExitSpeed};
    for (int32_t i = 0; i < 8; ++i)
        *params[i] = i;
    int32_t* states[] = {&s.Appear, &s.WalkIn, &s.WindUp, &s.Attack, &s.Exit, &s.Leave, &s.Stunned};
    for (int32_t i = 0; i < 7; ++i)
        *states[i] = i;
}

void EnemyKindC::Start()
{
    EnemyBase::Start();
    params = paramList->ToFloatArray();
    effectSpawner = FindSpawner(*this);
    effectAttachment = FindHealth(*this);
    if (!effectSpawner || !effectAttachment)
        LogErrorInDevelopment(get_name() + " misses its EffectSpawner or EffectAttachment"_s);
    LiftAboveGround(*this);
}

void EnemyKindC::Stun(float damage) { EnemyBase::Stun(damage); }

void EnemyKindC::UpdateStun()
{
    EnemyBase::UpdateStun();
    if (stunned)
    {
        if (stateBeforeStun == -1 && (state == kWindUp || state == kAttack))
        {
            stateBeforeStun = state;
            if (clipBeforeStun == -1)
                clipBeforeStun = animator->GetLastPair();
            if (state == kAttack)
            {
                hitDone = false;
                ResetCounters();
                loopCount += 1;
                if (effectSpawner)
                    effectSpawner->CancelShotObject();
            }
            state = kStunned;
        }
        PlayPendingStunClip(*this);
        return;
    }
    RestoreAfterStun(*this, state);
}

bool EnemyKindC::TryRestart()
{
    if (state != kWindUp && state != kAttack)
        return false;
    // The step index, phase and timer stay: the wind-up plays on from them.
    state = kWindUp;
    stateTimer = 0.0f;
    return true;
}

void EnemyKindC::ResetCounters()
{
    stepIndex = 0;
    stepPhase = 0;
    stepTimer = 0.0f;
    stateTimer = 0.0f;
}

void EnemyKindC::Update()
{
    if (paused)
        return;
    if (stunned)
        UpdateStun();
    switch (state)
    {
    case kAppear:
        GetComponent<KeltoEngine::Animation>()->Play(animator->GetClipName(static_cast<int32_t>(params[kAppearClip])));
        state = kWalkIn;
        NextWaypoint(true);
        break;
    case kWalkIn:
        if (WalkToWaypoint(params[kWalkSpeed]))
        {
            state = kWindUp;
            animator->SetFacingLocked(true);
            ResetCounters();
        }
        // Still in the arrival frame: the weapon is readied once in the enemy's life.
        if (!weaponReady)
        {
            weaponReady = true;
            if (effectSpawner)
                ReadyWeapon(*this, *effectSpawner, false);
        }
        break;
    case kWindUp:
        TurnTowards(EnemyBase::Statics().target->get_position());
        if (stateTimer >= params[kWindUpTime])
        {
            ResetCounters();
            state = kAttack;
            break;
        }
        PlaySteps(false);
        break;
    case kAttack:
        if (static_cast<float>(loopCount) >= params[kLoops])
        {
            state = kExit;
            animator->SetFacingLocked(false);
            NextWaypoint(false);
            break;
        }
        if (stateTimer >= params[kLoopTime])
        {
            hitDone = false;
            ResetCounters();
            loopCount += 1;
            break;
        }
        PlaySteps(true);
        break;
    case kExit:
        if (WalkToWaypoint(params[kExitSpeed]))
            state = kLeave;
        break;
    case kLeave:
        LeaveBattle(*this, effectAttachment);
        break;
    case kStunned:
        PlayRecoverNearStunEnd(*this);
        break;
    default:
        break;
    }
}

void EnemyKindC::PlaySteps(bool attack)
{
    const float delta = KeltoEngine::Time::get_deltaTime();
    stepTimer += delta;
    stateTimer += delta;
    Ref<KeltoScriptArray> list = attack ? stepList2 : stepList1;
    if (stepIndex >= list->get_length())
        return;
    if (stepPhase == 0)
    {
        stepEntry = KeltoScriptArray::From(list->get_Item(stepIndex).Get());
        Ref<Array<float>> step = stepEntry->ToFloatArray();
        const int32_t pair = static_cast<int32_t>(step[0]);
        if (!attack)
        {
            step1 = step;
            StartStepClip(*this, pair, step[1] <= 0.0f ? -1.0f : step[1], false);
            stepPhase = 1;
            return;
        }
        step2 = step;
        const bool queued = animator->GetClipDuration(pair) >= params[kLoopTime] ||
                            (stepIndex > 0 && static_cast<float>(lastStepClip) == step[0]);
        StartStepClip(*this, pair, step[1], queued);
        lastStepClip = pair;
        stepPhase = 1;
        if (pair == CharacterAnimatorB::Statics().pair0 && effectSpawner)
        {
            effectSpawner->Equip();
            effectSpawner->DetachPart();
        }
        return;
    }
    if (stepPhase != 1)
        return;
    if (attack)
    {
        RunAttackStep(step2);
        return;
    }
    if (HoldAtFirstFrame(*this, step1, stepTimer))
        return;
    if (stepTimer < animator->GetClipDuration(static_cast<int32_t>(step1[0])))
        return;
    stepIndex += 1;
    stepPhase = 0;
    stepTimer = 0.0f;
}

void EnemyKindC::RunAttackStep(const Ref<Array<float>>& step)
{
    const int32_t pair = static_cast<int32_t>(step[0]);
    if (HoldAtFirstFrame(*this, step, stepTimer))
        return;
    if (step[0] == static_cast<float>(CharacterAnimatorB::Statics().pair0) && !hitDone && stepTimer >= step[3])
    {
        hitDone = true;
        if (effectSpawner)
        {
            effectSpawner->SetWeaponMode(static_cast<int32_t>(step[4]));
            effectSpawner->Attack(FireVariant(step[4]));
        }
        if (step[5] == 1.0f)
            EnemyBase::Statics().battleController->TakeDamage(static_cast<float>(effectAttachment->GetAttack()));
        return;
    }
    if (stepTimer < animator->GetClipDuration(pair))
        return;
    if (pair == CharacterAnimatorB::Statics().pair4 && effectSpawner)
        effectSpawner->Equip();
    stepIndex += 1;
    stepPhase = 0;
    stepTimer = 0.0f;
    hitDone = false;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindC, "Assembly-CSharp", "Game", "EnemyKindC") {}
