/*
 * Runs an enemy that walks to a stand, winds up, attacks for a number of loops and walks on to
 * another stand until its visits are used up, then exits and leaves the battle. Update advances
 * one state a frame; PlaySteps plays the wind-up or attack list through the shared step helpers,
 * and MoveOn picks the next stand or the exit. Enough damage taken during an attack can break it
 * off early through the broken state. The params array supplies the times, speeds and counts, so
 * Start must have filled it before the first Update.
 */
#include "Game/Enemies/EnemyKindA.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyFighterSteps.h"
#include "Game/Enemies/EnemyKindSupport.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace EnemyKindSupport;
using namespace EnemyFighterSteps;

void EnemyKindA::ctor() { state = kAppear; }

void EnemyKindA::cctor()
{
    // An entry's place in the table is its value, so moving one renumbers those after it:
    // ParamWalkSpeed gets 2 and ParamBrokenClip 9. The loop bound has to match the table's length.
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
    // Goes first because StartFighter lifts the enemy from the position that the base has just
    // set.
    EnemyBase::Start();
    StartFighter(*this);
}

void EnemyKindA::Stun(float damage) { EnemyBase::Stun(damage); }

void EnemyKindA::UpdateStun()
{
    // The countdown comes first, so a stun that runs out is seen by the next call and the saved
    // state returns in the same frame.
    EnemyBase::UpdateStun();
    UpdateFighterStun(*this);
}

void EnemyKindA::ResetCounters()
{
    // Rewinds the step list and the period; loopCount and hitDone are left to the callers.
    stepIndex = 0;
    stepPhase = 0;
    stepTimer = 0.0f;
    stateTimer = 0.0f;
}

void EnemyKindA::ResetAttack()
{
    ResetCounters();
    // Lets kWalkIn ready the weapon again on the way to the next stand.
    weaponReady = false;
    hitDone = false;
    breakable = false;
    loopCount = 0;
}

void EnemyKindA::Update()
{
    // A pause also stops the stun countdown, since UpdateStun is called below it.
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
        // stateTimer grows inside PlaySteps, even after the last step, so the period ends on time
        // however long the list is.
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
        // Checked before a loop starts: with a value of 2, loops 0 and 1 run and the enemy moves
        // on when loopCount reaches 2.
        if (static_cast<float>(loopCount) >= params[kLoops])
        {
            MoveOn();
            break;
        }
        // The period cuts off a step that is still running, so hitDone is cleared here for the
        // next loop's shot.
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
        // RunAttackStep zeroed stepTimer on the way in, so it now times the broken clip. Loops
        // still to come are dropped.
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
    // The count goes up first: with a value of 2, the first two calls lead to another stand and
    // the third to the exit.
    if (static_cast<float>(visitCount) > params[kVisits])
    {
        state = kExit;
        animator->SetFacingLocked(false);
        // Picks up the route from where it last wrapped, so the exit leads to the point that the
        // stands left out.
        waypointId = savedWaypointId;
        NextWaypoint(false);
        return;
    }
    // No point above the next one: the route starts again from its first waypoint.
    if (SpawnPoint::NextId(spawnGroup, waypointId + 1) == 0)
    {
        // With ids 0 to 4, an enemy at 3 saves 3 and restarts from 0, so its next stand is 1 and
        // point 4 is kept for the exit.
        savedWaypointId = waypointId;
        waypointId = 0;
    }
    state = kWalkIn;
    animator->SetFacingLocked(false);
    NextWaypoint(true);
    // Clears loopCount too; otherwise the next attack would end at once.
    ResetAttack();
}

bool EnemyKindA::IsFiringStep(const Ref<Array<float>>& step) const
{
    return step[0] == static_cast<float>(CharacterAnimatorB::pair0);
}

void EnemyKindA::PlaySteps(bool attack)
{
    if (!AdvanceFighterSteps(*this, attack, true))
        return;
    if (attack)
        RunAttackStep(step2);
    else
        RunWindUpStep(*this);
}

// Takes one branch a frame. The empty branches just wait, but still reach the log at the end.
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
            // Just these two modes open the attack to being broken off, and it stays open over
            // later loops until ResetAttack.
            if (step[4] == 2.0f || step[4] == 3.0f)
                breakable = true;
        }
        if (step[5] == 1.0f)
            EnemyBase::Statics().battleController->TakeDamage(static_cast<float>(effectAttachment->GetAttack()));
    }
    else if (effectAttachment && firing && breakable && effectAttachment->IsThresholdReached())
    {
        // Reached from the frame after the shot at the earliest, as the firing branch comes first.
        // The threshold concerns damage since the attack began, where Update reset it.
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
        // The weapon is prepared again as this step ends, before the next one starts.
        if (pair == CharacterAnimatorB::pair4 && effectSpawner)
            PrepareWeapon(*effectSpawner, true);
        stepIndex += 1;
        stepPhase = 0;
        stepTimer = 0.0f;
        // Without this, a second firing step in the list would never fire.
        hitDone = false;
    }
    if (firing)
        LogFiringStep();
}

void EnemyKindA::LogFiringStep()
{
    // Returns before the texts are built, so other builds don't pay for them on each firing frame.
    if (!KeltoEngine::Debug::get_isDebugBuild())
        return;
    KeltoEngine::Debug::Log(System::String::Concat(get_name(), " effect mode "_s, BoxValue(effectSpawner->GetWeaponMode())));
    KeltoEngine::Debug::Log(
        System::String::Concat(get_name(), " broken "_s, BoxValue(effectAttachment->IsThresholdReached())));
    KeltoEngine::Debug::Log(System::String::Concat(get_name(), " fired "_s, BoxValue(hitDone)));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindA, "Assembly-CSharp", "Game", "EnemyKindA") {}
