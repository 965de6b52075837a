// The camera dolly with its collision line and the lens zoom, frame by
// frame on the script clock.
#include "Game/SceneControls/Tests/SceneControlsTestFixture.h"

#include "Game/SceneControls/CameraDollyZoom.h"
#include "Game/SceneControls/CameraLensZoom.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Camera.h"

namespace CameraZoomTests
{
using namespace SceneControlsTest;
using Game::CameraDollyZoom;
using Game::CameraLensZoom;
using KeltoEngine::Camera;
using KeltoEngine::GameObject;
using KeltoEngine::Mathf;
using KeltoEngine::Vector3;

constexpr float kDt = 0.02f;

// A rig at the origin turned half a turn, its camera 10 units behind the
// pivot on the rig's local -z... seen from the world: the camera at z = 10
// looking along -z at the pivot at the origin.
class DollyTest : public SceneControlsTest
{
protected:
    void Build() override
    {
        pivot = NewObject("Pivot", Vector3(0, 0, 0), {});
        rig = NewObject("Rig", Vector3(0, 0, 0), {});
        rig->get_transform()->set_eulerAngles(Vector3(0, 180, 0));
        camera = NewMainCamera(Vector3(0, 0, 10));
        camera->get_transform()->set_parent(rig->get_transform());
        camera->get_transform()->LookAt(Vector3(0, 0, 0));
        dolly = AddScript<CameraDollyZoom>(camera->get_gameObject(), "CameraDollyZoom");
        dolly->pivot = pivot->get_transform();
        dolly->Start();
    }
    void Frame()
    {
        AdvanceTime(kDt);
        dolly->UpdateDolly();
    }
    // World z of the camera (it moves along the z axis only).
    float CameraZ() const { return camera->get_transform()->get_position().z; }

