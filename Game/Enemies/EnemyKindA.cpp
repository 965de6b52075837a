#include "Game/Enemies/EnemyKindA.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyKindSupport.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

namespace Game
{
using namespace EnemyKindSupport;
using KeltoScript::Lang::KeltoScriptArray;

void EnemyKindA::ctor() { state = kAppear; }

void EnemyKindA::cctor()
{
    StaticFields& s = Statics();
    int32_t* params[] = {&s.ParamAppearClip, &s.ParamUnused1, &s.ParamWalkSpeed, &s.ParamWindUpTime,
                         &s.ParamLoopTime,   &s.ParamLoops,   &s.ParamUnused6,   &s.ParamExitSpeed,
                         &s.ParamVisits,     &s.ParamBrokenClip};
    for (int32_t i = 0; i < 10; ++i)
        *params[i] = i;
    int32_t* states[] = {&s.Appear, &s.WalkIn, &s.WindUp, &s.Attack, &s.Broken, &s.Exit, &s.Leave, &s.Stunned};
    for (int32_t i = 0; i < 8; ++i)
        *states[i] = i;
}

void EnemyKindA::Start()
{
    EnemyBase::Start();
    params = paramList->ToFloatArray();
    effectSpawner = FindSpawner(*this);
    effectAttachment = FindHealth(*this);
    if (!effectSpawner || !effectAttachment)
        LogErrorInDevelopment(get_name() + " misses its EffectSpawner or EffectAttachment"_s);
    LiftAboveGround(*this);
}

void EnemyKindA::Stun(float damage) { EnemyBase::Stun(damage); }

void EnemyKindA::UpdateStun()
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
    // Update runs this only while stunned: the stun ended in this frame.
    RestoreAfterStun(*this, state);
}

void EnemyKindA::ResetCounters()
{
    stepIndex = 0;
    stepPhase = 0;
    stepTimer = 0.0f;
    stateTimer = 0.0f;
}

void EnemyKindA::ResetAttack()
{
    ResetCounters();
    weaponReady = false;
    hitDone = false;
    breakable = false;
    loopCount = 0;
}

void EnemyKindA::Update()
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
        if (!weaponReady)
        {
            weaponReady = true;
            if (effectSpawner)
                ReadyWeapon(*this, *effectSpawner, true);
        }
        if (WalkToWaypoint(params[kWalkSpeed]))
        {
            state = kWindUp;
            animator->SetFacingLocked(true);
            ResetCounters();
        }
        break;
    case kWindUp:
        TurnTowards(EnemyBase::Statics().target->get_position());
        if (stateTimer >= params[kWindUpTime])
        {
            ResetCounters();
            state = kAttack;
            // Damage taken during the attack counts from here.
            if (effectAttachment)
                effectAttachment->ResetDamageTaken();
            break;
        }
        PlaySteps(false);
        break;
    case kAttack:
        if (static_cast<float>(loopCount) >= params[kLoops])
        {
            MoveOn();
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
    case kBroken:
        stepTimer += KeltoEngine::Time::get_deltaTime();
        if (stepTimer >= animator->GetClipDuration(static_cast<int32_t>(params[kBrokenClip])))
            MoveOn();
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

void EnemyKindA::MoveOn()
{
    visitCount += 1;
    if (static_cast<float>(visitCount) > params[kVisits])
    {
        state = kExit;
        animator->SetFacingLocked(false);
        waypointId = savedWaypointId;
        NextWaypoint(false);
        return;
    }
    // No point above the next one: the route starts again from its first waypoint.
    if (SpawnPoint::NextId(spawnGroup, waypointId + 1) == 0)
    {
        savedWaypointId = waypointId;
        waypointId = 0;
    }
    state = kWalkIn;
    animator->SetFacingLocked(false);
    NextWaypoint(true);
    ResetAttack();
}

bool EnemyKindA::IsFiringStep(const Ref<Array<float>>& step) const
{
    return step[0] == static_cast<float>(CharacterAnimatorB::Statics().pair0);
}

void EnemyKindA::PlaySteps(bool attack)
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
        // A clip as long as the loop, or the same clip again, restarts as a queued copy.
        const bool queued = animator->GetClipDuration(pair) >= params[kLoopTime] ||
                            (stepIndex > 0 && static_cast<float>(lastStepClip) == step[0]);
        StartStepClip(*this, pair, step[1], queued);
        lastStepClip = pair;
        stepPhase = 1;
        if (IsFiringStep(step) && effectSpawner)
        {
            PrepareWeapon(*effectSpawner, true);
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

void EnemyKindA::RunAttackStep(const Ref<Array<float>>& step)
{
    const bool firing = IsFiringStep(step);
    const int32_t pair = static_cast<int32_t>(step[0]);
    if (HoldAtFirstFrame(*this, step, stepTimer))
    {
    }
    else if (firing && !hitDone && stepTimer >= step[3])
    {
        hitDone = true;
        if (effectSpawner)
        {
            effectSpawner->SetWeaponMode(static_cast<int32_t>(step[4]));
            effectSpawner->Attack(FireVariant(step[4]));
            if (step[4] == 2.0f || step[4] == 3.0f)
                breakable = true;
        }
        if (step[5] == 1.0f)
            EnemyBase::Statics().battleController->TakeDamage(static_cast<float>(effectAttachment->GetAttack()));
    }
    else if (effectAttachment && firing && breakable && effectAttachment->IsThresholdReached())
    {
        GetComponent<KeltoEngine::Animation>()->CrossFade(animator->GetClipName(static_cast<int32_t>(params[kBrokenClip])),
                                                          CharacterAnimator::Statics().crossFadeTime);
        stepTimer = 0.0f;
        state = kBroken;
        return;
    }
    else if (stepTimer < animator->GetClipDuration(pair))
    {
    }
    else
    {
        if (pair == CharacterAnimatorB::Statics().pair4 && effectSpawner)
            PrepareWeapon(*effectSpawner, true);
        stepIndex += 1;
        stepPhase = 0;
        stepTimer = 0.0f;
        hitDone = false;
    }
    if (firing)
        LogFiringStep();
}

void EnemyKindA::LogFiringStep()
{
    if (!KeltoEngine::Debug::get_isDebugBuild())
        return;
    KeltoEngine::Debug::Log(System::String::Concat(get_name(), " effect mode "_s, BoxValue(effectSpawner->GetWeaponMode())));
    KeltoEngine::Debug::Log(
        System::String::Concat(get_name(), " broken "_s, BoxValue(effectAttachment->IsThresholdReached())));
    KeltoEngine::Debug::Log(System::String::Concat(get_name(), " fired "_s, BoxValue(hitDone)));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindA, "Assembly-CSharp", "Game", "EnemyKindA") {}
