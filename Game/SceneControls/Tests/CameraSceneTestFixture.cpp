/*
 * Builds the camera scene in code and plays frames on it for the tests. SetUp prepares tags,
 * screen and shared GUI state, then creates the objects, and last the scripts that are wired to
 * them. The touch helpers feed a finger and the mouse together and end in Step, which runs one
 * frame in a fixed order around the script code under test. TearDown resets what would outlive the
 * test.
 */
#include "Game/SceneControls/Tests/CameraSceneTestFixture.h"

#include "Game/Effects/ContactLogger.h"
#include "Game/Menus/BottomBarMenu.h"
#include "Game/Menus/LevelLoaders.h"
#include "Game/Menus/ViewModeScreen.h"
#include "Game/SceneControls/CameraLensZoom.h"
#include "Game/SceneControls/CameraSceneSequencer.h"
#include "Game/SceneControls/GridPlacementController.h"
#include "Game/SceneControls/SceneControlsLiterals.h"
#include "Game/SceneControls/TouchLensZoomController.h"
#include "Game/SceneControls/TouchPanOnPlane.h"
#include "Game/Toolkit/GuiInputState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Material.h"

namespace CameraSceneTest
{
using namespace KeltoEngine;

namespace
{
// File-level, because the internal call is registered as a plain function and has no fixture to
// write to.
int32_t s_TargetFrameRate = 0;
void SetTargetFrameRateCall(int32_t value) { s_TargetFrameRate = value; }
constexpr int32_t kPickTagIndex = kFirstProjectTag;
constexpr int32_t kSpawnTagIndex = kFirstProjectTag + 1;

void SetTagIndex(const Ref<GameObject>& object, int32_t tag)
{
    // Sets the tag by its number on the native object behind the scripting wrapper.
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()))->SetTag(tag);
}
} // namespace

void CameraSceneTest::SetUp()
{
    StateSceneTest::SetUp();
    Aotrun::AddInternalCall("KeltoEngine.Application::set_targetFrameRate(System.Int32)", &SetTargetFrameRateCall);
    s_TargetFrameRate = 0;
    // The engine here runs without tag registries: the scene's tags made
    // for the test.
    m_OwnTags = StringToTag("Untagged") == -1;
    // Registries made here are destroyed in TearDown; ones that already know "Untagged" are used
    // as they are and stay. The two project tags are registered in both cases.
    if (m_OwnTags)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
    }
    RegisterTag(kPickTagIndex, Game::SceneLiterals::PickTag()->ToUtf8());
    RegisterTag(kSpawnTagIndex, kSpawnTag);
    SetScreen(1136, 640);
    // These flags are static and would carry over from one test to the next, so they are cleared
    // here and again in TearDown.
    Game::GuiInputState::Statics().pointerOverGuiRect = false;
    Game::GuiInputState::Statics().touchOnElement = false;
    Game::GuiInputState::Statics().elementActivated = false;
    SetShaderForFind(Game::GuiUtil::kTransparentShader, NewShader(R"(Shader "Transparent/VertexLit" {
  Properties { _Color ("C", Color) = (1, 1, 1, 1) _MainTex ("T", 2D) = "white" { } }
  SubShader { Pass { } } })"));

    // The ground's top is at y = 0 (-0.5 plus half its height of 1). The pickable boxes are 2 high
    // and centred at y = 1, so they stand on it.
    NewBox("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    crate = NewPickable("Crate", Vector3(-20, 1, 10), Vector3(5, 2, 5));
    block = NewPickable("Block", Vector3(20, 1, -10), Vector3(5, 2, 5));
    model = NewObject("Model", Vector3(0, 0, 30), {});
    viewGrid = NewObject(Game::ViewModeScreen::kViewObjectAName, Vector3(0, 0, 0), {});
    viewMarker = NewObject(Game::ViewModeScreen::kViewObjectBName, Vector3(0, 0, 0), {});
    status = MakeText(Game::ViewModeScreen::kStatusObjectName);
    status->set_text("Perspective"_s);
    Ref<GameObject> prefab = NewObject("Spawn Prefab", Vector3(500, 3, 500), {});
    // Layer 2 is the one kDefaultRayLayers leaves out, so rays with that mask pass the prefab by.
    // It also stands far off the ground, which ends at 100 units.
    prefab->set_layer(2);
    SetTagIndex(prefab, kSpawnTagIndex);
    prefab->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
    spawnPrefab = prefab->get_transform();

    // The outer buttons are centred 60 pixels from the screen's edges: 1136 - 60 = 1076 and 640 -
    // 60 = 580.
    zoomIn = NewButton("Zoom In", 60, 580);
    zoomOut = NewButton("Zoom Out", 110, 580);
    levelReturnButton = NewButton("Return", 1076, 580);
    enterButton = NewButton("Enter", 60, 60);
    leaveButton = NewButton("Leave", 110, 60);
    tiltButton = NewButton("Tilt", 160, 60);
    turnButton = NewButton("Turn", 210, 60);
    spawnButton = NewButton("Spawn", 260, 60);

    camera = NewMainCamera(Vector3(0, 50, 0), Vector3(0, 0, 0));
    // Looks straight down from 50 units up. In orthographic view a size of 40 shows 80 units over
    // 640 pixels, or 8 pixels per unit.
    camera->get_transform()->set_eulerAngles(Vector3(90, 0, 0));
    camera->set_orthographicSize(40);
    Ref<GameObject> holder = camera->get_gameObject();
    // In the engine's order of a loaded scene: fields set, then awake.
    lens = holder->AddComponent<Game::CameraLensZoom>();
    lensController = holder->AddComponent<Game::TouchLensZoomController>();
    lensController->zoomInArea = zoomIn;
    lensController->zoomOutArea = zoomOut;
    placement = holder->AddComponent<Game::GridPlacementController>();
    pan = holder->AddComponent<Game::TouchPanOnPlane>();
    pan->planeNormal = Vector3(0, 2, 0);
    // The normal is assigned after the component was added, so the plane is built from it by hand.
    pan->BuildPlane();
    menu = holder->AddComponent<Game::BottomBarMenu>();
    screen = holder->AddComponent<Game::ViewModeScreen>();
    screen->spawnButtons = Array<KeltoEngine::GUIElement>::New({Ref<KeltoEngine::GUIElement>(spawnButton)});
    screen->spawnPrefabs = Array<KeltoEngine::Transform>::New({spawnPrefab});
    screen->enterButton = enterButton;
    screen->leaveButton = leaveButton;
    screen->tiltButton = tiltButton;
    screen->turnButton = turnButton;
    screen->model = model->get_transform();
    levelReturn = holder->AddComponent<Game::TapLevelLoader>();
    levelReturn->element = levelReturnButton;
    sequencer = NewObject("Sequencer", Vector3(0, 0, 0), {})->AddComponent<Game::CameraSceneSequencer>();
}

