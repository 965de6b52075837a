// The physics manager: the step through the loop's hooks, the poses between
// steps, the settings the kit holds, layers, gravity, depth order and scene
// recreation.
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/StartupCallbackArrays.h"

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Material.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Makes a sphere with a Rigidbody, the usual test body of this file. The mode is set once the
// object exists, so the body goes through the same setter a caller would use.
Kelto::GameObject& NewBall(const Vector3f& position, uint8_t interpolation = 0)
{
    Kelto::GameObject& ball = PhysicsTest::NewObject("ball", position, {"SphereCollider", "Rigidbody"});
    PhysicsTest::Get<Rigidbody>(ball).SetInterpolation(interpolation);
    return ball;
}

TEST_F(PhysicsTest, TheClassHookFillsTheLoopsPhysicsHooksAndMakesTheScenes)
{
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    EXPECT_NE(hooks.PhysicsFixedUpdate, nullptr);
    EXPECT_NE(hooks.PhysicsInterpolate, nullptr);
    EXPECT_NE(hooks.PhysicsSimulateZeroStep, nullptr);
    EXPECT_NE(hooks.PhysicsUpdateCloth, nullptr);
    EXPECT_NE(hooks.PhysicsRestoreInterpolatedTransforms, nullptr);
    // Asserted rather than expected, because the checks below call through the main scene and
    // would crash on null.
    ASSERT_NE(GetPhysicsSDK(), nullptr);
    ASSERT_NE(GetMainScene(), nullptr);
    ASSERT_NE(GetInactiveScene(), nullptr);
    EXPECT_NE(GetMainScene(), GetInactiveScene());
    // Group pairs: 0 with 0 nothing, with a group-1 member start and end,
    // with a group-2 member touch too.
    EXPECT_EQ(GetMainScene()->getActorGroupPairFlags(0, 0), 0u);
    // 6 is 2 + 4 and 14 is 2 + 4 + 8, so a member of group 2 adds exactly one flag, the one for
    // touching.
    EXPECT_EQ(GetMainScene()->getActorGroupPairFlags(0, 1), 6u);
    EXPECT_EQ(GetMainScene()->getActorGroupPairFlags(1, 2), 14u);
    // The default material: friction 0.6, no bounce.
    PhysicsKit::MaterialDesc desc;
    // Index 0 of the scene is the material used where no other is given.
    GetMainScene()->getMaterialFromIndex(0)->saveToDesc(desc);
    EXPECT_EQ(desc.dynamicFriction, 0.6f);
    EXPECT_EQ(desc.restitution, 0.0f);
}

