#pragma once
// Game.EnemyKindD: walks (or flies) along the waypoints of its spawn group
// and attacks from every one but the last, where it leaves the battle
// alive. At a waypoint it loops step list 1 for a fixed time, a step firing
// the effect at its event time. A stun pauses the attack, which then goes on
// where it was; a stun while walking changes nothing. Main thread only.

#include "Game/Enemies/EnemyBase.h"

namespace Game
{
class EffectAttachment;
class EffectSpawner;

class EnemyKindD : public EnemyBase
{
    KELTO_MANAGED_CLASS(EnemyKindD, EnemyBase)

    KELTO_FIELD(public, bool, flying);
    KELTO_FIELD(public, int32_t, stepIndex);
    // 0: the step is still to be started; 1: it runs.
    KELTO_FIELD(public, int32_t, stepPhase);
    KELTO_FIELD(public, float, stepTimer);
    KELTO_FIELD(public, float, stateTimer);
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, bool, hitDone);
    KELTO_FIELD(public, bool, weaponReady);
    KELTO_FIELD(public, Ref<EffectSpawner>, effectSpawner);
    KELTO_FIELD(public, Ref<EffectAttachment>, effectAttachment);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, ParamFlying);
        KELTO_FIELD(public, int32_t, ParamUnused1);
        KELTO_FIELD(public, int32_t, ParamSpeed);
        KELTO_FIELD(public, int32_t, ParamAttackTime);
        KELTO_FIELD(public, int32_t, Begin);
        KELTO_FIELD(public, int32_t, WalkIn);
        KELTO_FIELD(public, int32_t, Attack);
        KELTO_FIELD(public, int32_t, Leave);
        KELTO_FIELD(public, int32_t, Stunned);
    };
    KELTO_STATICS(StaticFields)

    enum States : int32_t
    {
        kBegin = 0,
        kWalkIn = 2,
        kAttack = 3,
        kLeave = 5,
        kStunned = 6,
    };

    void ctor();
    static void cctor();

    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Stun, (float damage));
    KELTO_METHOD(public_override, void, UpdateStun, ());
    KELTO_METHOD(public_virtual, void, ResetCounters, ());
    KELTO_METHOD(public_virtual, void, Update, ());

private:
    // Positions in params.
    enum Params : int32_t
    {
        kFlying = 0,
        kSpeed = 2,
        kAttackTime = 3,
    };
    static constexpr float kFlyingArriveDistance = 1.2f;

    void PlaySteps();
};
} // namespace Game
