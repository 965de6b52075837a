// Stepping the kit alone: falling, resting, sleeping, zero steps, same bits
// from the same calls, and the body operations.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <cmath>

namespace KitTest
{
namespace
{
class Simulation : public KitFixture
{
protected:
    // A ground box topped at y 0 and a sphere of radius 0.5 dropped from 5 m.
    Actor* DropSphere()
    {
        StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
        return DynamicSphere(At(0, 5, 0), 0.5f, 1, 2);
    }
};

TEST_F(Simulation, DroppedSphereComesToRestOnTheBoxWithinTheSkinAndSleeps)
{
    Actor* sphere = DropSphere();
    ASSERT_NE(sphere, nullptr);
    // Five seconds in all. The fall of 4.5 m takes just under one, and the rest is for settling
    // and falling asleep.
    Step(0.02f, 250);
    const Vec3 position = sphere->getGlobalPosition();
    // The tolerance is read from the SDK, so the test follows the skin width if its default
    // changes.
    EXPECT_NEAR(position.y, 0.5f, m_Sdk->getParameter(kSkinWidth));
    EXPECT_NEAR(position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(position.z, 0.0f, 1e-4f);
    EXPECT_TRUE(sphere->isSleeping());
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Simulation, TwoRunsOfTheSameCallsGiveOnePoseHash)
{
    uint64_t hashes[2];
    for (uint64_t& hash : hashes)
    {
        // Each run needs an empty scene, and the fixture's pointer is replaced so that the
        // builders and Step() use the new one. Reports and group flags were set on the old scene
        // only, so these runs record no lines. The SDK is shared, so nothing it keeps from the
        // first run may affect the second.
        m_Sdk->releaseScene(*m_Scene);
        m_Scene = m_Sdk->createScene(SceneDesc{});
        StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
        for (int i = 0; i < 12; ++i)
        {
            // Offsets, tilts and masses all differ, to make the boxes tumble and collide. For i =
            // 4 the box sits at (0.1, 5.4, 0.2), turned by 1.2 radians, with mass 5 and tag 14.
            Actor* box = DynamicBox(Turned(0.1f * float(i % 3), 1 + 1.1f * float(i), 0.05f * float(i), Vec3{0, 0, 1}, 0.3f * float(i)),
                                    Vec3{0.5f, 0.25f, 0.4f}, 1 + float(i), i + 10);
            box->setAngularVelocity(Vec3{0.1f * float(i), 0, 0});
        }
        Step(0.02f, 120);
        hash = PoseHash();
    }
    // Compares bits with no tolerance: a difference in the last place of one float is enough to
    // fail.
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(Simulation, ZeroStepMovesNothingAndReportsANewOverlap)
{
    Actor* ground = StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
    ASSERT_NE(ground, nullptr);
    // Created sinking into the ground, asleep: a real step would push it out.
    Actor* box = DynamicBox(At(0, 0.45f, 0), Vec3{0.5f, 0.5f, 0.5f}, 1, 2);
    const uint64_t before = PoseHash();
    Step(0.0f);
    // The hash covers velocities as well as poses, so neither gravity nor the push out of the
    // ground may leave a trace.
    EXPECT_EQ(PoseHash(), before);
    EXPECT_EQ(m_Reports.lines, (std::vector<std::string>{"start 1-2"}));
    EXPECT_EQ(box->getLinearVelocity().y, 0.0f);
}
} // namespace
} // namespace KitTest

namespace KitTest
{
namespace
{
using Bodies = KitFixture;

TEST_F(Bodies, ForcesActByTheirModesAndDampingAndFreezingShapeTheMotion)
{
    // Without gravity the push is the only thing that changes the velocity.
    m_Scene->setGravity(Vec3{0, 0, 0});
    struct Case
    {
        ForceMode mode;
        // Force and acceleration are spread over the step, impulse and velocity change act at
        // once, and only force and impulse divide by the mass. That gives 0.1, 0.2, 5 and 10; the
        // two smooth modes end a single step like their plain counterparts.
        float velocityAfterStep; // of a 2 kg body pushed with 10 along x, one 0.02 s step
    } cases[] = {
        {ForceMode::kForce, 10 / 2.0f * 0.02f},
        {ForceMode::kAcceleration, 10 * 0.02f},
        {ForceMode::kImpulse, 10 / 2.0f},
        {ForceMode::kVelocityChange, 10},
        {ForceMode::kSmoothImpulse, 10 / 2.0f},
        {ForceMode::kSmoothVelocityChange, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        Actor* body = DynamicSphere(At(0, 0, 0), 0.5f, 2);
        body->setAngularDamping(0);
        body->addForce(Vec3{10, 0, 0}, c.mode, true);
        Step();
        EXPECT_NEAR(body->getLinearVelocity().x, c.velocityAfterStep, 1e-4f);
        // The next body is created at the same spot and would otherwise overlap this one.
        m_Scene->releaseActor(*body);
    }
    Actor* damped = DynamicSphere(At(0, 0, 0), 0.5f, 1);
    damped->setLinearDamping(10);
    damped->setLinearVelocity(Vec3{1, 0, 0});
    Step();
    // Damping scales the velocity by 1 - 10 * 0.02 = 0.8. An exponential decay would give about
    // 0.819, which the tolerance rules out.
    EXPECT_NEAR(damped->getLinearVelocity().x, 0.8f, 1e-5f);

    m_Scene->setGravity(Vec3{0, -9.81f, 0});
    Actor* frozen = DynamicSphere(At(5, 3, 0), 0.5f, 1);
    frozen->raiseBodyFlag(kFrozenPositionY);
    Actor* weightless = DynamicSphere(At(10, 3, 0), 0.5f, 1);
    weightless->raiseBodyFlag(kDisableGravity);
    // Set after the bodies exist, so the change must reach those already in the scene. In 0.2 s a
    // free body would fall about 0.4 m, which makes the exact comparison with 3 a real test.
    m_Scene->setGravity(Vec3{0, -20, 0}); // reaches every body but the weightless one
    Step(0.02f, 10);
    EXPECT_EQ(frozen->getGlobalPosition().y, 3.0f);
    EXPECT_EQ(weightless->getGlobalPosition().y, 3.0f);
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Bodies, KinematicBodiesReachTheirTargetOverTheNextStepAndRefuseForces)
{
    Actor* mover = DynamicBox(At(0, 0, 0), Vec3{0.5f, 0.5f, 0.5f}, 1);
    mover->raiseBodyFlag(kKinematic);
    mover->moveGlobalPosition(Vec3{0.1f, 0, 0});
    // The move only sets a target; the pose stays as it was until a step is run.
    EXPECT_EQ(mover->getGlobalPosition().x, 0.0f);
    Step();
    EXPECT_NEAR(mover->getGlobalPosition().x, 0.1f, 1e-6f);
    // The velocity follows from the move: 0.1 m in 0.02 s is 5 m/s.
    EXPECT_NEAR(mover->getLinearVelocity().x, 5.0f, 1e-3f);
    Step(0.02f, 30);
    EXPECT_NEAR(mover->getGlobalPosition().x, 0.1f, 1e-6f); // gravity does not move it

    mover->setLinearVelocity(Vec3{1, 0, 0});
    mover->addForce(Vec3{1, 0, 0}, ForceMode::kForce, true);
    Actor* ground = StaticBox(At(0, -5, 0), Vec3{1, 1, 1});
    ground->setMass(3);
    ground->moveGlobalPosition(Vec3{1, 1, 1});
    // One code for each of the four calls above: velocity and force on a kinematic body, mass and
    // a move on a static actor. The list is exact, so the earlier kinematic move must have
    // recorded nothing.
    EXPECT_EQ(m_Output.codes, (std::vector<ErrorCode>(4, ErrorCode::kInvalidOperation)));
}

TEST_F(Bodies, MassFromShapesFindsTheCentreAndKeepsTheActorWhereItIs)
{
    SphereShapeDesc left, right;
    left.radius = right.radius = 0.5f;
    left.localPose = At(-1, 0, 0);
    right.localPose = At(3, 0, 0);
    // The masses stand 1 to 3, so the centre lies at (1 * -1 + 3 * 3) / 4 = 2 in the actor's space
    // and at 12 in the world.
    right.density = 3; // three times the mass of the left one
    BodyDesc body;
    ActorDesc desc;
    desc.globalPose = At(10, 5, 0);
    desc.body = &body;
    desc.shapes = {&left, &right};
    Actor* actor = m_Scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    // The volume of one sphere, with 0.5 cubed = 0.125. At densities 1 and 3 the two weigh four
    // such volumes, about 2.09.
    const float sphere = 4.0f / 3.0f * 3.14159265f * 0.125f;
    EXPECT_NEAR(actor->getMass(), 4 * sphere, 1e-5f);
    EXPECT_NEAR(actor->getCMassLocalPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, 12.0f, 1e-5f);
    EXPECT_NEAR(actor->getGlobalPosition().x, 10.0f, 1e-5f);
    // A density of 0 leaves the second argument to set the total mass. The actor's own position
    // must stay at 10, although its centre of mass is elsewhere.
    ASSERT_TRUE(actor->updateMassFromShapes(0, 8));
    EXPECT_NEAR(actor->getMass(), 8.0f, 1e-5f);
    EXPECT_NEAR(actor->getGlobalPosition().x, 10.0f, 1e-5f);
    // No shape with mass: nothing changes.
    left.shapeFlags = right.shapeFlags = kTriggerEnable;
    body.mass = 2;
    Actor* triggersOnly = m_Scene->createActor(desc);
    ASSERT_NE(triggersOnly, nullptr);
    // Triggers carry no mass, so there is nothing to scale to 5: the call fails and the mass of 2
    // from the body descriptor stays, as the saved copy confirms.
    EXPECT_FALSE(triggersOnly->updateMassFromShapes(0, 5));
    EXPECT_EQ(triggersOnly->getMass(), 2.0f);
    BodyDesc saved;
    ASSERT_TRUE(triggersOnly->saveBodyToDesc(saved));
    EXPECT_EQ(saved.mass, 2.0f);
}
} // namespace
} // namespace KitTest
