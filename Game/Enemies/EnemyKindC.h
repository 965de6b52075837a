#pragma once
// Game.EnemyKindC: kind A's fighter for a single stand: it walks to the next
// waypoint of its group (readying its weapon once in its life), winds up
// facing the player, attacks for a number of loops and walks on to the
// following waypoint to leave the battle alive. Damage only stuns it (no
// break-off). The battle flow's restart request sends it back to its
// wind-up. Main thread only.

#include "Game/Enemies/EnemyBase.h"

namespace Game
{
class EffectAttachment;
class EffectSpawner;

class EnemyKindC : public EnemyBase
{
    KELTO_MANAGED_CLASS(EnemyKindC, EnemyBase)

    KELTO_FIELD(public, int32_t, stepIndex);
    // 0: the step is still to be started; 1: it runs.
    KELTO_FIELD(public, int32_t, stepPhase);
    KELTO_FIELD(public, float, stepTimer);
    KELTO_FIELD(public, float, stateTimer);
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, int32_t, loopCount);
    KELTO_FIELD(public, bool, hitDone);
    // Once in the enemy's life.
    KELTO_FIELD(public, bool, weaponReady);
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
        KELTO_FIELD(public, int32_t, Appear);
        KELTO_FIELD(public, int32_t, WalkIn);
        KELTO_FIELD(public, int32_t, WindUp);
        KELTO_FIELD(public, int32_t, Attack);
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
        kExit = 4,
        kLeave = 5,
        kStunned = 6,
        // The shared single-stand steps' names.
        kMoveIn = kWalkIn,
        kMoveOut = kExit,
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
    };

    void ctor();
    static void cctor();

    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Stun, (float damage));
    KELTO_METHOD(public_override, void, UpdateStun, ());
    // Back to the wind-up from the wind-up or the attack.
    KELTO_METHOD(public_override, bool, TryRestart, ());
    KELTO_METHOD(public_virtual, void, ResetCounters, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
