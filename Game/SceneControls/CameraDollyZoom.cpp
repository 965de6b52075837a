/*
 * Each late update turns the requested dolly into a camera position in three stages: clamp the
 * request, shorten it if the line from the pivot is blocked, then ease or jump the applied offset
 * towards the result. Offsets are measured from the local position stored in Start, so they do not
 * add up from frame to frame.
 */
#include "Game/SceneControls/CameraDollyZoom.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void CameraDollyZoom::ctor()
{
    dollyMin = -5;
    dollyMax = 5;
    dampTime = 1;
}

void CameraDollyZoom::Start()
{
    ownTransform = get_transform();
    restLocalPosition = ownTransform->get_localPosition();
    // Starting at the requested offset avoids easing in from zero on the first frame.
    appliedDolly = dolly;
}

void CameraDollyZoom::LateUpdate() { UpdateDolly(); }

void CameraDollyZoom::UpdateDolly()
{
    dolly = Mathf::Clamp(dolly, dollyMin, dollyMax);
    const Vector3 start = pivot->get_position();
    Ref<Transform> rig = ownTransform->get_parent();
    const Vector3 forward = ownTransform->get_forward();
    // The offset is a world direction, so it is brought into the rig's space before being added to
    // a local position.
    const Vector3 wanted = restLocalPosition + rig->InverseTransformDirection(forward * dolly);
    const Vector3 end = rig->TransformPoint(wanted);
    RaycastHit hit;
    if (Physics::Linecast(start, end, hit, kBlockingLayers))
        allowedDolly = (hit.get_point() + forward - rig->TransformPoint(restLocalPosition)).get_magnitude();
    else
        allowedDolly = dolly;
    // The distance derived from a hit is not bound by the limits, so it is clamped again.
    allowedDolly = Mathf::Clamp(allowedDolly, dollyMin, dollyMax);
    // With alwaysDamp off, going from 2 to 5 happens in this frame, while going from 2 to -1 is
    // eased.
    if (alwaysDamp || allowedDolly - appliedDolly <= 0)
        appliedDolly = Mathf::DampTowards(appliedDolly, allowedDolly, dollySpeed, dampTime);
    else
        appliedDolly = allowedDolly;
    ownTransform->set_localPosition(restLocalPosition + rig->InverseTransformDirection(forward * appliedDolly));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CameraDollyZoom, "Assembly-CSharp", "Game", "CameraDollyZoom") {}
