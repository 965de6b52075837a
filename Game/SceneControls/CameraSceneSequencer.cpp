/*
 * Drives the main camera's control components by hand, so that one touch is handled by one
 * control. Start collects and disables them, and RunFrame then calls their step methods in
 * priority order, with the shared flags in GuiInputState deciding how far down the list a frame
 * gets. Each of the components must be present on the main camera's object, as they are used
 * without a null check.
 */
#include "Game/SceneControls/CameraSceneSequencer.h"

#include "Game/Menus/BottomBarMenu.h"
#include "Game/Menus/LevelLoaders.h"
#include "Game/Menus/ViewModeScreen.h"
#include "Game/SceneControls/CameraLensZoom.h"
#include "Game/SceneControls/GridPlacementController.h"
#include "Game/SceneControls/TouchLensZoomController.h"
#include "Game/SceneControls/TouchPanOnPlane.h"
#include "Game/Toolkit/GuiInputState.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

// Disabling stops the component's own frame updates, so its work is not done twice; its methods
// can still be called directly.
template<class T>
Ref<T> CameraSceneSequencer::TakeOver()
{
    Ref<T> component = Camera::get_main()->GetComponent<T>();
    component->set_enabled(false);
    return component;
}

void CameraSceneSequencer::Start()
{
    lensZoom = TakeOver<CameraLensZoom>();
    lensZoomController = TakeOver<TouchLensZoomController>();
    placement = TakeOver<GridPlacementController>();
    pan = TakeOver<TouchPanOnPlane>();
    customMenu = TakeOver<BottomBarMenu>();
    statusPanel = TakeOver<ViewModeScreen>();
    levelReturn = TakeOver<TapLevelLoader>();
}

void CameraSceneSequencer::Update() { RunFrame(); }

void CameraSceneSequencer::RunFrame()
{
    GuiInputState::PollAnyInput();
    levelReturn->CheckReturn();
    lensZoom->StepIfAnimating();
    lensZoomController->CheckZoomButtons();
    if (!GuiInputState::IsTouchOnElement() && !GuiInputState::IsPointerOverGuiRect())
    {
        statusPanel->HandleButtons();
        // Asked again because HandleButtons may have just claimed the touch, in which case the
        // scene behind the button must not react.
        if (!GuiInputState::IsTouchOnElement())
        {
            pan->UpdatePan();
            // Read before UpdatePlacement, which may create the ghost. Comparing before and after
            // finds the one frame in which a drag begins, and only then is the pan cancelled.
            const bool wasDragging = bool(placement->ghost);
            placement->UpdatePlacement();
            if (!wasDragging && placement->ghost)
                pan->panning = false;
        }
    }
    // Clearing comes after all the readers above; done earlier, it would let a touch on a button
    // reach the pan and the placement.
    GuiInputState::EndFrame();
    ClearTouchFlags();
}

void CameraSceneSequencer::ClearTouchFlags()
{
    GuiInputState::SetElementActivated(false);
    GuiInputState::SetTouchOnElement(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CameraSceneSequencer, "Assembly-CSharp", "Game", "CameraSceneSequencer") {}
