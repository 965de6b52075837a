#pragma once
// Game.CameraSceneSequencer: runs the controls on the camera scene's main
// camera in one fixed order instead of letting each react to the same touch.
// On start it takes the seven components from the main camera's object and
// disables them; each frame it runs the screen buttons first (level return,
// lens zoom step, zoom buttons), then, unless a touch lies on a UI element or
// the GUI pointer over a menu, the view-mode buttons, and, unless those took
// the touch, the pan and the grid placement; it clears the frame's touch
// flags last.
//
// A press that picks an object for placement is not also a pan: the pan
// started by that touch is dropped, so the object follows the finger instead
// of the camera. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class BottomBarMenu;
class CameraLensZoom;
class GridPlacementController;
class TapLevelLoader;
class TouchLensZoomController;
class TouchPanOnPlane;
class ViewModeScreen;

class CameraSceneSequencer : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CameraSceneSequencer, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<CameraLensZoom>, lensZoom);
    KELTO_FIELD(public, Ref<TouchLensZoomController>, lensZoomController);
    KELTO_FIELD(public, Ref<GridPlacementController>, placement);
    KELTO_FIELD(public, Ref<TouchPanOnPlane>, pan);
    // Only disabled: its GUI pass has no part in this scene.
    KELTO_FIELD(public, Ref<BottomBarMenu>, customMenu);
    KELTO_FIELD(public, Ref<ViewModeScreen>, statusPanel);
    KELTO_FIELD(public, Ref<TapLevelLoader>, levelReturn);

    KELTO_METHOD(public, void, Start, ());
    KELTO_METHOD(public, void, RunFrame, ());
    KELTO_METHOD(public, void, ClearTouchFlags, ());

private:
    void Update();
    // The main camera's component of type T, disabled.
    template<class T>
    static Ref<T> TakeOver();
};
} // namespace Game
