#pragma once
// Game.MouseDragOnPlane: a pointer tool. A press of mouse button 0 picks the
// object under the pointer (a main-camera ray of 100 units, every layer but
// 2), dragging moves it on a plane through its position, release drops it.
// Keys Z, X and Y choose the plane's normal for the next pick. Every pick
// writes log lines (every build). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Plane.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Physics/RaycastHit.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class MouseDragOnPlane : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MouseDragOnPlane, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, KeltoEngine::Ray, pickRay);
    KELTO_FIELD(public, KeltoEngine::RaycastHit, pickHit);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, picked);
    KELTO_FIELD(public, KeltoEngine::Plane, dragPlane);
    // Normal of the next pick's plane; (0, 1, 0) by default.
    KELTO_FIELD(public, KeltoEngine::Vector3, planeNormal);
    KELTO_FIELD(public, KeltoEngine::Vector3, grabOffset);
    // Written by every plane test, 0 when the ray runs parallel to it.
    KELTO_FIELD(public, float, planeDistance);

    static constexpr float kPickDistance = 100;

    void ctor();
    KELTO_METHOD(public, void, UpdateDrag, ());

private:
    void Update();
};
} // namespace Game
