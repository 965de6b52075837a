/*
 * Limits rotation by comparing quaternions rather than raw angles. Start turns the two limit
 * angles into rotations relative to the starting one, and ApplyLimit measures how far the current
 * angle lies from each, so Start must have run first.
 */
#include "Game/SceneControls/AxisRotationLimit.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void AxisRotationLimit::Start()
{
    ownTransform = get_transform();
    axisVector = axis == RotationAxis::X ? Vector3(1, 0, 0) : axis == RotationAxis::Y ? Vector3(0, 1, 0)
                                                                                       : Vector3(0, 0, 1);
    const Quaternion start = ownTransform->get_localRotation();
    minRotation = start * Quaternion::AngleAxis(minAngle, axisVector);
    maxRotation = start * Quaternion::AngleAxis(maxAngle, axisVector);
    range = maxAngle - minAngle;
}

void AxisRotationLimit::LateUpdate() { ApplyLimit(); }

void AxisRotationLimit::ApplyLimit()
{
    const int32_t index = static_cast<int32_t>(axis);
    // Euler angles may read 350 where -10 is meant; as rotations the two are the same, so the
    // comparison below needs no wrapping.
    const float angle = ownTransform->get_localRotation().get_eulerAngles().get_Item(index);
    const Quaternion about = Quaternion::AngleAxis(angle, axisVector);
    const float toMin = Quaternion::Angle(about, minRotation);
    const float toMax = Quaternion::Angle(about, maxRotation);
    // Between the limits neither distance exceeds the range. With an unrotated start and limits
    // -30 and 30 (range 60), an angle of 50 is 80 from the minimum and 20 from the maximum, so it
    // snaps to 30.
    if (!(toMin > range || toMax > range))
        return;
    Vector3 angles = ownTransform->get_localRotation().get_eulerAngles();
    angles.set_Item(index, (toMin <= toMax ? minRotation : maxRotation).get_eulerAngles().get_Item(index));
    ownTransform->set_localEulerAngles(angles);
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::RotationAxis, "Assembly-CSharp", "Game", "RotationAxis") {}
KELTO_REGISTER_CLASS(Game::AxisRotationLimit, "Assembly-CSharp", "Game", "AxisRotationLimit") {}