void CameraSceneTest::TearDown()
{
    Game::GuiInputState::Statics().pointerOverGuiRect = false;
    Game::GuiInputState::Statics().touchOnElement = false;
    Game::GuiInputState::Statics().elementActivated = false;
    StateSceneTest::TearDown();
    // Last, after the base has torn down its part of the scene.
    if (m_OwnTags)
        DestroyTagAndLayerRegistries();
}

// Plays one frame. Input is processed before the body, so the body sees this frame's touches and
// keys, and EndFrame comes after the late delayed calls, so they see them too. An exception raised
// by the body fails the test and leaves Step early, without the calls that follow it.
void CameraSceneTest::Step(const std::function<void()>& body)
{
    Time().RunFrames(1, kFrame);
    Input().ProcessFrame();
    GetDelayedCallManager()->Update(DelayedCallManager::kRunStartupFrame);
    GetPhysicsManager().FixedUpdate();
    ASSERT_EQ(Raised(body), "");
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    Input().EndFrame();
}

void CameraSceneTest::RunFrame()
{
    Step([this] { sequencer->RunFrame(); });
}

void CameraSceneTest::TouchStep(int32_t phase, float x, float y, const std::function<void()>& body)
{
    // A negative phase stands for a frame in which no touch is fed.
    if (phase < 0)
    {
        NextFrame();
    }
    else
    {
        // Finger 0 and the mouse pointer get the same position, so scripts that read either one
        // see the same gesture. The button goes down with kBegan and up with kEnded; phases in
        // between leave it held.
        TouchFrame({{0, phase, x, y}});
        Pointer(x, y);
        if (phase == kBegan)
            Key("mouse 0", true);
        if (phase == kEnded)
            Key("mouse 0", false);
    }
    Step(body);
}

// Sends steps + 2 touches. From x = 100 to x = 200 in 4 steps, the moves are at 125, 150, 175 and
// 200, and the release is at 200 again. With 0 steps the loop is skipped and nothing is divided.
void CameraSceneTest::SequencedDrag(Vector3 from, Vector3 to, int32_t steps)
{
    SequencedTouch(kBegan, from);
    for (int32_t i = 1; i <= steps; ++i)
        SequencedTouch(kMoved, from + (to - from) * (float(i) / float(steps)));
    SequencedTouch(kEnded, to);
}

void CameraSceneTest::SequencedTap(Vector3 screen)
{
    // Press and release are separate touches at one point, with no move between them.
    SequencedTouch(kBegan, screen);
    SequencedTouch(kEnded, screen);
}

Vector3 CameraSceneTest::ScreenOf(Vector3 world) const { return camera->WorldToScreenPoint(world); }

Ref<GameObject> CameraSceneTest::NewPickable(const char* name, Vector3 position, Vector3 size)
{
    Ref<GameObject> box = NewBox(name, position, size);
    SetTagIndex(box, kPickTagIndex);
    box->AddComponent<Game::ContactLogger>();
    Ref<Renderer> renderer = Cast<Renderer>(box->AddComponent("MeshRenderer"_s));
    renderer->set_material(Wrap<Material>(NewTextMaterial(name)));
    // The colour goes in after the material is assigned, since it is set through the renderer's
    // material.
    renderer->get_material()->set_color(Color(0.8f, 0.6f, 0.2f, 1));
    return box;
}

Ref<GUITexture> CameraSceneTest::NewButton(const char* name, float x, float y, float size)
{
    // x and y name the centre, while Rect takes a corner: centre (60, 580) with size 40 gives
    // Rect(40, 560, 40, 40).
    return MakeTexture(name, Rect(x - size / 2, y - size / 2, size, size));
}

int32_t CameraSceneTest::TargetFrameRate() { return s_TargetFrameRate; }

int32_t CameraSceneTest::SpawnedCount()
{
    // The prefab stands in the scene with the same tag, so it is taken off: three tagged objects
    // mean two copies.
    return GameObject::FindGameObjectsWithTag(System::String::New(kSpawnTag))->get_Length() - 1;
}
} // namespace CameraSceneTest
