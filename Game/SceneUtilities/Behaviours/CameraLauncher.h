#pragma once
// Game.CameraLauncher: when launch is raised, clears it and clones
// projectilePrefab at its own pose, giving the clone's rigid body as
// velocity one step of critically damped smoothing from its own position
// towards the main camera; the damping's velocity state carries over to the
// next launch. A missing prefab, camera or body raises in that frame; the
// cleared flag means the launch is not retried. Thread: main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
using namespace Aotrun;

class CameraLauncher : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CameraLauncher, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, projectilePrefab);
    // Raised from outside to launch once.
    KELTO_FIELD(public, bool, launch);
    // Default 0.3.
    KELTO_FIELD(public, float, smoothTime);
    // The damping's velocity, kept between launches.
    KELTO_FIELD(public, KeltoEngine::Vector3, dampVelocity);

    static constexpr const char* LaunchLogPrefix = "Launched at ";

    void ctor();

private:
    void Update();
};
} // namespace Game