TEST_F(PhysicsTest, ASphereDroppedOntoAFloorRestsOnItWithinTheSkin)
{
    NewFloor();
    Kelto::GameObject& ball = NewBall(Vector3f(0, 5, 0));
    // Long enough for the fall and for the ball to settle, which the velocity check at the end
    // confirms.
    FixedSteps(250);
    const Vector3f position = ball.GetTransform()->GetPosition();
    // At rest the centre is one radius, 0.5, above the floor. The tolerance leaves room for the
    // ball to sink in by the skin.
    EXPECT_NEAR(position.y, 0.5f, 0.011f);
    EXPECT_NEAR(position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(position.z, 0.0f, 1e-4f);
    EXPECT_LT(Magnitude(Get<Rigidbody>(ball).GetVelocity()), 0.05f);
}

// One ball falls and is blended between its last two poses; the other spins and glides without
// gravity and is carried on past its last pose. Both are checked in the same frame.
TEST_F(PhysicsTest, InterpolatedFramesBlendTheLastTwoStepsAndExtrapolationFollowsTheSpin)
{
    Kelto::GameObject& blended = NewBall(Vector3f(0, 10, 0), Rigidbody::kInterpolate);
    Kelto::GameObject& spinning = NewBall(Vector3f(5, 10, 0), Rigidbody::kExtrapolate);
    Rigidbody& spinner = Get<Rigidbody>(spinning);
    // Without gravity and angular drag the spin stays constant over the steps, which keeps the
    // expected turn easy to compute.
    spinner.SetUseGravity(false);
    spinner.SetAngularDrag(0);
    spinner.SetAngularVelocity(Vector3f(0, 3, 0));
    spinner.SetVelocity(Vector3f(1, 0, 0));

    // Two fixed steps on the fixed clock, then a frame 40% into the next.
    const float dt = Time().GetFixedDeltaTime();
    Rigidbody& body = Get<Rigidbody>(blended);
    FixedStep();
    // Taken between the two steps: this is the older end of the blend, and the pose after the
    // second step is the newer one.
    const Vector3f previous = body.GetPosition();
    const Quaternionf previousRotation = body.GetRotation();
    FixedStep();
    const Vector3f current = body.GetPosition();
    // Uses up the fixed steps still due on the clock without stepping the physics, so the two
    // poses above remain the last two.
    while (Time().NextFixedStep())
    {
    }
    // Frame time = fixed time + 0.4 step, measured the way the manager does.
    Time().SetFrameTime(Time().GetFixedClock().time + 0.4 * dt);
    // Each clock is narrowed to float before the subtraction. Subtracting first would round
    // differently, and the expected pose would drift from the one shown. The fraction f is
    // therefore close to 0.4, not exactly that.
    const float t = float(Time().GetFrameClock().time) - float(Time().GetFixedClock().time);
    const float f = t / dt;
    GetPlayerLoopCallbacks().PhysicsInterpolate();

    const Vector3f shown = blended.GetTransform()->GetPosition();
    // With f near 0.4 the shown pose is 0.4 of the newer position and 0.6 of the older one.
    const Vector3f expected = current * f + previous * (1 - f);
    EXPECT_NEAR(shown.y, expected.y, 1e-5f);
    // Makes sure that something was blended at all: simply showing the newest pose would fail
    // here.
    EXPECT_NE(shown.y, current.y);
    const Quaternionf blendedRotation = Slerp(previousRotation, body.GetRotation(), f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 and
    // only its size counts.
    EXPECT_NEAR(std::fabs(Dot(blended.GetTransform()->GetRotation(), blendedRotation)), 1.0f, 1e-6f);

    // Extrapolated: position + t·v, rotation turned by t·|ω| about ω.
    const Vector3f spun = spinning.GetTransform()->GetPosition();
    EXPECT_NEAR(spun.x, spinner.GetPosition().x + t * spinner.GetVelocity().x, 1e-5f);
    const Vector3f omega = spinner.GetAngularVelocity();
    const float a = Magnitude(omega);
    // A quaternion holds half the angle: with a spin of 3 the turn is 3t and h is 1.5t.
    const float h = t * a * 0.5f;
    // Dividing by the length gives the unit axis; the spin of 3 set above keeps that length from
    // being zero.
    const Quaternionf delta(omega.x / a * std::sin(h), omega.y / a * std::sin(h), omega.z / a * std::sin(h),
                            std::cos(h));
    // The extra turn stands on the left, so it is applied in world space, where the angular
    // velocity is given.
    const Quaternionf want = delta * spinner.GetRotation();
    const Quaternionf got = spinning.GetTransform()->GetRotation();
    EXPECT_NEAR(std::fabs(Dot(want, got)), 1.0f, 1e-5f);

    // The next fixed step starts from the true pose, not the shown one.
    GetPlayerLoopCallbacks().PhysicsRestoreInterpolatedTransforms();
    EXPECT_EQ(blended.GetTransform()->GetPosition().y, body.GetPosition().y);
}

// Hashes the raw bytes of all poses, so a difference in the last bit of one float gives another
// result. The order of the objects counts too, so runs are comparable only if they list their
// bodies alike.
uint64_t PoseHash(const std::vector<Kelto::GameObject*>& objects)
{
    uint64_t hash = 1469598103934665603ull;
    for (Kelto::GameObject* object : objects)
    {
        Vector3f p;
        Quaternionf q;
        object->GetTransform()->GetPositionAndRotation(p, q);
        // Seven floats in a row have no padding between them, so every byte hashed belongs to a
        // value.
        const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        for (size_t i = 0; i < sizeof(values); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

} // namespace

// Keeps the pile in a method so that one test can run it several times and compare the hashes.
class PhysicsDeterminism : public PhysicsTest
{
protected:
    // 200 boxes and spheres dropped in a pile, 120 steps.
    uint64_t RunPile()
    {
        std::vector<Kelto::GameObject*> bodies;
        NewFloor();
        for (int i = 0; i < 200; ++i)
        {
            // Ten bodies to a layer, each layer 1.1 above the last, with z cycling through seven
            // places so that the layers do not line up. Body 23 starts at x = 3 * 0.9 - 4 = -1.3,
            // y = 1 + 2 * 1.1 = 3.2 and z = 2 * 0.3 = 0.6.
            const Vector3f position(float(i % 10) * 0.9f - 4, 1 + float(i / 10) * 1.1f, float(i % 7) * 0.3f);
            bodies.push_back(&NewObject("body", position, {i % 2 ? "BoxCollider" : "SphereCollider", "Rigidbody"}));
        }
        FixedSteps(120);
        return PoseHash(bodies);
    }
};

TEST_F(PhysicsDeterminism, TwoHundredBodiesGiveOnePoseHashInEveryRunWithOrWithoutJobWorkers)
{
    const uint64_t first = RunPile();
    // Takes the physics down and brings it up by hand, so the second run starts from fresh scenes.
    // The calls stay paired, as the framework's own TearDown closes the last SetUp.
    TearDown();
    SetUp();
    EXPECT_EQ(RunPile(), first);
    // The main scene steps on the calling thread: job workers change nothing.
    TearDown();
    SetUp();
    // Made after SetUp and local to the test, so the workers live through the third run and are
    // gone before the final TearDown.
    JobScheduler workers(4);
    EXPECT_EQ(RunPile(), first);
}

namespace
{
// For layers 3 and 5 the answer is bit 5 of row 3, the lower layer's row. Bit 3 of row 5 names the
// same pair from the other side and is ignored, which the first two rows show by setting the bits
// against each other.
TEST_F(PhysicsTest, OnlyTheUpperTriangleOfTheLayerMatrixCounts)
{
    struct Row
    {
        uint32_t row3, row5;
        bool collide;
    };
    const Row rows[] = {{1u << 5, ~(1u << 3), true},   // row 3 says yes, row 5 says no
                        {~(1u << 5), 1u << 3, false},  // row 3 says no, row 5 says yes
                        {0xFFFFFFFFu, 0xFFFFFFFFu, true}};
    for (const Row& row : rows)
    {
        // All other bits stay set, so the pair under test is the only thing that varies.
        std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
        matrix[3] = row.row3;
        matrix[5] = row.row5;
        Manager().SetLayerCollisionMatrix(matrix);
        // The kit must give one answer whichever layer is named first.
        EXPECT_EQ(GetMainScene()->getGroupCollisionFlag(3, 5), row.collide);
        EXPECT_EQ(GetMainScene()->getGroupCollisionFlag(5, 3), row.collide);
    }
}

TEST_F(PhysicsTest, SettingTheSameGravityLeavesSleepersAsleepAndANewOneWakesThem)
{
    NewFloor();
    Kelto::GameObject& ball = NewBall(Vector3f(0, 0.5f, 0));
    PhysicsKit::Actor* actor = Get<Rigidbody>(ball).GetActor();
    actor->putToSleep();
    // If the ball were awake already, the check after the unchanged gravity would mean nothing.
    ASSERT_TRUE(actor->isSleeping());
    Manager().SetGravity(Vector3f(0, -9.81f, 0));
    EXPECT_TRUE(actor->isSleeping());
    Manager().SetGravity(Vector3f(0, -3, 0));
    EXPECT_FALSE(actor->isSleeping());
    // The new gravity has to be found both in the kit's scene and through the module interface.
    EXPECT_EQ(GetMainScene()->getGravity().y, -3.0f);
    EXPECT_EQ(GetPhysicsModule()->GetGravity().y, -3.0f);
}

TEST_F(PhysicsTest, ABodySeventyDeepIsOrderedWithTheDeepestAndStillWrittenBack)
{
    // The capture starts before the hierarchy is built, so it sees the message whenever it is
    // logged.
    ConsoleCapture console;
    Kelto::GameObject* parent = Kelto::CreateGameObject("root", {"Transform"});
    // Adds 69 links below the root, making a chain of 70, and the ball then hangs below the last
    // link.
    for (int depth = 1; depth < 70; ++depth)
    {
        Kelto::GameObject* child = Kelto::CreateGameObject("link", {"Transform"});
        child->GetTransform()->SetParent(parent->GetTransform());
        parent = child;
    }
    Kelto::GameObject& deep = NewBall(Vector3f(0, 3, 0));
    deep.GetTransform()->SetParent(parent->GetTransform());
    EXPECT_EQ(console.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"),
              1);
    FixedSteps(5);
    // Being too deep to be ordered costs only the message: the ball still falls and its Transform
    // still follows the body exactly.
    EXPECT_LT(deep.GetTransform()->GetPosition().y, 3.0f);
    EXPECT_EQ(deep.GetTransform()->GetPosition().y, Get<Rigidbody>(deep).GetPosition().y);
}

TEST_F(PhysicsTest, ClothSceneCountsFollowTheProcessors)
{
    // From two processors on the count is four for each, up to 32: 4 gives 16, while 10 would give
    // 40 and is held at 32. None or one gives a single scene.
    const int32_t table[][2] = {{0, 1}, {1, 1}, {2, 8}, {4, 16}, {8, 32}, {10, 32}};
    for (const auto& row : table)
        EXPECT_EQ(ClothSceneCountForProcessors(row[0]), row[1]) << row[0] << " cores";
}

TEST_F(PhysicsTest, ALevelLoadLeavingPersistentBodiesKeepsTheSceneAndItsIgnoredPairs)
{
    Kelto::GameObject& a = NewBall(Vector3f(0, 0, 0));
    Kelto::GameObject& b = NewBall(Vector3f(0, 3, 0));
    Manager().IgnoreCollision(Get<SphereCollider>(a), Get<SphereCollider>(b), true);
    PhysicsKit::Scene* scene = GetMainScene();
    // Runs the callbacks of a scene unload while both balls are still there, so the main scene is
    // not empty and has to stay.
    GetStartupCallbackArray()[kSceneUnloadedCallbacks].Invoke();
    EXPECT_EQ(GetMainScene(), scene);
    // The ignored pair lives in the kit's scene, between the two shapes; a scene made anew would
    // have lost it.
    EXPECT_EQ(scene->getShapePairFlags(*Get<SphereCollider>(a).GetShape(), *Get<SphereCollider>(b).GetShape()),
              uint32_t(PhysicsKit::kIgnorePair));
}

TEST_F(PhysicsTest, AnEmptySceneIsMadeAnewWithItsMaterialsAndSettings)
{
    auto* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID::PhysicMaterial, 0, kMemBaseObject, kRegisterNow));
    material->ResetToDefaults();
    // Set before the awake call, so that the kit's material is made with 0.25 and not with the
    // default.
    material->bounciness = 0.25f;
    material->AwakeAfterLoad(kAwakePlain);
    Manager().SetGravity(Vector3f(0, -2, 0));
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    // Clears the row of layer 4. The pair checked below, 4 with 9, is read from this row because 4
    // is the lower layer.
    matrix[4] = 0;
    Manager().SetLayerCollisionMatrix(matrix);
    // No body is made in this test, so the scene counts as empty and is replaced. The material,
    // gravity, layer flags and contact report checked below must all be found in the new one.
    ASSERT_TRUE(Manager().RecreateSceneIfEmpty());
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // A kit material belongs to one scene, so the material has to be made again in the new one.
    EXPECT_EQ(&material->GetKitMaterial()->getScene(), GetMainScene());
    PhysicsKit::MaterialDesc desc;
    material->GetKitMaterial()->saveToDesc(desc);
    EXPECT_EQ(desc.restitution, 0.25f);
    EXPECT_EQ(GetMainScene()->getGravity().y, -2.0f);
    EXPECT_FALSE(GetMainScene()->getGroupCollisionFlag(4, 9));
    EXPECT_NE(GetMainScene()->getUserContactReport(), nullptr);
}

TEST_F(PhysicsTest, IgnoreCollisionNeedsTwoShapes)
{
    ConsoleCapture console;
    Kelto::GameObject& a = NewBall(Vector3f(0, 0, 0));
    Kelto::GameObject& b = NewBall(Vector3f(0, 3, 0));
    // A disabled collider has no shape, and an ignored pair is kept between two shapes. The call
    // can then only log its message, once.
    Get<SphereCollider>(b).SetEnabled(false);
    Manager().IgnoreCollision(Get<SphereCollider>(a), Get<SphereCollider>(b), true);
    EXPECT_EQ(console.Count("Ignore collision failed. Both colliders need to be activated when calling this "
                            "IgnoreCollision"),
              1);
}
} // namespace
