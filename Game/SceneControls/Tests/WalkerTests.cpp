// The random walker and the walk animation driver on a real character
// controller over flat ground: automatic taps, jumps, gravity and facing;
// the clip chosen from the controller's velocity, its rate and the label.
#include "Game/SceneControls/Tests/SceneControlsTestFixture.h"

#include "Game/SceneControls/RandomWalkController.h"
#include "Game/SceneControls/WalkAnimationDriver.h"
#include "Game/SceneControls/WorldAnchoredLabel.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/CharacterController.h"

#include <string>
#include <vector>

namespace WalkerTests
{
using namespace SceneControlsTest;
using Game::RandomWalkController;
using Game::WalkAnimationDriver;
using Game::WorldAnchoredLabel;
using KeltoEngine::Camera;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;
using ToolkitTest::FingerEvent;

constexpr int32_t kBegan = 0, kStationary = 2;
constexpr float kDt = 0.02f;

// Ground, a camera above and behind the origin, a jump button and a small
// capsule walker (on the ignore-raycast layer) with its animation driver.
class WalkerTest : public SceneControlsTest
{
protected:
    void Build() override
    {
        camera = NewGroundAndCamera();
        jumpArea = MakeTexture("Jump", Rect(1000, 20, 100, 100));
        walker = NewCapsuleWalker(Vector3(0, 0.6f, 0));
        controller = walker->GetComponent<KeltoEngine::CharacterController>();
        driver = AddScript<WalkAnimationDriver>(walker, "WalkAnimationDriver");
    }

    Ref<RandomWalkController> AddRandomWalker()
    {
        Ref<RandomWalkController> random = AddScript<RandomWalkController>(walker, "RandomWalkController");
        random->cameraObject = camera->get_gameObject();
        random->jumpTouchArea = jumpArea;
        random->walkSpeed = 3;
        random->jumpVelocity = 15;
        random->Start();
        return random;
    }
    // One frame of the random walker: touches, then its update.
    void Frame(Ref<RandomWalkController> random, const std::vector<FingerEvent>& events)
    {
        AdvanceTime(kDt);
        if (events.empty())
            NextFrame();
        else
            TouchFrame(events);
        random->Tick();
    }
    Vector3 Position() const { return walker->get_transform()->get_position(); }

