#pragma once
// Game.EnemyKindE: kind C's fighter that pops up and sinks away instead of
// walking: it shows itself on its entry point, climbs straight to the next
// point of its group (sliding sideways to it over a second), winds up facing
// the player, attacks for a number of loops, then sinks to the following
// point to leave the battle alive. A stun in the wind-up or the attack
// interrupts it (an attack loop so cut counts as done); the battle flow's
// restart request sends it back to its wind-up. Main thread only.

#include "Game/Enemies/EnemyBase.h"

namespace Game
{
class EffectAttachment;
class EffectSpawner;

class EnemyKindE : public EnemyBase
{
    KELTO_MANAGED_CLASS(EnemyKindE, EnemyBase)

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
    // Seconds into the current vertical move: the sideways slide's factor.
    KELTO_FIELD(public, float, moveProgress);
    // Where the current vertical move began.
    KELTO_FIELD(public, KeltoEngine::Vector3, moveStart);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, ParamAppearClip);
        KELTO_FIELD(public, int32_t, ParamUnused1);
        KELTO_FIELD(public, int32_t, ParamRiseSpeed);
        KELTO_FIELD(public, int32_t, ParamWindUpTime);
        KELTO_FIELD(public, int32_t, ParamLoopTime);
        KELTO_FIELD(public, int32_t, ParamLoops);
        KELTO_FIELD(public, int32_t, ParamUnused6);
        KELTO_FIELD(public, int32_t, ParamSinkSpeed);
        KELTO_FIELD(public, int32_t, Appear);
        KELTO_FIELD(public, int32_t, Rise);
        KELTO_FIELD(public, int32_t, WindUp);
        KELTO_FIELD(public, int32_t, Attack);
        KELTO_FIELD(public, int32_t, Sink);
        KELTO_FIELD(public, int32_t, Leave);
        KELTO_FIELD(public, int32_t, Stunned);
    };
    KELTO_STATICS(StaticFields)

    enum States : int32_t
    {
        kAppear = 0,
        kRise = 1,
        kWindUp = 2,
        kAttack = 3,
        kSink = 4,
        kLeave = 5,
        kStunned = 6,
        // The shared single-stand steps' names.
        kMoveIn = kRise,
        kMoveOut = kSink,
    };

    // Positions in params.
    enum Params : int32_t
    {
        kAppearClip = 0,
        kRiseSpeed = 2,
        kWindUpTime = 3,
        kLoopTime = 4,
        kLoops = 5,
        kSinkSpeed = 7,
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
    // One frame of the climb (or the descent) to waypointPos; true on
    // arrival, which the height alone decides.
    KELTO_METHOD(public_virtual, bool, RiseToWaypoint, (float speed));
    KELTO_METHOD(public_virtual, bool, SinkToWaypoint, (float speed));

private:
    bool MoveVertically(float speed, bool up);
};
} // namespace Game
