/*
 * Drives one enemy through a state machine that Update steps once per frame: appear, walk to a
 * first point, wind up, advance to a second point, then attack in loops. Start must run before
 * Update, because it fills the transform that the fall check reads. The wind-up and the attack
 * share PlaySteps and the step counters, which ResetCounters zeroes when the wind-up begins, when
 * it ends and between attack loops. A fall out of the level ends the frame before the state is
 * looked at.
 */
#include "Game/Enemies/EnemyKindF.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/EnemyFighterSteps.h"
#include "Game/Enemies/EnemyKindSupport.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace EnemyKindSupport;
using namespace EnemyFighterSteps;

void EnemyKindF::ctor() { state = kAppear; }

void EnemyKindF::cctor()
{
    StaticFields& s = Statics();
    int32_t* params[] = {&s.ParamAppearClip,  &s.ParamWalkPair,      &s.ParamWalkSpeed, &s.ParamWindUpTime,
                         &s.ParamAdvancePair, &s.ParamAdvanceSpeed, &s.ParamLoopTime};
    // The position in the array becomes the value, so the order must match the enums that Update
    // uses: ParamWindUpTime stands fourth and gets 3, the same as kWindUpTime.
    for (int32_t i = 0; i < 7; ++i)
        *params[i] = i;
    int32_t* states[] = {&s.Appear, &s.WalkIn, &s.WindUp, &s.Advance, &s.Attack, &s.Stunned};
    for (int32_t i = 0; i < 6; ++i)
        *states[i] = i;
}

void EnemyKindF::Start()
{
    EnemyBase::Start();
    arriveDistance = kArriveDistance;
    StartFighter(*this);
    cachedTransform = get_transform();
}

void EnemyKindF::Stun(float damage) { EnemyBase::Stun(damage); }

void EnemyKindF::UpdateStun()
{
    EnemyBase::UpdateStun();
    // The wind-up and the advance pause through a stun; the attack goes on.
    UpdatePausingStun(*this, [](int32_t at) { return at == kWindUp || at == kAdvance; });
}

bool EnemyKindF::TryRestart() { return RestartWindUp(*this); }

void EnemyKindF::ResetCounters()
{
    stepIndex = 0;
    stepPhase = 0;
    stepTimer = 0.0f;
    stateTimer = 0.0f;
}

void EnemyKindF::Update()
{
    if (paused)
        return;
    // Runs before the switch, so a state changed by the stun already picks this frame's case.
    if (stunned)
        UpdateStun();
    // A height of exactly -10 still counts as inside the level.
    if (cachedTransform->get_position().y < kFallOutHeight)
    {
        LogInDevelopment(get_name() + " fell out of the level"_s);
        effectAttachment->SetHealth(-1.0f);
        EnemyBase::Statics().battleController->OnEnemyRemoved(get_gameObject());
        KeltoEngine::Object::Destroy(get_gameObject());
        return;
    }
    switch (state)
    {
    case kAppear:
        GetComponent<KeltoEngine::Animation>()->Play(animator->GetClipName(static_cast<int32_t>(params[kAppearClip])));
        state = kWalkIn;
        NextWaypoint(true);
        animator->SetMovePair(static_cast<int32_t>(params[kWalkPair]));
        break;
    case kWalkIn:
        if (WalkToWaypoint(params[kWalkSpeed]))
        {
            state = kWindUp;
            // Never unlocked: it fights facing the player from here on.
            animator->SetFacingLocked(true);
            // The wind-up is timed by stateTimer, so it has to begin at 0.
            ResetCounters();
        }
        // Kept outside the arrival test, so the weapon is readied on the first walking frame. The
        // flag is set even without a spawner, so this happens once either way.
        if (!weaponReady)
        {
            weaponReady = true;
            if (effectSpawner)
                effectSpawner->Equip();
        }
        break;
    case kWindUp:
        TurnTowards(EnemyBase::Statics().target->get_position());
        if (stateTimer < params[kWindUpTime])
        {
            PlaySteps(false);
            break;
        }
        ResetCounters();
        state = kAdvance;
        NextWaypoint(false);
        animator->SetMovePair(static_cast<int32_t>(params[kAdvancePair]));
        break;
    case kAdvance:
        if (WalkToWaypoint(params[kAdvanceSpeed]))
            state = kAttack;
        break;
    case kAttack:
        // The state stays kAttack; with the counters and hitDone cleared, the next frame begins a
        // new loop at step 0. No step plays on this frame.
        if (stateTimer >= params[kLoopTime])
        {
            hitDone = false;
            ResetCounters();
            break;
        }
        PlaySteps(true);
        break;
    case kStunned:
        PlayRecoverNearStunEnd(*this);
        break;
    default:
        break;
    }
}

void EnemyKindF::PlaySteps(bool attack)
{
    // A firing step arms nothing as it starts: the hit is direct.
    if (AdvanceSteps(*this, attack) != StepFrame::Running)
        return;
    if (!attack)
    {
        RunWindUpStep(*this);
        return;
    }
    RunAttackStep(
        *this,
        [this](const Ref<Array<float>>& step) {
            if (DamagePlayer(*this, step))
                effectSpawner->PlayShotSound();
        },
        [](const Ref<Array<float>>&) {});
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindF, "Assembly-CSharp", "Game", "EnemyKindF") {}