    Ref<Camera> camera;
    Ref<KeltoEngine::GUITexture> jumpArea;
    Ref<GameObject> walker;
    Ref<KeltoEngine::CharacterController> controller;
    Ref<WalkAnimationDriver> driver;
};

// The screen point (as two queued random values) where the ground point is
// seen.
std::vector<int32_t> ScreenDraw(const Ref<Camera>& camera, Vector3 ground)
{
    const Vector3 p = camera->WorldToScreenPoint(ground);
    return {int32_t(p.x), int32_t(p.y)};
}

TEST_F(WalkerTest, RandomWalkerStartsAtTheSpawnAndHandsOverItsSpeed)
{
    NewObject("SpawnPoint", Vector3(2, 0.6f, -1), {});
    Ref<RandomWalkController> random = AddRandomWalker();
    EXPECT_EQ(Show(Position()), Show(Vector3(2, 0.6f, -1)));
    EXPECT_EQ(driver->runSpeedReference, 3);
    EXPECT_EQ(random->autoTapPending, 0);
    EXPECT_EQ(random->rayCamera, camera);
}

TEST_F(WalkerTest, APendingTapWaitsUnderOneFingerAndWalksWhenItLifts)
{
    Ref<RandomWalkController> random = AddRandomWalker();
    // The first frame draws (the counter starts at the period): a tap.
    QueueRandom({1});
    Frame(random, {{0, kBegan, 300, 300}});
    EXPECT_EQ(random->frameCounter, 0);
    EXPECT_EQ(random->autoTapPending, 1);
    Frame(random, {{0, kStationary, 300, 300}});
    EXPECT_EQ(random->autoTapPending, 1);
    EXPECT_FALSE(random->walking);

    const Vector3 target(-3, 0, 4);
    const std::vector<int32_t> point = ScreenDraw(camera, target);
    QueueRandom({point[0], point[1]});
    Frame(random, {{0, 3, 300, 300}, {1, kBegan, 500, 300}});
    EXPECT_EQ(random->autoTapPending, 0);
    EXPECT_TRUE(random->walking);
    EXPECT_NEAR(random->walkTarget.x, target.x, 0.05f);
    EXPECT_NEAR(random->walkTarget.z, target.z, 0.05f);
    // The next draws come every 200 frames.
    EXPECT_EQ(random->frameCounter, 2);
    for (int i = 0; i < 197; ++i)
        Frame(random, {});
    EXPECT_EQ(random->frameCounter, 199);
    QueueRandom({0});
    Frame(random, {});
    EXPECT_EQ(random->frameCounter, 0);
    EXPECT_EQ(random->autoTapPending, 0);
}

TEST_F(WalkerTest, ARayIntoTheSkyClearsTheTapAndLeavesTheWalk)
{
    Ref<RandomWalkController> random = AddRandomWalker();
    random->walkTarget = Vector3(5, 0, 5);
    QueueRandom({1, 300, 639});
    Frame(random, {});
    EXPECT_EQ(random->autoTapPending, 0);
    EXPECT_FALSE(random->walking);
    EXPECT_EQ(Show(random->walkTarget), Show(Vector3(5, 0, 5)));
}

TEST_F(WalkerTest, AFingerOnTheJumpAreaJumpsOnlyWhileGrounded)
{
    Ref<RandomWalkController> random = AddRandomWalker();
    QueueRandom({0});
    for (int i = 0; i < 5; ++i)
        Frame(random, {});
    ASSERT_TRUE(controller->get_isGrounded());
    // Its phase is not looked at: the frame it lands already jumps.
    Frame(random, {{0, kBegan, 1050, 70}});
    EXPECT_EQ(random->carriedVelocity.y, 15);
    EXPECT_FALSE(controller->get_isGrounded());
    Frame(random, {{0, kStationary, 1050, 70}});
    EXPECT_NEAR(random->carriedVelocity.y, 15 - 9.81f * kDt, 1e-4f);
    int frames = 0;
    while (!controller->get_isGrounded() && frames++ < 200)
        Frame(random, {{0, kStationary, 1050, 70}});
    // Grounded again under the resting finger: the next frame jumps.
    Frame(random, {{0, kStationary, 1050, 70}});
    EXPECT_EQ(random->carriedVelocity.y, 15);
}

TEST_F(WalkerTest, GravityKeepsAGroundedWalkerPressedDownAndItsHeadingAtRest)
{
    Ref<RandomWalkController> random = AddRandomWalker();
    walker->get_transform()->set_forward(Vector3(1, 0, 1).get_normalized());
    QueueRandom({0});
    for (int i = 0; i < 3; ++i)
        Frame(random, {});
    const float y = Position().y;
    for (int i = 0; i < 20; ++i)
    {
        Frame(random, {});
        EXPECT_TRUE(controller->get_isGrounded());
        EXPECT_EQ(random->carriedVelocity.y, 0);
    }
    EXPECT_NEAR(Position().y, y, 1e-4f);
    EXPECT_EQ(Show(walker->get_transform()->get_forward()), Show(Vector3(1, 0, 1).get_normalized()));
}

TEST_F(WalkerTest, AHeadingTurnsOnlyAboveATenthOfAUnitPerSecond)
{
    Ref<RandomWalkController> random = AddRandomWalker();
    walker->get_transform()->set_position(Vector3(0, 20, 0)); // in the air, nothing in the way
    const Vector3 heading = walker->get_transform()->get_forward();
    // Half a second: 0.05 units is exactly 0.1 units per second.
    AdvanceTime(0.5f);
    controller->Move(Vector3(0.05f, 0, 0));
    ASSERT_EQ(controller->get_velocity().x, 0.1f);
    random->FaceMovementDirection();
    EXPECT_EQ(Show(walker->get_transform()->get_forward()), Show(heading));
    AdvanceTime(0.5f);
    controller->Move(Vector3(0.06f, 0, 0));
    random->FaceMovementDirection();
    const Vector3 turned = walker->get_transform()->get_forward();
    EXPECT_NEAR(turned.x, 1, 1e-5f);
    EXPECT_NEAR(turned.z, 0, 1e-5f);
}

// The driver over an animation holding the fifteen clips, a second long
// each, on an object of its own.
class WalkAnimationTest : public WalkerTest
{
protected:
    void Build() override
    {
        WalkerTest::Build();
        std::vector<::AnimationClip*> clips;
        for (const std::string& name : kClips)
            clips.push_back(NewLegacyTestClip(name.c_str(), 0, 1, "Body"));
        ::Animation* animation = NewLegacyTestAnimation("Character", clips);
        native = animation;
        driver->targetAnimation = Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(animation));
        label = AddScript<WorldAnchoredLabel>(walker, "WorldAnchoredLabel");
        label->Start();
        driver->Start();
        // Settle on the ground.
        for (int i = 0; i < 3; ++i)
            Drive(Vector3(0, 0, 0));
    }

