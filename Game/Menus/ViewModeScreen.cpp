/*
 * Switches a scene between perspective and orthographic view, and lets buttons spawn prefabs and
 * tilt or turn a model. Awake collects the named objects and the original status text, which
 * LeaveOrthographic later puts back. HandleButtons acts on the first tapped button it meets. Two
 * flags carry state between frames: tilted tells ApplyTilt which way to turn, and spawnBusy keeps
 * the spawn coroutines from overlapping.
 */
#include "Game/Menus/ViewModeScreen.h"

#include "Game/SceneControls/CameraLensZoom.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Core/YieldInstructions.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Camera;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::Input;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
using KeltoEngine::WaitForSeconds;

void ViewModeScreen::Awake()
{
    // Find sees active objects only, so the reference is taken before the object is hidden and
    // kept for EnterOrthographic.
    viewObjectA = GameObject::Find(System::String::New(kViewObjectAName));
    if (viewObjectA)
        viewObjectA->SetActiveRecursively(false);
    viewObjectB = GameObject::Find(System::String::New(kViewObjectBName));
    if (viewObjectB)
        viewObjectB->SetActiveRecursively(false);
    SetOrthographic(false);
    statusObject = GameObject::Find(System::String::New(kStatusObjectName));
    statusText = Cast<GUIText>(statusObject->GetComponent("GUIText"_s));
    // Kept before EnterOrthographic can overwrite it; read any later, it could be the orthographic
    // text.
    savedStatusText = statusText->get_text();
}

void ViewModeScreen::Update() { HandleButtons(); }

void ViewModeScreen::HandleButtons()
{
    if (GuiUtil::IsElementTapped(enterButton))
    {
        EnterOrthographic();
        return;
    }
    for (int32_t i = 0; i < spawnButtons->get_Length(); ++i)
    {
        if (GuiUtil::IsElementTapped(spawnButtons[i]))
        {
            // A tap during another spawn's pause is dropped inside the coroutine, yet it still
            // uses up this frame's one action.
            StartCoroutine(SpawnUnderPointer(i));
            return;
        }
    }
    if (GuiUtil::IsElementTapped(tiltButton))
    {
        tilted = !tilted;
        ApplyTilt();
    }
    else if (GuiUtil::IsElementTapped(leaveButton))
    {
        LeaveOrthographic();
    }
    else if (GuiUtil::IsElementTapped(turnButton))
    {
        Turn();
    }
}

void ViewModeScreen::EnterOrthographic()
{
    // Tested before anything changes: without object A the mode is not entered and the enter
    // button stays visible. Object B is optional.
    if (!viewObjectA)
    {
        if (Debug::get_isDebugBuild())
            Debug::Log("View mode: no view object to show"_s);
        return;
    }
    viewObjectA->SetActiveRecursively(true);
    if (viewObjectB)
        viewObjectB->SetActiveRecursively(true);
    enterButton->get_gameObject()->SetActiveRecursively(false);
    SetOrthographic(true);
    statusText->set_text(System::String::New(kOrthographicText));
}

void ViewModeScreen::LeaveOrthographic()
{
    if (Debug::get_isDebugBuild())
        Debug::Log("View mode: leave"_s);
    enterButton->get_gameObject()->SetActiveRecursively(true);
    if (viewObjectA)
        viewObjectA->SetActiveRecursively(false);
    if (viewObjectB)
        viewObjectB->SetActiveRecursively(false);
    SetOrthographic(false);
    // Only a tilted model is turned back. ApplyTilt turns by a fixed amount, so calling it on an
    // untilted model would take 60 degrees off x. The flag is cleared first because ApplyTilt
    // reads the new state.
    if (tilted)
    {
        tilted = false;
        ApplyTilt();
    }
    statusText->set_text(savedStatusText);
}

// The turns are relative, so this must run exactly once after each flip of tilted. From (0, 30,
// 0), tilting gives (60, 30, 0) and then (60, -15, 0); untilting gives (0, -15, 0) and then (0,
// 30, 0), full turns aside.
void ViewModeScreen::ApplyTilt()
{
    Vector3 e = model->get_eulerAngles();
    model->set_eulerAngles(Vector3(e.x + (tilted ? 60.0f : -60.0f), e.y, e.z));
    e = model->get_eulerAngles();
    model->set_eulerAngles(Vector3(e.x, e.y + (tilted ? -45.0f : 45.0f), e.z));
}

void ViewModeScreen::Turn()
{
    Vector3 e = model->get_eulerAngles();
    if (Debug::get_isDebugBuild())
    {
        Debug::Log(""_s + e.x);
        Debug::Log(""_s + e.y);
        Debug::Log(""_s + e.z);
    }
    model->set_eulerAngles(Vector3(e.x, e.y + 90, e.z));
}

Enumerator ViewModeScreen::SpawnUnderPointer(int32_t index)
{
    if (spawnBusy)
        co_return;
    spawnBusy = true;
    if (index < 0 || index >= spawnPrefabs->get_Length())
    {
        // A button without a prefab: nothing to spawn, and the other buttons
        // must not stay locked.
        Debug::LogError("View mode: no spawn prefab "_s + index);
        spawnBusy = false;
        co_return;
    }
    const Vector3 pointer = Input::get_mousePosition();
    const Vector3 world = Camera::get_main()->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, 0));
    Ref<Transform> prefab = spawnPrefabs[index];
    // Only x and z come from the pointer. A world point of (3, 20, 5) and a prefab at height 0.5
    // put the clone at (3, 0.5, 5).
    Instantiate(prefab, Vector3(world.x, prefab->get_position().y, world.z), prefab->get_rotation());
    co_yield New<WaitForSeconds>(kSpawnPause);
    spawnBusy = false;
}

void ViewModeScreen::SetOrthographic(bool value)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("View mode: orthographic "_s + value);
    Ref<Camera> camera = Camera::get_main();
    camera->set_orthographic(value);
    // Runs after the projection has changed, so the zoom reads the new lens. A camera without the
    // zoom component is left at that.
    if (Ref<CameraLensZoom> zoom = camera->GetComponent<CameraLensZoom>())
        zoom->ReadCameraLens();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ViewModeScreen, "Assembly-CSharp", "Game", "ViewModeScreen") {}
