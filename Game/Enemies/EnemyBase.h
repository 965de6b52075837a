#pragma once
// Game.EnemyBase: what the six enemy kinds share. The record code and the
// behaviour lists from the game data, the route of spawn points the enemy
// walks (entry point 0, then rising ids in a loop), the movement primitives
// (turning on the heading, walking with the character controller's simple
// move, flying straight, arriving at or passing a point), the line of sight
// to the player, the battle pause flag, the hit stun and the blast reaction.
// The kinds run their state machines on top and call Start first from their
// own Start. Main thread only; the two statics are shared by every enemy.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoScript::Lang
{
class KeltoScriptArray;
}

namespace KeltoEngine
{
class Transform;
}

namespace Game
{
using namespace Aotrun;

class BattleController;
class CharacterAnimator;
class SpawnPoint;

class EnemyBase : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EnemyBase, KeltoEngine::ScriptBehaviour)

    // Lists 0-2 of the behaviour entry; the kinds convert them.
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, paramList);
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, stepList1);
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, stepList2);
    KELTO_FIELD(public, Ref<Array<float>>, params);
    KELTO_FIELD(public, Ref<Array<float>>, step1);
    KELTO_FIELD(public, Ref<Array<float>>, step2);
    KELTO_FIELD(public, int32_t, lastStepClip);
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, stepEntry);
    KELTO_FIELD(public, int32_t, spawnGroup);
    KELTO_FIELD(public, int32_t, waypointId);
    KELTO_FIELD(public, Ref<SpawnPoint>, waypoint);
    KELTO_FIELD(public, KeltoEngine::Vector3, waypointPos);
    // Set once facing the travel direction within 10 degrees; a larger angle
    // after that means the point was passed.
    KELTO_FIELD(public, bool, facingWaypoint);
    // Record group = code / 100, index = code % 100.
    KELTO_FIELD(public, int32_t, enemyCode);
    KELTO_FIELD(public, Ref<CharacterAnimator>, animator);
    KELTO_FIELD(public, float, turnSpeed);
    KELTO_FIELD(public, float, sightRange);
    KELTO_FIELD(public, float, arriveDistance);
    KELTO_FIELD(public, bool, paused);
    KELTO_FIELD(public, bool, stunnable);
    KELTO_FIELD(public, bool, stunned);
    KELTO_FIELD(public, bool, stunAnimPending);
    KELTO_FIELD(public, float, stunTimer);
    KELTO_FIELD(public, int32_t, stunMinTime);
    KELTO_FIELD(public, int32_t, stunDamageOffset);
    KELTO_FIELD(public, int32_t, stateBeforeStun);
    KELTO_FIELD(public, int32_t, clipBeforeStun);
    // The blast reaction (explosions): off unless a kind switches it on.
    KELTO_FIELD(public, bool, reactsToBlast);
    KELTO_FIELD(public, bool, blastHit);
    KELTO_FIELD(public, bool, blastAnimPending);
    KELTO_FIELD(public, float, blastTime);
    KELTO_FIELD(public, float, blastOffset);
    KELTO_FIELD(public, float, blastMinimum);
    KELTO_FIELD(public, int32_t, stateBeforeBlast);
    KELTO_FIELD(public, int32_t, clipBeforeBlast);
    // What the last CheckVisibility found.
    KELTO_FIELD(public, bool, visible);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<KeltoEngine::Transform>, target);
        KELTO_FIELD(public, Ref<BattleController>, battleController);
    };
    KELTO_STATICS(StaticFields)

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, LoadRecord, ());
    KELTO_METHOD(public_virtual, void, NextWaypoint, (bool randomize));
    // True once arrived (or passed).
    KELTO_METHOD(public_virtual, bool, WalkToWaypoint, (float speed));
    KELTO_METHOD(public_virtual, bool, FlyToWaypoint, (float speed));
    KELTO_METHOD(public_virtual, bool, CanSeeTarget, ());
    KELTO_METHOD(public_virtual, void, Notify, ());
    KELTO_METHOD(public_virtual, void, TurnTowards, (KeltoEngine::Vector3 point));
    // True while still on the way.
    KELTO_METHOD(public_virtual, bool, MoveTowardsPoint, (KeltoEngine::Vector3 point, float speed));
    KELTO_METHOD(public_virtual, bool, MoveTowards,
                 (bool useSimpleMove, bool planar, KeltoEngine::Vector3 point, float speed));
    KELTO_METHOD(public_virtual, void, Pause, ());
    KELTO_METHOD(public_virtual, void, Resume, ());
    KELTO_METHOD(public_virtual, void, Stun, (float damage));
    KELTO_METHOD(public_virtual, void, UpdateStun, ());
    KELTO_METHOD(public_virtual, bool, TryRestart, ());
    KELTO_METHOD(public_virtual, void, ApplyBlast, (float value));
    KELTO_METHOD(public_virtual, bool, IsVisible, ());
    KELTO_METHOD(public_virtual, void, CheckVisibility, ());

private:
    void TellAnimator(float speed);
    void FaceAlong(KeltoEngine::Vector3 direction);
};
} // namespace Game
