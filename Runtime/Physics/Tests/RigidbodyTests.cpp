// Rigid bodies: the actor across activation, settings, forces, explosions,
// placement, and what the physics module offers other areas of a body.
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Scene.h"

#include <cmath>

namespace
{
// Adds the Rigidbody last, so the colliders are already there when it is added. It goes through
// AddComponent rather than the component list because a failure then shows up as a test failure
// with its reason, where NewPhysicsTestObject would abort the process.
Kelto::GameObject& NewBody(const Vector3f& position, std::initializer_list<const char*> colliders = {"SphereCollider"})
{
    Kelto::GameObject& object = PhysicsTest::NewObject("body", position, colliders);
    std::string error;
    EXPECT_NE(Kelto::AddComponent(object, "Rigidbody", &error), nullptr) << error;
    return object;
}

TEST_F(PhysicsTest, AnInactiveBodyWaitsInTheInactiveSceneAndGetsItsVelocityBack)
{
    Kelto::GameObject& object = NewBody(Vector3f(0, 10, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(1, 2, 3));
    EXPECT_EQ(&body.GetActor()->getScene(), GetMainScene());

    object.SetActive(false);
    // The actor outlives deactivation and only changes scene. The check is fatal because the next
    // line dereferences the pointer.
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_EQ(&body.GetActor()->getScene(), GetInactiveScene());
    EXPECT_FALSE(body.IsInActiveScene());
    // Unlike the body's actor, the collider's shape does not survive deactivation.
    EXPECT_EQ(Get<SphereCollider>(object).GetShape(), nullptr);
    FixedSteps(3); // the inactive scene is never simulated
    EXPECT_EQ(body.GetPosition(), Vector3f(0, 10, 0));

    object.SetActive(true);
    EXPECT_EQ(&body.GetActor()->getScene(), GetMainScene());
    // The velocity set before deactivation has to return with the body, and the collider has to
    // find its body again.
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 2, 3));
    EXPECT_EQ(Get<SphereCollider>(object).GetRigidbody(), &body);
}

