#pragma once
// Game.TargetFollower: keeps its object on another: every frame, after the
// frame's updates have moved the target, it copies the target's world
// position and, as configured, its whole world rotation or only its forward
// direction (then turned upright, about the world up axis).
//
// Without a target each frame's follow raises NullReferenceException and
// the object stays where it is. Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class TargetFollower : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TargetFollower, KeltoEngine::ScriptBehaviour)

public:
    // The transform followed, set in the scene.
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, target);
    // Copy the target's forward direction (only while followRotation is off).
    KELTO_FIELD(public, bool, followForward);
    // Copy the target's whole world rotation.
    KELTO_FIELD(public, bool, followRotation);
    // The component's own transform, cached at start.
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);

    KELTO_METHOD(public, void, CacheTransform, ());
    KELTO_METHOD(public, void, FollowTarget, ());

private:
    void Start();
    void LateUpdate();
};
} // namespace Game
