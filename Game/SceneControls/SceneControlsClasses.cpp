/*
 * Lists the scene-control script classes in one function that calls GetClass on each, so a caller
 * brings in the whole set with a single call and needs none of the class headers.
 */
#include "Game/SceneControls/SceneControlsClasses.h"

#include "Game/SceneControls/AxisRotationLimit.h"
#include "Game/SceneControls/CameraDollyZoom.h"
#include "Game/SceneControls/CameraLensZoom.h"
#include "Game/SceneControls/CameraSceneSequencer.h"
#include "Game/SceneControls/GridPlacementController.h"
#include "Game/SceneControls/MouseDragOnPlane.h"
#include "Game/SceneControls/PointerDragger.h"
#include "Game/SceneControls/RandomWalkController.h"
#include "Game/SceneControls/TargetStateLabel.h"
#include "Game/SceneControls/TouchLensZoomController.h"
#include "Game/SceneControls/TouchPanOnPlane.h"
#include "Game/SceneControls/TouchWalkController.h"
#include "Game/SceneControls/WalkAnimationDriver.h"
#include "Game/SceneControls/WorldAnchoredLabel.h"

namespace Game
{
// The returned classes are dropped; the calls are made for their effect alone. A class added to
// the set needs both its include above and a line here. CameraProbe, which belongs to the tests,
// is not in the list.
void RegisterSceneControlsClasses()
{
    RandomWalkController::GetClass();
    WalkAnimationDriver::GetClass();
    TargetStateLabel::GetClass();
    PointerDragger::GetClass();
    TouchWalkController::GetClass();
    TouchLensZoomController::GetClass();
    CameraDollyZoom::GetClass();
    CameraLensZoom::GetClass();
    MouseDragOnPlane::GetClass();
    AxisRotationLimit::GetClass();
    WorldAnchoredLabel::GetClass();
    TouchPanOnPlane::GetClass();
    GridPlacementController::GetClass();
    CameraSceneSequencer::GetClass();
}
} // namespace Game
