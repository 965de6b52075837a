#pragma once
// Game.CameraLensZoom: zooms the main camera by its lens value (the field
// of view of a perspective camera, the size of an orthographic one).
// Callers ask for relative changes with Zoom; the value is clamped to 10-50
// degrees (perspective) or 20-75 (orthographic), and StepIfAnimating eases
// the camera there, or snaps it with damped off. After a projection change,
// ReadCameraLens takes the camera's value and limits again.
//
// The lens is read on awake, so a sequencer that disables this behaviour
// finds its limits set. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class CameraLensZoom : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CameraLensZoom, KeltoEngine::ScriptBehaviour)

    // Within the limits after every Zoom.
    KELTO_FIELD(public, float, requested);
    KELTO_FIELD(public, float, minValue);
    KELTO_FIELD(public, float, maxValue);
    // Seconds.
    KELTO_FIELD(public, float, dampTime);
    KELTO_FIELD(public, bool, damped);
    // What the camera was last given.
    KELTO_FIELD(public, float, current);
    KELTO_FIELD(public, float, goal);
    KELTO_FIELD(public, float, dampSpeed);
    KELTO_FIELD(public, bool, animating);

    void ctor();
    void Awake();
    KELTO_METHOD(public, void, StepIfAnimating, ());
    KELTO_METHOD(public, void, ReadCameraLens, ());
    // A positive delta widens the view.
    KELTO_METHOD(public, void, Zoom, (float delta));
    KELTO_METHOD(public, void, StepZoom, ());
};
} // namespace Game
