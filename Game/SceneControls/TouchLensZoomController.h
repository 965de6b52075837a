#pragma once
// Game.TouchLensZoomController: the camera-only twin of TouchWalkController.
// The same gesture state machine, without a character: a pinch zooms the
// main camera's CameraLensZoom, a twist does nothing to the camera, and a
// lone finger held past tapWindow (or lifted) just starts the gesture over.
// Two screen buttons zoom by fixed steps (CheckZoomButtons, which the camera
// scene's sequencer runs each frame while this behaviour is disabled).
//
// The lens reference is taken on awake, so it is there whether or not the
// behaviour is enabled. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Vector2.h"

namespace KeltoEngine
{
class GUIElement;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class CameraLensZoom;

KELTO_ENUM(TouchLensZoomState, int32_t, Idle = 0, OneFinger = 1, TwoFingers = 2, Pinching = 3, Twisting = 4,
           Lifting = 5)

class TouchLensZoomController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TouchLensZoomController, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, zoomInArea);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, zoomOutArea);
    // Seconds a lone finger is held before the gesture starts over.
    KELTO_FIELD(public, float, tapWindow);
    KELTO_FIELD(public, bool, pinchEnabled);
    KELTO_FIELD(public, float, pinchThreshold);
    // Lens units per pixel of pinch per second.
    KELTO_FIELD(public, float, pinchRate);
    KELTO_FIELD(public, bool, twistEnabled);
    KELTO_FIELD(public, float, twistThresholdDegrees);
    KELTO_FIELD(public, Ref<CameraLensZoom>, lensZoom);
    KELTO_FIELD(public, TouchLensZoomState, gestureState);
    KELTO_FIELD(public, Ref<Array<int32_t>>, trackedFingerIds);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, trackedStartPositions);
    KELTO_FIELD(public, Ref<Array<int32_t>>, trackedStartFrames);
    KELTO_FIELD(public, float, firstDownTime);

    void ctor();
    void Awake();
    KELTO_METHOD(public, void, DisableControls, ());
    KELTO_METHOD(public, void, ApplyCameraGesture, (KeltoEngine::Touch first, KeltoEngine::Touch second));
    KELTO_METHOD(public, void, ResetGesture, ());
    KELTO_METHOD(public, void, TrackTouches, ());
    // Touch 0 ending on zoomInArea zooms by +5, else on zoomOutArea by -5.
    KELTO_METHOD(public, void, CheckZoomButtons, ());

private:
    void Update();
};
} // namespace Game

KELTO_VALUE_TYPE(Game::TouchLensZoomState)