    // A frame in which the controller moved at velocity (plus gravity's
    // pull, so it stays on the ground), then the driver's choice.
    void Drive(Vector3 velocity)
    {
        AdvanceTime(kDt);
        controller->Move((velocity + Vector3(0, -2, 0)) * kDt);
        driver->SelectClip();
    }
    bool Playing(const char* clip) { return native->IsPlaying(clip); }
    float Speed(const char* clip) { return native->GetState(clip)->GetSpeed(); }
    std::string Label() { return label->labelText->ToUtf8(); }
    // Moves a clip's time to its end (it holds its last frame).
    void Finish(const char* clip)
    {
        native->GetState(clip)->SetTime(native->GetState(clip)->GetLength());
    }
    // Up into the air, then down onto the ground at horizontal speed.
    void JumpAndLand(float landingSpeed)
    {
        AdvanceTime(kDt);
        controller->Move(Vector3(0, 5, 0) * kDt);
        driver->SelectClip();
        ASSERT_TRUE(driver->airborne);
        ASSERT_TRUE(Playing("Airborne"));
        EXPECT_EQ(Label(), "Walker : Airborne");
        for (int i = 0; i < 100 && !controller->get_isGrounded(); ++i)
            Drive(Vector3(landingSpeed, -10, 0));
        ASSERT_TRUE(controller->get_isGrounded());
    }

    const std::vector<std::string> kClips = {"Idle1",       "Idle2",    "Idle3",       "Idle4",      "Idle5",
                                             "Idle6",       "Idle7",    "Idle8",       "Airborne",   "LandInPlace",
                                             "LandMoving",  "WalkForward", "WalkBackward", "StrafeRight", "StrafeLeft"};
    ::Animation* native = nullptr;
    Ref<WorldAnchoredLabel> label;
};

TEST_F(WalkAnimationTest, StartSetsTheWrapModesAndStandingPicksAnIdle)
{
    EXPECT_EQ(native->GetState("Idle1")->GetWrapMode(), 2);
    EXPECT_EQ(native->GetState("Idle4")->GetWrapMode(), 8);
    EXPECT_EQ(native->GetState("LandMoving")->GetWrapMode(), 8);
    EXPECT_EQ(driver->stateLabel, label);
    // The settling frames chose idle clip 1 (the random source's minimum).
    EXPECT_TRUE(Playing("Idle1"));
    EXPECT_EQ(Label(), "Walker : Idle1");
    // A playing idle is kept; one that is not is replaced by a draw.
    Drive(Vector3(0, 0, 0));
    EXPECT_EQ(driver->idleIndex, 0);
    native->Stop();
    QueueRandom({5});
    Drive(Vector3(0, 0, 0));
    EXPECT_EQ(driver->idleIndex, 5);
    EXPECT_TRUE(Playing("Idle6"));
    EXPECT_EQ(Label(), "Walker : Idle6");
}

TEST_F(WalkAnimationTest, ALandingOnTheMovePlaysOutUnlessTheCharacterStops)
{
    JumpAndLand(2);
    EXPECT_TRUE(Playing("LandMoving"));
    EXPECT_FALSE(driver->airborne);
    EXPECT_EQ(Label(), "Walker : LandMoving");
    Drive(Vector3(2, 0, 0));
    EXPECT_TRUE(Playing("LandMoving"));
    EXPECT_EQ(Label(), "Walker : LandMoving");
    // Stopping mid-landing: an idle fades in over it.
    QueueRandom({2});
    Drive(Vector3(0, 0, 0));
    EXPECT_TRUE(Playing("Idle3"));
    EXPECT_EQ(Label(), "Walker : Idle3");
}

