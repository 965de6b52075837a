// Joints of the kit: what each kind holds together, limits, breaking and the
// notify report, descriptors read back and reloaded, actors going away.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include "Platform/PhysicsKit/Joint.h"

#include <cmath>
#include <string>
#include <vector>

namespace KitTest
{
namespace
{
// Keeps every break report in order, with the impulse and the joint's address, so tests can check
// both how many there were and which joint they name.
struct RecordingNotify : UserNotify
{
    void onJointBreak(float impulse, Joint& joint) override { breaks.push_back({impulse, &joint}); }
    std::vector<std::pair<float, Joint*>> breaks;
};

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec3 Minus(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The angle of a body turned about Y from its start.
float YawOf(const Actor& actor)
{
    const Quat q = actor.getGlobalOrientationQuat();
    // A turn by angle t about Y has y = sin(t/2) and w = cos(t/2), so this gives t in radians. It
    // holds only while the body turns about Y alone, as the hinged door does.
    return 2 * std::atan2(q.y, q.w);
}

// Fixture that registers its recorder on the scene made by the base class. Door and Welded each
// create a body and tie it to the world, handing the body back through their reference parameter
// and returning the joint, so a test can release the two separately.
class Joints : public KitFixture
{
protected:
    Joints() { m_Scene->setUserNotify(&m_Notify); }

    // A door 1 m wide beside the world's hinge line x = 0, turning about Y.
    Joint* Door(Actor*& door, float low, float high)
    {
        door = DynamicBox(At(0.5f, 1, 0), Vec3{0.5f, 1, 0.05f}, 2);
        RevoluteJointDesc desc;
        desc.actor[0] = door;
        // The box is 0.5 from centre to edge, so this anchor is on its inner edge, at world (0, 1,
        // 0). That matches localAnchor[1], and the joint starts with nothing to correct.
        desc.localAnchor[0] = Vec3{-0.5f, 0, 0};
        // With actor[1] unset the second frame is the world's. The door is created unturned, so
        // equal axes and normals in both frames make its starting angle 0.
        desc.localAxis[0] = desc.localAxis[1] = Vec3{0, 1, 0};
        desc.localNormal[0] = desc.localNormal[1] = Vec3{1, 0, 0};
        desc.localAnchor[1] = Vec3{0, 1, 0};
        // In radians, as is the angle from YawOf that the tests compare with it.
        desc.limit.low.value = low;
        desc.limit.high.value = high;
        desc.flags = kRevoluteLimitEnabled;
        return m_Scene->createJoint(desc);
    }
    // A fixed joint holding a 1 kg box to the world where it stands.
    Joint* Welded(Actor*& box, float maxForce)
    {
        box = DynamicBox(At(0, 2, 0), Vec3{0.25f, 0.25f, 0.25f}, 1);
        D6JointDesc desc;
        desc.actor[0] = box;
        desc.localAxis[0] = desc.localAxis[1] = Vec3{1, 0, 0};
        desc.localNormal[0] = desc.localNormal[1] = Vec3{0, 1, 0};
        // The world-side anchor is the box's own starting centre, so the joint begins without
        // strain.
        desc.localAnchor[1] = Vec3{0, 2, 0};
        // Locking three translations and three rotations leaves the box no freedom at all.
        desc.xMotion = desc.yMotion = desc.zMotion = D6Motion::kLocked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = D6Motion::kLocked;
        // The load above which the joint breaks, not a strength it pulls with.
        desc.maxForce = maxForce;
        return m_Scene->createJoint(desc);
    }

    RecordingNotify m_Notify;
};

TEST_F(Joints, AHingedDoorPushedBothWaysStaysWithinItsLimitsAboutItsHingeLine)
{
    m_Scene->setGravity(Vec3{0, 0, 0});
    Actor* door = nullptr;
    ASSERT_NE(Door(door, -0.5f, 0.8f), nullptr);
    // The door is not reset between pushes: the second starts at the high limit and has to swing
    // through the whole range, 1.3 radians, to the low one.
    for (float push : {3.0f, -3.0f})
    {
        float extreme = 0;
        for (int i = 0; i < 150; ++i)
        {
            // Applied anew before each step; the last argument keeps the door awake when it rests
            // against a limit.
            door->addTorque(Vec3{0, push, 0}, ForceMode::kForce, true);
            Step();
            // Keeps the furthest angle of all steps, so a brief overshoot of more than 0.05 fails
            // even if the door swings back.
            extreme = push > 0 ? std::max(extreme, YawOf(*door)) : std::min(extreme, YawOf(*door));
            // The hinge line stays put: the door's inner edge keeps x, z 0.
            const Pose pose = door->getGlobalPose();
            // The first three elements of the rotation are the door's own x axis in world space.
            // Going half a width back along it from the centre gives the inner edge, which must
            // stay at 0 in x and z at every angle.
            const float edgeX = pose.position.x - 0.5f * pose.rotation.m[0];
            const float edgeZ = pose.position.z - 0.5f * pose.rotation.m[2];
            ASSERT_NEAR(edgeX, 0, 0.02f);
            ASSERT_NEAR(edgeZ, 0, 0.02f);
        }
        // Pushed with the axis the angle grows to the high limit, against it
        // to the low one.
        EXPECT_NEAR(extreme, push > 0 ? 0.8f : -0.5f, 0.05f) << push;
    }
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Joints, ADistanceJointKeepsTheAnchorsBetweenItsMinimumAndMaximum)
{
    // Both balls start 1.5 from the anchor at (0, 3, 0), inside the range of 1 to 2. The first
    // drops 0.5 until the maximum holds it; the second, at 20 m/s, uses up its 0.5 of slack in
    // about 0.025 s and meets the minimum.
    const struct
    {
        Vec3 start, velocity;
        float low, high;  // the distances that must hold after the first steps
    } cases[] = {
        {{0, 1.5f, 0}, {0, 0, 0}, 1.0f, 2.0f},   // hangs: held at the maximum
        {{1.5f, 3, 0}, {-20, 0, 0}, 1.0f, 2.0f}, // thrown at the anchor: held at the minimum
    };
    for (const auto& c : cases)
    {
        Actor* ball = DynamicSphere(At(c.start.x, c.start.y, c.start.z), 0.1f, 1);
        ball->setLinearVelocity(c.velocity);
        DistanceJointDesc desc;
        desc.actor[0] = ball;
        desc.localAnchor[1] = Vec3{0, 3, 0};
        desc.minDistance = 1;
        desc.maxDistance = 2;
        desc.flags = kDistanceMaxEnforced | kDistanceMinEnforced;
        Joint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        // Starting values that the first measured distance replaces.
        float nearest = 1e9f, farthest = 0;
        for (int i = 0; i < 200; ++i)
        {
            Step();
            const float d = Length(Minus(ball->getGlobalPosition(), Vec3{0, 3, 0}));
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        EXPECT_GE(nearest, c.low - 0.05f);
        EXPECT_LE(farthest, c.high + 0.05f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*ball);
    }
}

TEST_F(Joints, AJointPulledHarderThanItsMaximumForceBreaksOnceAndLetsGo)
{
    m_Scene->setGravity(Vec3{0, 0, 0});
    // Pulls on either side of the 100 that Welded is given as its maximum force, with gravity off
    // so that nothing else loads the joint.
    const struct
    {
        float pull;
        bool breaks;
    } cases[] = {{200, true}, {50, false}};
    for (const auto& c : cases)
    {
        // The recorder outlives a case, so a break from the one before would otherwise be counted
        // again.
        m_Notify.breaks.clear();
        Actor* box = nullptr;
        Joint* joint = Welded(box, 100);
        ASSERT_NE(joint, nullptr);
        for (int i = 0; i < 20; ++i)
        {
            // The pull goes on after the break, so the single report expected below also shows
            // that a broken joint does not report again.
            box->addForce(Vec3{c.pull, 0, 0}, ForceMode::kForce, true);
            Step();
        }
        if (c.breaks)
        {
            ASSERT_EQ(m_Notify.breaks.size(), 1u);
            EXPECT_EQ(m_Notify.breaks[0].second, joint);
            EXPECT_GT(m_Notify.breaks[0].first, 100.0f);
            EXPECT_EQ(joint->getState(), JointState::kBroken);
            // Free now: the pull carries the box away.
            EXPECT_GT(box->getGlobalPosition().x, 0.5f);
        }
        else
        {
            EXPECT_TRUE(m_Notify.breaks.empty());
            EXPECT_EQ(joint->getState(), JointState::kSimulating);
            EXPECT_NEAR(box->getGlobalPosition().x, 0, 0.01f);
        }
        // A broken joint still exists and has its state read above, so it is released like an
        // intact one.
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }
}

TEST_F(Joints, DescriptionsReadBackAsLoadedAndBadOnesAreRefused)
{
    Actor* door = nullptr;
    Joint* joint = Door(door, -0.5f, 0.8f);
    ASSERT_NE(joint, nullptr);
    RevoluteJointDesc desc;
    ASSERT_TRUE(joint->saveToDesc(desc));
    EXPECT_EQ(desc.actor[0], door);
    EXPECT_EQ(desc.limit.high.value, 0.8f);
    desc.motor.velTarget = 3.1415927f;
    desc.motor.maxForce = 5;
    desc.flags = kRevoluteLimitEnabled | kRevoluteMotorEnabled | kRevoluteSpringEnabled;
    desc.maxForce = 42;
    EXPECT_TRUE(joint->loadFromDesc(desc));
    RevoluteJointDesc back;
    ASSERT_TRUE(joint->saveToDesc(back));
    // The three flags set above occupy separate bits and together make 7.
    EXPECT_EQ(back.flags, 7u);
    EXPECT_EQ(back.motor.velTarget, 3.1415927f);
    EXPECT_EQ(back.maxForce, 42.0f);

    // A D6 descriptor for a revolute joint: both directions must refuse a descriptor of another
    // kind.
    D6JointDesc otherKind;
    EXPECT_FALSE(joint->saveToDesc(otherKind));
    EXPECT_FALSE(joint->loadFromDesc(otherKind));
    RevoluteJointDesc skewed = back;
    // The door's axis is also (0, 1, 0), and a normal along the axis gives no direction to measure
    // the angle from.
    skewed.localNormal[0] = Vec3{0, 1, 0};  // along the axis
    EXPECT_FALSE(joint->loadFromDesc(skewed));
    // Three calls returned false but only two errors were reported, so a refusal does not always
    // come with a report.
    EXPECT_EQ(m_Output.codes.size(), 2u);

    // Nothing to hold: no actors, or only static ones.
    RevoluteJointDesc none;
    EXPECT_EQ(m_Scene->createJoint(none), nullptr);
    none.actor[0] = StaticBox(At(0, 0, 0), Vec3{1, 1, 1});
    EXPECT_EQ(m_Scene->createJoint(none), nullptr);
    // Only the door's joint remains; the two refused ones added nothing.
    EXPECT_EQ(m_Scene->getNbJoints(), 1u);
}

TEST_F(Joints, ReleasingAnActorLeavesItsJointBrokenAndQuiet)
{
    Actor* door = nullptr;
    Joint* joint = Door(door, -0.5f, 0.8f);
    ASSERT_NE(joint, nullptr);
    Step();
    m_Scene->releaseActor(*door);
    // Releasing the body breaks the joint but does not destroy it: it still answers getState and
    // counts in the scene until it is released itself. No break is reported, since no force caused
    // it.
    EXPECT_EQ(joint->getState(), JointState::kBroken);
    Step(0.02f, 3);
    EXPECT_TRUE(m_Notify.breaks.empty());
    m_Scene->releaseJoint(*joint);
    EXPECT_EQ(m_Scene->getNbJoints(), 0u);
}

TEST_F(Joints, AHingeChainHangsTogether)
{
    Actor* previous = nullptr;
    std::vector<Actor*> links;
    for (int i = 0; i < 10; ++i)
    {
        // Links 1 m long laid end to end along x at height 5, with centres at 0.5, 1.5 and so on
        // to 9.5.
        Actor* link = DynamicBox(At(0.5f + float(i), 5, 0), Vec3{0.5f, 0.1f, 0.1f}, 1);
        // An iterative solver passes corrections from link to link, so a chain of ten needs more
        // passes to stay closed.
        link->setSolverIterationCount(20);
        RevoluteJointDesc desc;
        desc.actor[0] = link;
        desc.actor[1] = previous;
        desc.localAnchor[0] = Vec3{-0.5f, 0, 0};
        // The first link has no predecessor and hangs from the world point (0, 5, 0); the others
        // hang from the far end of the link before.
        desc.localAnchor[1] = previous ? Vec3{0.5f, 0, 0} : Vec3{0, 5, 0};
        desc.localAxis[0] = desc.localAxis[1] = Vec3{0, 0, 1};
        desc.localNormal[0] = desc.localNormal[1] = Vec3{1, 0, 0};
        ASSERT_NE(m_Scene->createJoint(desc), nullptr);
        links.push_back(link);
        previous = link;
    }
    // The starting height. Hanging straight down, the last centre would be at 5 - 9.5 = -4.5, so
    // passing -3 shows that the joints let the chain swing and do not hold it stiff.
    float lowest = 5;
    for (int i = 0; i < 200; ++i)
    {
        Step();
        lowest = std::min(lowest, links.back()->getGlobalPosition().y);
    }
    // Each link's ends meet its neighbours' within a few centimetres.
    for (size_t i = 1; i < links.size(); ++i)
    {
        const Pose a = links[i - 1]->getGlobalPose(), b = links[i]->getGlobalPose();
        // The hinges turn about Z, so the links swing in the plane z 0, and x and y are enough to
        // find where their ends are.
        const Vec3 endA{a.position.x + 0.5f * a.rotation.m[0], a.position.y + 0.5f * a.rotation.m[1], 0};
        const Vec3 startB{b.position.x - 0.5f * b.rotation.m[0], b.position.y - 0.5f * b.rotation.m[1], 0};
        EXPECT_LT(Length(Minus(endA, startB)), 0.05f) << i;
    }
    EXPECT_LT(lowest, -3.0f);  // it swung down
}
} // namespace
} // namespace KitTest
