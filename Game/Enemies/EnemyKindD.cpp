/*
 * Takes an enemy from waypoint to waypoint and plays an attack step list at each for a set time,
 * until a point without a successor sends it out of the battle. Update picks the work of the
 * current state; PlaySteps runs the list on stepTimer and hitDone, while stateTimer measures the
 * whole attack. ResetCounters has to run before each attack, or the old stateTimer would end it at
 * once.
 */
#include "Game/Enemies/EnemyKindD.h"

#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyFighterSteps.h"
#include "Game/Enemies/EnemyKindSupport.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

namespace Game
{
using namespace EnemyKindSupport;
using KeltoScript::Lang::KeltoScriptArray;

void EnemyKindD::ctor() { state = kBegin; }

void EnemyKindD::cctor()
{
    StaticFields& s = Statics();
    s.ParamFlying = 0;
    s.ParamUnused1 = 1;
    s.ParamSpeed = 2;
    s.ParamAttackTime = 3;
    s.Begin = kBegin;
    s.WalkIn = kWalkIn;
    s.Attack = kAttack;
    s.Leave = kLeave;
    s.Stunned = kStunned;
}

void EnemyKindD::Start()
{
    EnemyBase::Start();
    params = paramList->ToFloatArray();
    flying = params[kFlying] == 1.0f;
    if (flying)
    {
        arriveDistance = kFlyingArriveDistance;
        // A flier starts exactly on its entry point, height included.
        if (waypoint)
            get_transform()->set_position(waypoint->get_transform()->get_position());
    }
    effectSpawner = FindSpawner(*this);
    effectAttachment = FindHealth(*this);
    LiftAboveGround(*this);
}

void EnemyKindD::Stun(float damage) { EnemyBase::Stun(damage); }

void EnemyKindD::UpdateStun()
{
    EnemyBase::UpdateStun();
    // The attack is not abandoned: it goes on where it was after the stun.
    EnemyFighterSteps::UpdatePausingStun(*this, [](int32_t at) { return at == kAttack; });
}

void EnemyKindD::ResetCounters()
{
    stepIndex = 0;
    stepPhase = 0;
    stepTimer = 0.0f;
    stateTimer = 0.0f;
    hitDone = false;
}

void EnemyKindD::Update()
{
    if (paused)
        return;
    // Done before the switch, so a state changed by the stun is acted on in this same frame.
    if (stunned)
        UpdateStun();
    switch (state)
    {
    case kBegin:
        state = kWalkIn;
        NextWaypoint(true);
        break;
    case kWalkIn:
    {
        const bool arrived = flying ? FlyToWaypoint(params[kSpeed]) : WalkToWaypoint(params[kSpeed]);
        if (arrived)
        {
            // 0: no point after this one (an unregistered group gives 99).
            if (SpawnPoint::NextId(spawnGroup, waypointId) != 0)
            {
                state = kAttack;
                animator->SetFacingLocked(true);
                ResetCounters();
            }
            else
            {
                state = kLeave;
            }
        }
        // Tried on the first walking frame only: the flag is set even when there is no spawner to
        // ready a weapon with.
        if (!weaponReady)
        {
            weaponReady = true;
            if (effectSpawner)
                ReadyWeapon(*this, *effectSpawner, false);
        }
        break;
    }
    case kAttack:
        // The time runs on over restarts of the list and cuts off a running step: with 5 seconds
        // and a list lasting 2, the third round ends about halfway.
        if (stateTimer > params[kAttackTime])
        {
            state = kWalkIn;
            animator->SetFacingLocked(false);
            NextWaypoint(false);
            break;
        }
        PlaySteps();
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

void EnemyKindD::PlaySteps()
{
    const float delta = KeltoEngine::Time::get_deltaTime();
    stateTimer += delta;
    stepTimer += delta;
    // An empty list returns here on each frame, so no step is read and the attack just waits for
    // its time to pass.
    if (stepIndex >= stepList1->get_length())
    {
        // The list starts again.
        stepIndex = 0;
        stepPhase = 0;
        stepTimer = 0.0f;
        hitDone = false;
        return;
    }
    if (stepPhase == 0)
    {
        stepEntry = KeltoScriptArray::From(stepList1->get_Item(stepIndex).Get());
        step1 = stepEntry->ToFloatArray();
        // A step with the same clip as the one before counts as repeated, but the first step of a
        // round never does, even if the last round ended on that clip.
        const bool repeated = stepIndex > 0 && static_cast<float>(lastStepClip) == step1[0];
        StartStepClip(*this, static_cast<int32_t>(step1[0]), step1[1], repeated);
        lastStepClip = static_cast<int32_t>(step1[0]);
        stepPhase = 1;
        return;
    }
    if (stepPhase != 1)
        return;
    if (HoldAtFirstFrame(*this, step1, stepTimer))
        return;
    // Entry 3 is the event time, with 0 or less for no shot, and entry 4 picks the weapon variant.
    // At 0.4 the step fires on the first frame where stepTimer has reached 0.4, and hitDone then
    // blocks a second shot. The time has to lie within the clip's duration, or the step normally
    // ends first.
    if (step1[3] > 0.0f && !hitDone && stepTimer >= step1[3])
    {
        hitDone = true;
        if (effectSpawner)
        {
            effectSpawner->SetWeaponMode(static_cast<int32_t>(step1[4]));
            effectSpawner->Attack(FireVariant(step1[4]));
        }
        return;
    }
    if (stepTimer < animator->GetClipDuration(static_cast<int32_t>(step1[0])))
        return;
    if (static_cast<int32_t>(step1[0]) == CharacterAnimatorB::pair4 && effectSpawner)
        effectSpawner->Equip();
    stepIndex += 1;
    stepPhase = 0;
    stepTimer = 0.0f;
    hitDone = false;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindD, "Assembly-CSharp", "Game", "EnemyKindD") {}
