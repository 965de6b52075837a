/*
 * Projects the target's position through a camera each frame and writes the viewport point to this
 * object's own transform. The camera and both transforms are looked up once at start, so a later
 * change of preferMainCamera or chosenCamera has no effect.
 */
#include "Game/SceneUtilities/Behaviours/ViewportFollower.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Mathf;
using KeltoEngine::Vector3;

namespace
{
// Targets behind the camera or nearer than this are projected at it.
constexpr float kNearestDepth = 1.0f;
} // namespace

void ViewportFollower::ctor()
{
    lift = Vector3(0, 1, 0);
    viewMargin = 0.05f;
    preferMainCamera = true;
}

void ViewportFollower::Start()
{
    ownTransform = get_transform();
    viewCamera = preferMainCamera ? KeltoEngine::Camera::get_main() : chosenCamera;
    cameraTransform = viewCamera->get_transform();
}

void ViewportFollower::Update()
{
    if (!keepInView)
    {
        ownTransform->set_position(viewCamera->WorldToViewportPoint(followed->get_position() + lift));
        return;
    }
    Vector3 local = cameraTransform->InverseTransformPoint(followed->get_position());
    // A target 4 units behind the camera (z = -4) is taken as 1 unit in front, keeping its
    // sideways offset. The lift is added after this step.
    local.z = Mathf::Max(local.z, kNearestDepth);
    const Vector3 world = cameraTransform->TransformPoint(local + lift);
    ownTransform->set_position(viewCamera->WorldToViewportPoint(world));
    Vector3 placed = ownTransform->get_position();
    // The default margin of 0.05 keeps x and y within 0.05..0.95; z stays as projected.
    placed.x = Mathf::Clamp(placed.x, viewMargin, 1.0f - viewMargin);
    placed.y = Mathf::Clamp(placed.y, viewMargin, 1.0f - viewMargin);
    ownTransform->set_position(placed);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ViewportFollower, "Assembly-CSharp", "Game", "ViewportFollower") {}
