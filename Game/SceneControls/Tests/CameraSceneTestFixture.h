#pragma once
// The camera scene in-process, on the game state's scene-side engine
// (virtual clock, coroutines, touches, level-load stand-in): a main camera
// straight above the ground carrying the seven controls and their
// sequencer, two boxes with the pick tag, the screen buttons, the view-mode
// objects and the status text. Touch 0 drives the pointer and mouse button 0
// as the player's touches do. The screen is 1136 x 640.

#include "Game/State/Tests/StateSceneTestFixture.h"

#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <functional>

namespace KeltoEngine
{
class Camera;
class Transform;
} // namespace KeltoEngine

namespace Game
{
class BottomBarMenu;
class CameraLensZoom;
class CameraSceneSequencer;
class GridPlacementController;
class TapLevelLoader;
class TouchLensZoomController;
class TouchPanOnPlane;
class ViewModeScreen;
} // namespace Game

namespace CameraSceneTest
{
using namespace Aotrun;
using KeltoEngine::Vector3;

class CameraSceneTest : public StateSceneTest::StateSceneTest
{
protected:
    static constexpr int32_t kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3;

    void SetUp() override;
    void TearDown() override;

    // One frame: the engine's steps around body (time, input, pending
    // starts, physics, body, coroutines and delayed destruction).
    void Step(const std::function<void()>& body);
    // One frame of the sequencer.
    void RunFrame();
    // Touch 0 in that phase at a screen point this frame (pointer and mouse
    // button 0 following it), then body; a frame without touches when
    // phase is -1.
    void TouchStep(int32_t phase, float x, float y, const std::function<void()>& body);
    void SequencedTouch(int32_t phase, Vector3 screen) { TouchStep(phase, screen.x, screen.y, [this] { RunFrame(); }); }
    // Began, moved along to `to` in `steps` frames, ended there.
    void SequencedDrag(Vector3 from, Vector3 to, int32_t steps = 4);
    void SequencedTap(Vector3 screen);
    // Where the main camera shows a world point, and what it shows at a
    // screen point on the ground (y 0).
    Vector3 ScreenOf(Vector3 world) const;
    // A box of that size with the pick tag, a contact sensor and a renderer
    // on a material of its own.
    Ref<KeltoEngine::GameObject> NewPickable(const char* name, Vector3 position, Vector3 size);
    // A button element on its own object over the screen rectangle centred
    // at (x, y).
    static Ref<KeltoEngine::GUITexture> NewButton(const char* name, float x, float y, float size = 40);
    // What Application.targetFrameRate was last given (0: never).
    static int32_t TargetFrameRate();
    // The live copies of the spawn prefab.
    static int32_t SpawnedCount();
    static constexpr const char* kSpawnTag = "Spawned";

    Ref<KeltoEngine::Camera> camera;
    Ref<KeltoEngine::GameObject> crate, block, model, viewGrid, viewMarker;
    // Tagged kSpawnTag, far off on the ignore-raycast layer.
    Ref<KeltoEngine::Transform> spawnPrefab;
    Ref<KeltoEngine::GUIText> status;
    Ref<KeltoEngine::GUITexture> zoomIn, zoomOut, levelReturnButton, enterButton, leaveButton, tiltButton,
        turnButton, spawnButton;
    Ref<Game::CameraLensZoom> lens;
    Ref<Game::TouchLensZoomController> lensController;
    Ref<Game::GridPlacementController> placement;
    Ref<Game::TouchPanOnPlane> pan;
    Ref<Game::BottomBarMenu> menu;
    Ref<Game::ViewModeScreen> screen;
    Ref<Game::TapLevelLoader> levelReturn;
    Ref<Game::CameraSceneSequencer> sequencer;

private:
    bool m_OwnTags = false;
};

using SceneBehavioursTest::Show;
} // namespace CameraSceneTest
