#pragma once
// Game.EnemyKindF: the walking fighter that comes forward and stays: it
// walks to the next waypoint of its group (preparing its weapon once), winds
// up facing the player, advances to the following waypoint with another
// move clip and attacks there in loops for as long as it lives. A stun in
// the wind-up or the advance pauses it; one that falls out of the level
// (below -10) leaves the battle alive. The battle flow's restart request
// sends it back to its wind-up. Main thread only.

#include "Game/Enemies/EnemyBase.h"

namespace KeltoEngine
{
class Transform;
}

namespace Game
{
class EffectAttachment;
class EffectSpawner;

class EnemyKindF : public EnemyBase
{
    KELTO_MANAGED_CLASS(EnemyKindF, EnemyBase)

    KELTO_FIELD(public, int32_t, stepIndex);
    // 0: the step is still to be started; 1: it runs.
    KELTO_FIELD(public, int32_t, stepPhase);
    KELTO_FIELD(public, float, stepTimer);
    KELTO_FIELD(public, float, stateTimer);
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, bool, hitDone);
    // Once in the enemy's life.
    KELTO_FIELD(public, bool, weaponReady);
    KELTO_FIELD(public, Ref<EffectSpawner>, effectSpawner);
    KELTO_FIELD(public, Ref<EffectAttachment>, effectAttachment);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, cachedTransform);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, ParamAppearClip);
        KELTO_FIELD(public, int32_t, ParamWalkPair);
        KELTO_FIELD(public, int32_t, ParamWalkSpeed);
        KELTO_FIELD(public, int32_t, ParamWindUpTime);
        KELTO_FIELD(public, int32_t, ParamAdvancePair);
        KELTO_FIELD(public, int32_t, ParamAdvanceSpeed);
        KELTO_FIELD(public, int32_t, ParamLoopTime);
        KELTO_FIELD(public, int32_t, Appear);
        KELTO_FIELD(public, int32_t, WalkIn);
        KELTO_FIELD(public, int32_t, WindUp);
        KELTO_FIELD(public, int32_t, Advance);
        KELTO_FIELD(public, int32_t, Attack);
        KELTO_FIELD(public, int32_t, Stunned);
    };
    KELTO_STATICS(StaticFields)

    enum States : int32_t
    {
        kAppear = 0,
        kWalkIn = 1,
        kWindUp = 2,
        kAdvance = 3,
        kAttack = 4,
        kStunned = 5,
    };

    // Positions in params.
    enum Params : int32_t
    {
        kAppearClip = 0,
        kWalkPair = 1,
        kWalkSpeed = 2,
        kWindUpTime = 3,
        kAdvancePair = 4,
        kAdvanceSpeed = 5,
        kLoopTime = 6,
    };

    // A point closer than this is reached.
    static constexpr float kArriveDistance = 0.8f;
    // Below this height the enemy has fallen out of the level.
    static constexpr float kFallOutHeight = -10.0f;

    void ctor();
    static void cctor();

    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Stun, (float damage));
    KELTO_METHOD(public_override, void, UpdateStun, ());
    // Back to the wind-up from the wind-up or the attack.
    KELTO_METHOD(public_override, bool, TryRestart, ());
    KELTO_METHOD(public_virtual, void, ResetCounters, ());
    KELTO_METHOD(public_virtual, void, Update, ());

private:
    void PlaySteps(bool attack);
};
} // namespace Game
