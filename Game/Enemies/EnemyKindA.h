#pragma once
// Game.EnemyKindA: walks the waypoints of its spawn group and fights from
// them: at each it faces the player through a wind-up (step list 1), then
// attacks for a number of loops (step list 2, restarted each loop) whose
// firing step fires the weapon effect and may hurt the player directly. A
// projectile attack can be broken off by enough damage; after enough visits
// it walks to its exit and leaves the battle alive. A stun interrupts the
// wind-up or the attack (the loop is then abandoned). Main thread only.

#include "Game/Enemies/EnemyBase.h"

namespace Game
{
class EffectAttachment;
class EffectSpawner;

class EnemyKindA : public EnemyBase
{
    KELTO_MANAGED_CLASS(EnemyKindA, EnemyBase)

    KELTO_FIELD(public, int32_t, stepIndex);
    // 0: the step is still to be started; 1: it runs.
    KELTO_FIELD(public, int32_t, stepPhase);
    // Since the step started; in Broken, since the broken clip started.
    KELTO_FIELD(public, float, stepTimer);
    KELTO_FIELD(public, float, stateTimer);
    KELTO_FIELD(public, int32_t, visitCount);
    // Kept when the route turned back to its start; the exit is the point after it.
    KELTO_FIELD(public, int32_t, savedWaypointId);
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, int32_t, loopCount);
    KELTO_FIELD(public, bool, hitDone);
    KELTO_FIELD(public, bool, weaponReady);
    // A projectile was fired during this visit.
    KELTO_FIELD(public, bool, breakable);
    KELTO_FIELD(public, Ref<EffectSpawner>, effectSpawner);
    KELTO_FIELD(public, Ref<EffectAttachment>, effectAttachment);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, ParamAppearClip);
        KELTO_FIELD(public, int32_t, ParamUnused1);
        KELTO_FIELD(public, int32_t, ParamWalkSpeed);
        KELTO_FIELD(public, int32_t, ParamWindUpTime);
        KELTO_FIELD(public, int32_t, ParamLoopTime);
        KELTO_FIELD(public, int32_t, ParamLoops);
        KELTO_FIELD(public, int32_t, ParamUnused6);
        KELTO_FIELD(public, int32_t, ParamExitSpeed);
        KELTO_FIELD(public, int32_t, ParamVisits);
        KELTO_FIELD(public, int32_t, ParamBrokenClip);
        KELTO_FIELD(public, int32_t, Appear);
        KELTO_FIELD(public, int32_t, WalkIn);
        KELTO_FIELD(public, int32_t, WindUp);
        KELTO_FIELD(public, int32_t, Attack);
        KELTO_FIELD(public, int32_t, Broken);
        KELTO_FIELD(public, int32_t, Exit);
        KELTO_FIELD(public, int32_t, Leave);
        KELTO_FIELD(public, int32_t, Stunned);
    };
    KELTO_STATICS(StaticFields)

    enum States : int32_t
    {
        kAppear = 0,
        kWalkIn = 1,
        kWindUp = 2,
        kAttack = 3,
        kBroken = 4,
        kExit = 5,
        kLeave = 6,
        kStunned = 7,
    };

    // Positions in params.
    enum Params : int32_t
    {
        kAppearClip = 0,
        kWalkSpeed = 2,
        kWindUpTime = 3,
        kLoopTime = 4,
        kLoops = 5,
        kExitSpeed = 7,
        kVisits = 8,
        kBrokenClip = 9,
    };

    void ctor();
    static void cctor();

    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Stun, (float damage));
    KELTO_METHOD(public_override, void, UpdateStun, ());
    KELTO_METHOD(public_virtual, void, ResetCounters, ());
    KELTO_METHOD(public_virtual, void, ResetAttack, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // Ends a visit: on to the next waypoint, or to the exit.
    KELTO_METHOD(public_virtual, void, MoveOn, ());

private:
    void PlaySteps(bool attack);
    void RunAttackStep(const Ref<Array<float>>& step);
    void LogFiringStep();
    bool IsFiringStep(const Ref<Array<float>>& step) const;
};
} // namespace Game
