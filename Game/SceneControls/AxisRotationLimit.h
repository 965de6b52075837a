#pragma once
// Game.AxisRotationLimit: keeps an object's local rotation about one of its
// local axes between minAngle and maxAngle degrees from the rotation it had
// at start. ApplyLimit runs on the late update, after whatever turned the
// object in the frame, and snaps an angle outside the range to the nearer
// limit (the lower one on a tie). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

KELTO_ENUM(RotationAxis, int32_t, X = 0, Y = 1, Z = 2)

class AxisRotationLimit : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AxisRotationLimit, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, RotationAxis, axis);
    // Degrees from the start rotation.
    KELTO_FIELD(public, float, minAngle);
    KELTO_FIELD(public, float, maxAngle);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, KeltoEngine::Vector3, axisVector);
    KELTO_FIELD(public, KeltoEngine::Quaternion, minRotation);
    KELTO_FIELD(public, KeltoEngine::Quaternion, maxRotation);
    // maxAngle - minAngle, degrees.
    KELTO_FIELD(public, float, range);

    void Start();
    KELTO_METHOD(public, void, ApplyLimit, ());

private:
    void LateUpdate();
};
} // namespace Game

KELTO_VALUE_TYPE(Game::RotationAxis)
