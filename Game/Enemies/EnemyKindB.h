#pragma once
// Game.EnemyKindB: the enemy that rides animated paths instead of walking.
// It clones a target marker's path template, plays the clone's animation
// once and copies the tagged anchor inside it onto itself frame by frame:
// an entry path, then wind-up and attack loops, then a move path to a new
// place and again, until after enough attack cycles an exit path takes it
// out of the battle alive. It takes no stun. The path clone never outlives
// it. Main thread only.

#include "Game/Enemies/EnemyBase.h"

#include "ScriptingApi/Math/Rect.h"

namespace KeltoEngine
{
class Animation;
class GameObject;
class Transform;
} // namespace KeltoEngine

namespace Game
{
class EffectAttachment;

class EnemyKindB : public EnemyBase
{
    KELTO_MANAGED_CLASS(EnemyKindB, EnemyBase)

    KELTO_FIELD(public, int32_t, stepIndex);
    // 0: the step is still to be started; 1: it runs.
    KELTO_FIELD(public, int32_t, stepPhase);
    KELTO_FIELD(public, float, stepTimer);
    KELTO_FIELD(public, float, stateTimer);
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, int32_t, loopCount);
    KELTO_FIELD(public, bool, hitDone);
    // Attack states finished.
    KELTO_FIELD(public, int32_t, cycleCount);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, pathObject);
    // The tagged transform inside the clone that the enemy rides.
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, pathAnchor);
    // Without facePathThenTarget: the anchor's forward is copied.
    KELTO_FIELD(public, bool, facePathForward);
    // The anchor's rotation is copied, then the enemy turns to the player
    // for the path clip's last turnWindow seconds.
    KELTO_FIELD(public, bool, facePathThenTarget);
    KELTO_FIELD(public, Ref<KeltoEngine::Animation>, pathAnimation);
    KELTO_FIELD(public, float, pathSpeed);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, cachedTransform);
    // The screen when the enemy was made, never refreshed.
    KELTO_FIELD(public, KeltoEngine::Rect, screenRect);
    KELTO_FIELD(public, float, turnWindow);
    KELTO_FIELD(public, Ref<System::String>, pathClipName);
    KELTO_FIELD(public, Ref<EffectAttachment>, effectAttachment);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, ParamAppearClip);
        KELTO_FIELD(public, int32_t, ParamUnused1);
        KELTO_FIELD(public, int32_t, ParamPathSpeed);
        KELTO_FIELD(public, int32_t, ParamWindUpTime);
        KELTO_FIELD(public, int32_t, ParamLoopTime);
        KELTO_FIELD(public, int32_t, ParamLoops);
        KELTO_FIELD(public, int32_t, ParamCycles);
        KELTO_FIELD(public, int32_t, ParamUnused7);
        KELTO_FIELD(public, int32_t, ParamExitSpeed);
        KELTO_FIELD(public, int32_t, Appear);
        KELTO_FIELD(public, int32_t, FollowPath);
        KELTO_FIELD(public, int32_t, WindUp);
        KELTO_FIELD(public, int32_t, Attack);
        KELTO_FIELD(public, int32_t, ChoosePath);
        KELTO_FIELD(public, int32_t, Exit);
        KELTO_FIELD(public, int32_t, Leave);
    };
    KELTO_STATICS(StaticFields)

    enum States : int32_t
    {
        kAppear = 0,
        kFollowPath = 1,
        kWindUp = 2,
        kAttack = 3,
        kChoosePath = 4,
        kExit = 5,
        kLeave = 6,
    };

    // Positions in params.
    enum Params : int32_t
    {
        kAppearClip = 0,
        kPathSpeed = 2,
        kWindUpTime = 3,
        kLoopTime = 4,
        kLoops = 5,
        kCycles = 6,
        kExitSpeed = 8,
    };

    void ctor();
    static void cctor();

    KELTO_METHOD(public_override, void, Start, ());
    // Rides the anchor for a frame (the speed is not used); true once the
    // path's animation has stopped, or when there is no path to ride.
    KELTO_METHOD(public_override, bool, WalkToWaypoint, (float speed));
    // In three dimensions: the enemy may tilt towards the point.
    KELTO_METHOD(public_override, void, TurnTowards, (KeltoEngine::Vector3 point));
    // The path clone replaced by one of a marker of the group, started.
    KELTO_METHOD(public_virtual, void, SpawnPath, (int32_t group));
    KELTO_METHOD(public_virtual, void, ResetCounters, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnDestroy, ());

private:
    void PlaySteps(bool attack);
};
} // namespace Game
