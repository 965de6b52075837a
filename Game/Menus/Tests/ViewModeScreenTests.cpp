// The view-mode screen on the camera scene: its buttons in check order, the
// tilt and turn of the model, leaving and entering the orthographic view,
// and the spawn under the pointer with its half-second pause.
#include "Game/SceneControls/Tests/CameraSceneTestFixture.h"

#include "Game/Menus/ViewModeScreen.h"
#include "Game/SceneControls/CameraLensZoom.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ViewModeScreenTests
{
using namespace CameraSceneTest;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;

// Degrees as the engine may report them: -45 as 315.
float Degrees(float value)
{
    float d = std::fmod(value, 360.0f);
    if (d < -0.01f)
        d += 360;
    return std::fabs(d) < 0.01f || std::fabs(d - 360) < 0.01f ? 0.0f : d;
}

class ViewModeTest : public CameraSceneTest
{
protected:
    // Touch 0 tapping a screen point, HandleButtons in both frames.
    void Tap(Vector3 point)
    {
        TouchStep(kBegan, point.x, point.y, [this] { screen->HandleButtons(); });
        TouchStep(kEnded, point.x, point.y, [this] { screen->HandleButtons(); });
    }
    void Tap(const Ref<KeltoEngine::GUITexture>& button)
    {
        const Rect r = button->get_pixelInset();
        Tap(Vector3(r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2, 0));
    }
    void Idle(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
            TouchStep(-1, 0, 0, [this] { screen->HandleButtons(); });
    }
    std::string ModelAngles() const
    {
        const Vector3 e = model->get_transform()->get_eulerAngles();
        return Show(Vector3(Degrees(e.x), Degrees(e.y), Degrees(e.z)));
    }
};

TEST_F(ViewModeTest, SetUpLeavesThePerspectiveModeWhateverTheSceneHad)
{
    // The fixture's screen woke in perspective; a scene whose camera starts
    // orthographic, with its view objects shown, is switched back.
    camera->set_orthographic(true);
    lens->ReadCameraLens();
    viewGrid->SetActive(true);
    viewMarker->SetActive(true);
    NewObject("Second Screen", Vector3(0, 0, 0), {})->AddComponent<Game::ViewModeScreen>();
    EXPECT_FALSE(camera->get_orthographic());
    EXPECT_EQ(lens->maxValue, 50) << "the lens took the perspective limits";
    EXPECT_EQ(lens->current, 60);
    EXPECT_FALSE(viewGrid->get_activeSelf());
    EXPECT_FALSE(viewMarker->get_activeSelf());
    EXPECT_EQ(screen->savedStatusText->ToUtf8(), "Perspective");
}

TEST_F(ViewModeTest, EnterAndLeaveSwitchTheViewTheObjectsTheButtonAndTheText)
{
    Tap(enterButton);
    EXPECT_TRUE(camera->get_orthographic());
    EXPECT_EQ(lens->maxValue, 75);
    EXPECT_EQ(lens->current, 40) << "the orthographic size";
    EXPECT_TRUE(viewGrid->get_activeSelf());
    EXPECT_TRUE(viewMarker->get_activeSelf());
    EXPECT_FALSE(enterButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(status->get_text()->ToUtf8(), Game::ViewModeScreen::kOrthographicText);
    Tap(enterButton);
    EXPECT_TRUE(viewGrid->get_activeSelf()) << "a hidden button cannot be tapped";

    Tap(leaveButton);
    EXPECT_FALSE(camera->get_orthographic());
    EXPECT_FALSE(viewGrid->get_activeSelf());
    EXPECT_TRUE(enterButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(status->get_text()->ToUtf8(), "Perspective");

    // Without the first view object the enter button only logs.
    KeltoEngine::Object::DestroyImmediate(viewGrid);
    Tap(enterButton);
    EXPECT_FALSE(camera->get_orthographic());
    EXPECT_TRUE(Log().Contains("View mode: no view object to show"));
}

// One touch ending over two buttons: only the first in the check order
// (enter, spawn, tilt, leave, turn) acts.
TEST_F(ViewModeTest, OneTouchEndOverTwoButtonsWorksTheFirstInOrder)
{
    struct Case
    {
        const char* what;
        Ref<KeltoEngine::GUITexture> first, second;
        bool orthographic, spawned, tilted;
        float turned;
    };
    const Case cases[] = {
        {"enter over spawn", enterButton, spawnButton, true, false, false, 0},
        {"spawn over tilt", spawnButton, tiltButton, false, true, false, 0},
        {"tilt over leave", tiltButton, leaveButton, false, false, true, 315},
        {"leave over turn", leaveButton, turnButton, false, false, false, 0},
        {"turn alone", turnButton, turnButton, false, false, false, 90},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        screen->SetOrthographic(false);
        enterButton->get_gameObject()->SetActive(true);
        screen->tilted = false;
        model->get_transform()->set_eulerAngles(Vector3(0, 0, 0));
        Idle(30); // past any spawn pause
        const int32_t spawned = SpawnedCount();
        const Rect saved = c.second->get_pixelInset();
        c.second->set_pixelInset(c.first->get_pixelInset());
        Tap(c.first);
        c.second->set_pixelInset(saved);
        EXPECT_EQ(camera->get_orthographic(), c.orthographic);
        EXPECT_EQ(SpawnedCount() - spawned, c.spawned ? 1 : 0);
        EXPECT_EQ(screen->tilted, c.tilted);
        EXPECT_NEAR(Degrees(model->get_transform()->get_eulerAngles().y), c.turned, 1e-3f);
    }
}

TEST_F(ViewModeTest, TiltTogglesAndLeavingUntiltsTurnsAddNinetyDegrees)
{
    Tap(tiltButton);
    EXPECT_EQ(ModelAngles(), "(60.00, 315.00, 0.00)");
    Tap(tiltButton);
    EXPECT_EQ(ModelAngles(), "(0.00, 0.00, 0.00)");

    Tap(leaveButton);
    EXPECT_EQ(ModelAngles(), "(0.00, 0.00, 0.00)") << "leaving untilted turns nothing";
    Tap(tiltButton);
    Tap(leaveButton);
    EXPECT_FALSE(screen->tilted);
    EXPECT_EQ(ModelAngles(), "(0.00, 0.00, 0.00)") << "leaving tilted untilts";

    for (const float y : {90.0f, 180.0f, 270.0f, 0.0f})
    {
        Tap(turnButton);
        EXPECT_NEAR(Degrees(model->get_transform()->get_eulerAngles().y), y, 1e-3f);
    }
}

// Taps 0.3 s apart make one copy; 0.6 s after the first another. Each copy
// keeps the prefab's height and rotation and stands under the pointer.
TEST_F(ViewModeTest, ASpawnTapClonesUnderThePointerAtMostOnceInHalfASecond)
{
    screen->SetOrthographic(true);
    Pointer(900, 500);
    Tap(spawnButton); // the pointer follows the touch: under the button
    ASSERT_EQ(SpawnedCount(), 1);
    EXPECT_TRUE(screen->spawnBusy);
    Idle(13); // 0.3 s after the first tap's end
    Tap(spawnButton);
    EXPECT_EQ(SpawnedCount(), 1) << "0.3 s: still paused";
    Idle(13); // 0.6 s
    Tap(spawnButton);
    EXPECT_EQ(SpawnedCount(), 2);

    const Vector3 ground = camera->ScreenToWorldPoint(Vector3(260, 60, 0));
    for (const Ref<GameObject>& copy :
         *GameObject::FindGameObjectsWithTag(System::String::New(kSpawnTag)))
    {
        if (copy->get_transform() == spawnPrefab)
            continue;
        const Vector3 p = copy->get_transform()->get_position();
        EXPECT_NEAR(p.x, ground.x, 1e-3f);
        EXPECT_EQ(p.y, 3);
        EXPECT_NEAR(p.z, ground.z, 1e-3f);
        EXPECT_NEAR(copy->get_transform()->get_eulerAngles().y, 30, 1e-3f);
    }
}

// A perspective camera's depth-0 point is the camera itself: the copy
// stands at its x and z whatever the pointer.
TEST_F(ViewModeTest, APerspectiveSpawnPlacesAtTheCamerasOwnXAndZ)
{
    camera->get_transform()->set_position(Vector3(7, 50, -4));
    Tap(spawnButton);
    ASSERT_EQ(SpawnedCount(), 1);
    for (const Ref<GameObject>& copy :
         *GameObject::FindGameObjectsWithTag(System::String::New(kSpawnTag)))
    {
        if (copy->get_transform() == spawnPrefab)
            continue;
        EXPECT_EQ(Show(copy->get_transform()->get_position()), "(7.00, 3.00, -4.00)");
    }
}

// A spawn button without a prefab is a scene fault: it is logged, and the
// lock does not stay on.
TEST_F(ViewModeTest, ASpawnButtonWithoutAPrefabDoesNotLockTheOthers)
{
    screen->spawnPrefabs = Array<KeltoEngine::Transform>::New(0);
    Tap(spawnButton);
    EXPECT_FALSE(screen->spawnBusy);
    EXPECT_TRUE(Log().Contains("View mode: no spawn prefab 0"));
    EXPECT_EQ(SpawnedCount(), 0);
}
} // namespace ViewModeScreenTests