TEST_F(PhysicsTest, ConstraintsKeepOnlyTheFreezeBits)
{
    Kelto::GameObject& object = NewBody(Vector3f(0, 0, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    struct Row
    {
        const char* what;
        void (*act)(Rigidbody&);
        int32_t constraints;
    };
    // The rows share one body and build on each other, so their order matters. 0xFF loses bits
    // 0x01 and 0x80 and becomes 0x7E; 2 replaces that; freezing rotation adds 0x70 to give 0x72;
    // unfreezing removes 0x70 and leaves 2.
    const Row rows[] = {
        {"all bits", [](Rigidbody& b) { b.SetConstraints(0xFF); }, 0x7E},
        {"position x only", [](Rigidbody& b) { b.SetConstraints(2); }, 2},
        {"freeze rotation keeps position bits", [](Rigidbody& b) { b.SetFreezeRotation(true); }, 0x72},
        {"unfreeze clears only rotation", [](Rigidbody& b) { b.SetFreezeRotation(false); }, 2},
    };
    for (const Row& row : rows)
    {
        row.act(body);
        EXPECT_EQ(body.GetConstraints(), row.constraints) << row.what;
        // The constraint bits are cast straight to the kit's body flags, so both must use the same
        // values. The loop goes one bit past the mask: 0x80 must read as unset even after the row
        // that asked for it.
        for (int32_t bit = 2; bit <= 0x80; bit <<= 1)
            EXPECT_EQ(body.GetActor()->readBodyFlag(static_cast<PhysicsKit::BodyFlag>(bit)),
                      (row.constraints & bit) != 0)
                << row.what << " bit " << bit;
    }
}

TEST_F(PhysicsTest, ExplosionsFallOffWithDistanceAndAKinematicBodyIgnoresForces)
{
    struct Row
    {
        const char* what;
        float radius;
        Vector3f center;
        float expectedSpeed; // impulse 10 on mass 1: 10 at full strength
    };
    // The body's box spans x 4.5..5.5: the closest point is 4.5 from the centre.
    const Row rows[] = {{"radius 0: full force at any distance", 0, {0, 0, 0}, 10},
                        {"beyond the radius: none", 4, {0, 0, 0}, 0},
                        {"half way: half", 9, {0, 0, 0}, 5}};
    // Strength falls linearly from the centre to the radius, measured to the closest point of the
    // box. With radius 9 that is 1 - 4.5 / 9 = 0.5, so an impulse of 10 gives speed 5; radius 4
    // ends short of 4.5 and gives 0.
    for (const Row& row : rows)
    {
        Kelto::GameObject& object = NewBody(Vector3f(5, 0, 0), {"BoxCollider"});
        Rigidbody& body = Get<Rigidbody>(object);
        body.SetUseGravity(false);
        body.AddExplosionForce(10, row.center, row.radius, 0, int32_t(PhysicsKit::ForceMode::kImpulse));
        EXPECT_NEAR(Magnitude(body.GetVelocity()), row.expectedSpeed, 1e-4f) << row.what;
        // The centre lies at x 0 and the body at x 5, so a push away from the centre has positive
        // x. A row without speed has no direction to check.
        if (row.expectedSpeed > 0)
        {
            EXPECT_GT(body.GetVelocity().x, 0) << row.what;
        }
        // The next row puts its body in the same place, so this one has to go first.
        Kelto::DestroyGameObjectHierarchy(object);
    }
    Kelto::GameObject& object = NewBody(Vector3f(5, 0, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    body.SetIsKinematic(true);
    body.AddForce(Vector3f(100, 0, 0), int32_t(PhysicsKit::ForceMode::kImpulse));
    // Radius 0 would give the full impulse at this distance, so a velocity of zero can only come
    // from the body being kinematic.
    body.AddExplosionForce(10, Vector3f(0, 0, 0), 0, 0, int32_t(PhysicsKit::ForceMode::kImpulse));
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0));
}

TEST_F(PhysicsTest, ABodyWithOnlyATriggerHasItsMassAtItsOriginWithUnitInertia)
{
    Kelto::GameObject& object = NewBody(Vector3f(0, 0, 0), {"BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(object);
    // An offset centre makes the test tell: if the trigger counted towards the mass, the centre of
    // mass would move away from the origin.
    Get<BoxCollider>(object).SetCenter(Vector3f(1, 2, 3));
    Get<BoxCollider>(object).SetIsTrigger(true);
    body.SetMass(4);
    const PhysicsKit::Vec3 inertia = body.GetActor()->getMassSpaceInertiaTensor();
    const PhysicsKit::Vec3 center = body.GetActor()->getCMassLocalPosition();
    // The mass still reaches the actor, but the inertia stays at 1 on each axis and does not scale
    // with the mass of 4.
    EXPECT_EQ(body.GetActor()->getMass(), 4.0f);
    EXPECT_EQ(Vector3f(inertia.x, inertia.y, inertia.z), Vector3f(1, 1, 1));
    EXPECT_EQ(Vector3f(center.x, center.y, center.z), Vector3f(0, 0, 0));
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBodyAndSkipsItsInterpolation)
{
    Kelto::GameObject& object = NewBody(Vector3f(0, 5, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    body.SetInterpolation(Rigidbody::kInterpolate);
    FixedStep();
    // An ordinary step must leave the mark clear, otherwise the value 1 read after the move below
    // would prove nothing.
    EXPECT_EQ(body.GetInterpolationInfo()->teleported, 0);
    object.GetTransform()->SetPosition(Vector3f(3, 7, 0));
    // Read without a step in between: a dynamic body takes the transform's new position at once.
    EXPECT_EQ(body.GetPosition(), Vector3f(3, 7, 0));
    EXPECT_EQ(body.GetInterpolationInfo()->teleported, 1);

    // A kinematic body is moved to its transform over the next step.
    body.SetIsKinematic(true);
    object.GetTransform()->SetPosition(Vector3f(0, 1, 0));
    EXPECT_TRUE(body.IsTransformDrivenKinematic());
    FixedStep();
    EXPECT_TRUE(CompareApproximately(body.GetPosition(), Vector3f(0, 1, 0)));
}

TEST_F(PhysicsTest, MovingASleepingBodyWakesItAndItsTransformFollows)
{
    Kelto::GameObject& object = NewBody(Vector3f(0, 5, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    // Without gravity the body stays at y 5 through the step, so the final position shows the move
    // alone.
    body.SetUseGravity(false);
    body.GetActor()->putToSleep();
    body.MovePosition(Vector3f(2, 5, 0));
    // The quaternion is a quarter turn about y: sine and cosine of the half angle, 45 degrees, are
    // both 0.7071.
    body.MoveRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    // The body must be awake before the step, not as a result of it.
    EXPECT_FALSE(body.GetActor()->isSleeping());
    FixedStep();
    EXPECT_TRUE(CompareApproximately(object.GetTransform()->GetPosition(), Vector3f(2, 5, 0)));
    EXPECT_TRUE(CompareApproximately(object.GetTransform()->GetRotation(), Quaternionf(0, 0.70710677f, 0, 0.70710677f)));
}

TEST_F(PhysicsTest, TheModuleReadsAndWritesBodyStateForOtherAreas)
{
    IPhysics* physics = GetPhysicsModule();
    ASSERT_NE(physics, nullptr);
    Kelto::GameObject& object = NewBody(Vector3f(0, 5, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    // Ten steps of falling give a velocity clearly different from zero, so the comparison with the
    // body's own value cannot pass on two zeros.
    FixedSteps(10);
    // The velocity the audio engine reads is the body's.
    const Vector3f velocity = physics->GetVelocity(body);
    EXPECT_LT(velocity.y, -1.0f);
    EXPECT_EQ(velocity, body.GetVelocity());
    // A component that is no body has no velocity to give.
    EXPECT_EQ(physics->GetVelocity(*object.GetTransform()), Vector3f(0, 0, 0));

    // Position, velocity and angular velocity all differ from what the falling body has now, so
    // reading them back shows that the write took place.
    RigidbodyState state{Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(4, 0, 0), Vector3f(0, 1, 0)};
    physics->SetRigidbodyState(body, state);
    RigidbodyState read;
    physics->GetRigidbodyState(body, read);
    EXPECT_EQ(read.position, state.position);
    EXPECT_EQ(read.velocity, state.velocity);
    EXPECT_EQ(read.angularVelocity, state.angularVelocity);
}

TEST_F(PhysicsTest, RootMotionMovesTheBodyAndIsMarkedConsumed)
{
    Kelto::GameObject& object = NewBody(Vector3f(1, 0, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    body.SetUseGravity(false);
    const Quaternionf turned(0, 0.70710677f, 0, 0.70710677f);
    // The message carries the address of the record, not a copy, so the receiver can set its
    // consumed flag where the test sees it.
    auto send = [&](AnimatorMoveData& record) {
        MessageData data{kMessageParameterRootMotion, reinterpret_cast<intptr_t>(&record), nullptr};
        object.SendMessageAny(kOnAnimatorMoveBuiltin, data);
    };

    // A dynamic body takes the motion as velocity: delta over the frame's
    // delta time, its local up part weighed by the gravity weight.
    body.SetVelocity(Vector3f(0, -4, 0));
    // A gravity weight of 0.5 keeps half of the old vertical speed and takes half of the motion's.
    // If the inverse delta time were 1, the result would be (0.2, -2 + 0.05, 0), that is (0.2,
    // -1.95, 0).
    AnimatorMoveData record{Vector3f(0.2f, 0.1f, 0), Quaternionf(0, 0, 0, 1), 0.5f, false};
    send(record);
    EXPECT_TRUE(record.consumed);
    const float inverse = InverseDeltaOrOne(Time().GetDeltaTime());
    EXPECT_TRUE(CompareApproximately(body.GetVelocity(),
                                     Vector3f(0.2f * inverse, 0.5f * -4 + 0.5f * 0.1f * inverse, 0), 1e-4f));

    // Already consumed: nothing.
    AnimatorMoveData taken{Vector3f(5, 0, 0), turned, 1, true};
    send(taken);
    // No step has run since the body was made, so any shift here could come only from the record
    // that was already consumed.
    EXPECT_TRUE(CompareApproximately(body.GetPosition(), Vector3f(1, 0, 0)));

    // A kinematic body is placed at once.
    body.SetIsKinematic(true);
    AnimatorMoveData placed{Vector3f(0, 0, 2), turned, 1, false};
    send(placed);
    EXPECT_TRUE(placed.consumed);
    // The motion is added to the current position: (1, 0, 0) plus (0, 0, 2). The turn in the same
    // record does not rotate that delta.
    EXPECT_TRUE(CompareApproximately(body.GetPosition(), Vector3f(1, 0, 2)));
    EXPECT_TRUE(CompareApproximately(body.GetRotation(), turned));
}

TEST_F(PhysicsTest, MassBelowTheFloorIsRaisedAndResetRestoresTheDefaults)
{
    Kelto::GameObject& object = NewBody(Vector3f(0, 0, 0));
    Rigidbody& body = Get<Rigidbody>(object);
    body.SetMass(0);
    body.CheckConsistency();
    // These settings are moved off their defaults first, so that the reset has something to undo.
    body.SetDrag(2);
    body.SetConstraints(0x10);
    body.SetIsKinematic(true);
    body.ResetToDefaults();
    EXPECT_EQ(body.GetMass(), 1.0f);
    EXPECT_EQ(body.GetDrag(), 0.0f);
    EXPECT_EQ(body.GetAngularDrag(), 0.05f);
    EXPECT_EQ(body.GetConstraints(), 0);
    EXPECT_FALSE(body.GetIsKinematic());
    // The reset has to reach the kit's actor as well as the values the component reports.
    EXPECT_FALSE(body.GetActor()->readBodyFlag(PhysicsKit::kKinematic));
    EXPECT_TRUE(body.GetUseGravity());
}
} // namespace
