/*
 * Passes this controller to TouchGesture::Track on update and turns a pinch into zoom calls on the
 * main camera's lens. ApplyCameraGesture acts on gestureState and two touches, while
 * CheckZoomButtons bypasses the gesture state and drives the same lens directly. Both need the
 * reference that Awake fetches.
 */
#include "Game/SceneControls/TouchLensZoomController.h"

#include "Game/SceneControls/CameraLensZoom.h"
#include "Game/SceneControls/TouchGesture_Local.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void TouchLensZoomController::ctor()
{
    tapWindow = 0.25f;
    pinchEnabled = true;
    pinchThreshold = 25;
    pinchRate = 1.5f;
    twistThresholdDegrees = 10;
    // One slot per finger in all three arrays. ResetGesture writes to slots 0 and 1, so they must
    // exist before Awake calls it.
    trackedFingerIds = Array<int32_t>::New(2);
    trackedStartPositions = Array<Vector2>::New(2);
    trackedStartFrames = Array<int32_t>::New(2);
}

void TouchLensZoomController::Awake()
{
    lensZoom = Camera::get_main()->GetComponent<CameraLensZoom>();
    ResetGesture();
}

void TouchLensZoomController::Update() { TrackTouches(); }

void TouchLensZoomController::DisableControls() { set_enabled(false); }

void TouchLensZoomController::ApplyCameraGesture(Touch first, Touch second)
{
    // A twist has no effect on the camera here.
    if (twistEnabled && gestureState == TouchLensZoomState::Twisting)
        return;
    // With pinchRate at 1.5, a PinchDelta of 20 in a 0.02 second frame zooms by 20 * 1.5 * 0.02 =
    // 0.6.
    if (pinchEnabled && gestureState == TouchLensZoomState::Pinching)
        lensZoom->Zoom(TouchGesture::PinchDelta(first, second) * pinchRate * Time::get_deltaTime());
}

void TouchLensZoomController::ResetGesture()
{
    gestureState = TouchLensZoomState::Idle;
    // Start positions and frames keep their old values here; the reset clears the ids alone.
    trackedFingerIds[0] = -1;
    trackedFingerIds[1] = -1;
}

void TouchLensZoomController::TrackTouches()
{
    TouchGesture::Track<TouchLensZoomState>(*this, tapWindow, [this] { ResetGesture(); });
}

void TouchLensZoomController::CheckZoomButtons()
{
    if (GuiUtil::IsElementTapped(zoomInArea))
        lensZoom->Zoom(5);
    else if (GuiUtil::IsElementTapped(zoomOutArea))
        lensZoom->Zoom(-5);
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::TouchLensZoomState, "Assembly-CSharp", "Game", "TouchLensZoomState") {}
KELTO_REGISTER_CLASS(Game::TouchLensZoomController, "Assembly-CSharp", "Game", "TouchLensZoomController") {}
