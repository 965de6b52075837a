#pragma once
// Game.TouchPanOnPlane: on the main camera's object, pans the camera with a
// finger dragged across a fixed plane. A drag counts only when its first
// frame's ray hits an object with the pick tag; from then on the camera is
// shifted so that the plane point that was under the finger stays under it,
// until a frame without touches. Only the first touch of a frame counts.
//
// The camera scene's sequencer runs UpdatePan itself (this behaviour
// disabled); the plane is built on awake, so it exists either way. Main
// thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Plane.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
using namespace Aotrun;

class TouchPanOnPlane : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TouchPanOnPlane, KeltoEngine::ScriptBehaviour)

    // The pan plane, set by the scene (the normal need not be unit length).
    KELTO_FIELD(public, KeltoEngine::Vector3, planePoint);
    KELTO_FIELD(public, KeltoEngine::Vector3, planeNormal);
    KELTO_FIELD(public, KeltoEngine::Plane, panPlane);
    // A drag began on a tagged object and no touch-free frame has come since.
    KELTO_FIELD(public, bool, panning);
    // The plane point under the finger when the drag began.
    KELTO_FIELD(public, KeltoEngine::Vector3, grabPoint);

    void Awake();
    KELTO_METHOD(public, void, BuildPlane, ());
    KELTO_METHOD(public, void, UpdatePan, ());

private:
    // Where ray meets the plane; its origin when the plane is parallel or
    // behind.
    KeltoEngine::Vector3 PlanePoint(const KeltoEngine::Ray& ray) const;
};
} // namespace Game
