/*
 * Runs a fighter that makes one stand, with nearly all of the work handed to shared helpers that
 * take this object and use its state, timers and params. The class itself adds the two moves, the
 * choice of weapon variant and the reset of its step counters.
 */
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
    // The index is the value in both loops, so the lists have to follow the enums: the last state,
    // Stunned, gets 6, as kStunned does.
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
    // The moves are passed as lambdas on this object, so the speeds are read from params when the
    // helper calls them, which needs Start to have run.
    UpdateSingleStand(
        *this, [this] { return WalkToWaypoint(params[kWalkSpeed]); },
        [this] { return WalkToWaypoint(params[kExitSpeed]); }, FireVariant);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindC, "Assembly-CSharp", "Game", "EnemyKindC") {}