    Ref<GameObject> pivot, rig;
    Ref<Camera> camera;
    Ref<CameraDollyZoom> dolly;
};

TEST_F(DollyTest, TheRequestIsClampedAndGrowsAtOnceButShrinksDamped)
{
    EXPECT_EQ(Show(dolly->restLocalPosition), Show(Vector3(0, 0, -10)));
    // Towards the pivot (a larger offset): at once.
    dolly->dolly = 3.5f;
    Frame();
    EXPECT_EQ(dolly->appliedDolly, 3.5f);
    EXPECT_NEAR(CameraZ(), 10 - 3.5f, 1e-4f);
    // Past the limits: clamped, and the clamped value is what is read back.
    dolly->dolly = 7;
    Frame();
    EXPECT_EQ(dolly->dolly, 5);
    EXPECT_EQ(dolly->appliedDolly, 5);
    dolly->dolly = -9;
    Frame();
    EXPECT_EQ(dolly->dolly, -5);
    // Away from the pivot: damped over the second of dampTime.
    float speed = 0;
    float expected = Mathf::DampTowards(5, -5, speed, 1, Mathf::kInfinity, kDt);
    EXPECT_FLOAT_EQ(dolly->appliedDolly, expected);
    for (int i = 0; i < 10; ++i)
    {
        Frame();
        expected = Mathf::DampTowards(expected, -5, speed, 1, Mathf::kInfinity, kDt);
        EXPECT_FLOAT_EQ(dolly->appliedDolly, expected);
    }
    EXPECT_GT(dolly->appliedDolly, 3);
    for (int i = 0; i < 400; ++i)
        Frame();
    EXPECT_NEAR(CameraZ(), 15, 1e-3f);
}

TEST_F(DollyTest, AnObstaclePullsTheCameraOneUnitInFrontInTheSameFrame)
{
    Frame();
    // A wall between the pivot and the camera, its near face at z = 6.9.
    Ref<GameObject> wall = NewBox("Wall", Vector3(0, 0, 7), Vector3(4, 4, 0.2f));
    dolly->dolly = -3; // a negative request is replaced while the wall is there
    Frame();
    EXPECT_NEAR(dolly->allowedDolly, 4.1f, 1e-3f);
    EXPECT_NEAR(CameraZ(), 5.9f, 1e-3f);
    // The wall gone: the camera eases back to the request.
    wall->set_active(false);
    Frame();
    EXPECT_EQ(dolly->allowedDolly, -3);
    EXPECT_GT(CameraZ(), 5.9f);
    EXPECT_LT(CameraZ(), 6.5f);
    for (int i = 0; i < 400; ++i)
        Frame();
    EXPECT_NEAR(CameraZ(), 13, 1e-3f);
}

TEST_F(DollyTest, ObjectsOnLayersTwoAndEightNeverBlock)
{
    for (int32_t layer : {2, 8})
    {
        Ref<GameObject> wall = NewBox("Wall", Vector3(0, 0, 7), Vector3(4, 4, 0.2f));
        wall->set_layer(layer);
        Frame();
        EXPECT_EQ(dolly->allowedDolly, 0) << layer;
        EXPECT_NEAR(CameraZ(), 10, 1e-4f) << layer;
        KeltoEngine::Object::DestroyImmediate(wall);
    }
}

class LensTest : public SceneControlsTest
{
protected:
    void Build() override
    {
        camera = NewMainCamera(Vector3(0, 0, -10));
        camera->set_orthographicSize(30);
        lens = AddScript<CameraLensZoom>(camera->get_gameObject(), "CameraLensZoom");
    }
    void Frame()
    {
        AdvanceTime(kDt);
        lens->StepIfAnimating();
    }
    Ref<Camera> camera;
    Ref<CameraLensZoom> lens;
};

TEST_F(LensTest, TheLimitsFollowTheProjection)
{
    // Read on awake, before any start.
    EXPECT_EQ(lens->current, 60);
    EXPECT_EQ(lens->minValue, 10);
    EXPECT_EQ(lens->maxValue, 50);
    lens->damped = false;
    struct Case
    {
        float delta;
        float value;
    };
    for (const Case c : {Case{-100, 10}, Case{25, 35}, Case{100, 50}})
    {
        lens->Zoom(c.delta);
        Frame();
        EXPECT_EQ(camera->get_fieldOfView(), c.value) << c.delta;
        EXPECT_EQ(lens->requested, c.value) << c.delta;
    }
    // Orthographic: its size and 20 to 75; goal and animation stay as they
    // were.
    camera->set_orthographic(true);
    lens->ReadCameraLens();
    EXPECT_EQ(lens->current, 30);
    EXPECT_EQ(lens->goal, 50);
    for (const Case c : {Case{-100, 20}, Case{100, 75}})
    {
        lens->Zoom(c.delta);
        Frame();
        EXPECT_EQ(camera->get_orthographicSize(), c.value) << c.delta;
    }
    EXPECT_EQ(camera->get_fieldOfView(), 50);
}

TEST_F(LensTest, NothingStepsBeforeAZoomAndTheDampedStepEndsWithinATenth)
{
    EXPECT_EQ(lens->goal, 0);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(camera->get_fieldOfView(), 60);
    EXPECT_FALSE(lens->animating);

    lens->Zoom(-20);
    float expected = 60, speed = 0;
    int frames = 0;
    while (lens->animating && frames < 500)
    {
        Frame();
        ++frames;
        if (Mathf::Abs(expected - 40) > 0.1f)
            expected = Mathf::DampTowards(expected, 40, speed, 0.5f, Mathf::kInfinity, kDt);
        else
            expected = 40;
        EXPECT_FLOAT_EQ(camera->get_fieldOfView(), expected) << frames;
    }
    EXPECT_EQ(camera->get_fieldOfView(), 40);
    EXPECT_GT(frames, 20);
    EXPECT_LT(frames, 200);
    // Undamped: one step snaps and ends the zoom.
    lens->damped = false;
    lens->Zoom(5);
    Frame();
    EXPECT_EQ(camera->get_fieldOfView(), 45);
    EXPECT_FALSE(lens->animating);
}
} // namespace CameraZoomTests