TEST_F(WalkAnimationTest, AFinishedLandingMovesOnToTheWalk)
{
    JumpAndLand(2);
    Finish("LandMoving");
    walker->get_transform()->set_forward(Vector3(1, 0, 0));
    Drive(Vector3(2, 0, 0));
    // The forward clip starts at once over the landing.
    EXPECT_TRUE(Playing("WalkForward"));
    EXPECT_FALSE(Playing("LandMoving"));
    EXPECT_EQ(Label(), "Walker : WalkForward");
}

TEST_F(WalkAnimationTest, AnInPlaceLandingEndsInIdleClipOneAtOnce)
{
    JumpAndLand(0);
    EXPECT_TRUE(Playing("LandInPlace"));
    Drive(Vector3(0, 0, 0));
    EXPECT_EQ(Label(), "Walker : LandInPlace");
    Finish("LandInPlace");
    Drive(Vector3(0, 0, 0));
    EXPECT_TRUE(Playing("Idle1"));
    EXPECT_FALSE(Playing("LandInPlace"));
    EXPECT_EQ(Label(), "Walker : Idle1");
}

TEST_F(WalkAnimationTest, TheClipAndItsRateFollowTheMotion)
{
    walker->get_transform()->set_forward(Vector3(0, 0, 1));
    struct Case
    {
        const char* what;
        Vector3 velocity;
        float runReference;
        const char* clip;
        float rate;
    };
    const Case cases[] = {
        {"forward at half the reference", Vector3(0, 0, 3), 6, "WalkForward", 0.625f},
        {"forward past the reference", Vector3(0, 0, 9), 6, "WalkForward", 1},
        {"a reference of 0 plays slowest", Vector3(0, 0, 3), 0, "WalkForward", 0.25f},
        {"a reference below 1 never reaches full rate", Vector3(0, 0, 3), 0.5f, "WalkForward", 0.625f},
        {"backward against 3", Vector3(0, 0, -1.5f), 6, "WalkBackward", 0.625f},
        {"right against 4", Vector3(2, 0, 0), 6, "StrafeRight", 0.625f},
        {"left", Vector3(-2, 0, 0), 6, "StrafeLeft", 0.625f},
        {"exactly diagonal is sideways", Vector3(2, 0, 2), 6, "StrafeRight", 0.25f + 0.75f * (2.828427f / 4)},
    };
    for (const Case& c : cases)
    {
        driver->runSpeedReference = c.runReference;
        Drive(c.velocity);
        EXPECT_TRUE(Playing(c.clip)) << c.what;
        EXPECT_NEAR(Speed(c.clip), c.rate, 2e-3f) << c.what;
        EXPECT_EQ(Label(), std::string("Walker : ") + c.clip) << c.what;
    }
}

TEST_F(WalkAnimationTest, WithoutALabelTheClipsChangeAsUsual)
{
    driver->stateLabel = nullptr;
    walker->get_transform()->set_forward(Vector3(0, 0, 1));
    Drive(Vector3(0, 0, 2));
    EXPECT_TRUE(Playing("WalkForward"));
    EXPECT_EQ(Label(), "Walker : Idle1");
}
TEST_F(WalkAnimationTest, AShorterIdleListStartsAndIsDrawnFrom)
{
    // A scene may list fewer than eight idle clips: start sets the modes it
    // has, and standing draws among them.
    driver->idleClipNames = New<System::Collections::Generic::List<System::String>>();
    driver->idleClipNames->Add("Idle2"_s);
    driver->idleClipNames->Add("Idle5"_s);
    EXPECT_EQ(Raised([&] { driver->Start(); }), "");
    native->Stop();
    QueueRandom({1});
    Drive(Vector3(0, 0, 0));
    EXPECT_TRUE(Playing("Idle5"));
    EXPECT_EQ(Label(), "Walker : Idle5");
}
} // namespace WalkerTests
