#include "Game/Enemies/EnemyKindC.h"

#include "Game/Battle/BattleController.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyFighterSteps.h"
#include "Game/Enemies/EnemyKindSupport.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace EnemyKindSupport;
using namespace EnemyFighterSteps;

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
    StartFighter(*this);
}

void EnemyKindC::Stun(float damage) { EnemyBase::Stun(damage); }

void EnemyKindC::UpdateStun()
{
    EnemyBase::UpdateStun();
    UpdateFighterStun(*this);
}

bool EnemyKindC::TryRestart() { return RestartWindUp(*this); }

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
    if (!AdvanceFighterSteps(*this, attack, false))
        return;
    if (!attack)
    {
        RunWindUpStep(*this);
        return;
    }
    RunAttackStep(
        *this,
        [this](const Ref<Array<float>>& step) {
            if (effectSpawner)
            {
                effectSpawner->SetWeaponMode(static_cast<int32_t>(step[4]));
                effectSpawner->Attack(FireVariant(step[4]));
            }
            DamagePlayer(*this, step);
        },
        [this](const Ref<Array<float>>& step) {
            if (step[0] == static_cast<float>(CharacterAnimatorB::pair4) && effectSpawner)
                effectSpawner->Equip();
        });
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindC, "Assembly-CSharp", "Game", "EnemyKindC") {}
