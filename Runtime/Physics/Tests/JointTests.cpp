// Joints: what reaches the kit (frames, limits, drives, break limits), when
// the kit joint lives, simulated behaviour, breaking with "OnJointBreak",
// the missing-body fault and the stored forms.
#include "Runtime/Physics/Tests/JointTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsScriptProbe.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Joint.h"
#include "Platform/PhysicsKit/Scene.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace
{
// Checks joint components by what they leave in the physics kit and by how the jointed bodies
// move. Most setting tests change a component and then read the description back out of its kit
// joint, so they compare what the kit holds with what the component stores. The simulated tests
// apply forces or velocities, step the world and watch angles, distances or the breaking of the
// joint. The last test takes joints from a JSON description through a data file into live
// components and back to bytes. Kit angles are in radians and component angles in degrees, which
// is why pi is needed here.
constexpr float kPi = 3.1415927f;

using JointTest::Dot;
using JointTest::KitDesc;

float Length(const PhysicsKit::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

using Joints = JointTest::JointFixture;

// One hinge serves all rows, so every SetLimits call must replace the kit limits the previous row
// left behind. The motor and spring part at the end builds on the same hinge with its limits still
// switched on.
TEST_F(Joints, HingeSettingsReachTheKitInRadiansWithLimitsOrderedAndClamped)
{
    const struct
    {
        const char* name;
        float min, max;
        int errors;
        // The bounces belong to their angles: 0.25 is given with min and 0.75 with max. When 30
        // and -30 are exchanged, -30 becomes the low limit and brings its 0.75 along.
        float kitLow, kitHigh, lowBounce, highBounce;
    } cases[] = {
        {"in order", -30, 60, 0, -30, 60, 0.25f, 0.75f},
        {"exchanged", 30, -30, 0, -30, 30, 0.75f, 0.25f},
        {"low beyond -360", -400, 10, 1, -360, 10, 0.25f, 0.75f},
        {"both beyond", -400, 500, 2, -360, 360, 0.25f, 0.75f},
    };
    HingeJoint& hinge = Jointed<HingeJoint>("HingeJoint");
    hinge.SetUseLimits(true);
    for (const auto& c : cases)
    {
        // A new capture for each row, so that the count covers this row's messages alone. One
        // message is expected per bound outside the range: -400 with 10 gives one, -400 with 500
        // gives two.
        ConsoleCapture capture;
        hinge.SetLimits(JointLimits{c.min, 0.25f, 0, c.max, 0.75f, 0});
        EXPECT_EQ(capture.Count("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 "
                                "degrees."),
                  c.errors)
            << c.name;
        const auto desc = KitDesc<PhysicsKit::RevoluteJointDesc>(hinge);
        // The table is in degrees and the kit in radians: 60 / 180 * pi is about 1.0472, and the
        // clamped -360 is about -6.2832.
        EXPECT_NEAR(desc.limit.low.value, c.kitLow / 180 * kPi, 1e-5f) << c.name;
        EXPECT_NEAR(desc.limit.high.value, c.kitHigh / 180 * kPi, 1e-5f) << c.name;
        EXPECT_EQ(desc.limit.low.restitution, c.lowBounce) << c.name;
        EXPECT_EQ(desc.limit.high.restitution, c.highBounce) << c.name;
        // Clamping and ordering touch only what goes to the kit. After the -400 row the kit has
        // -360 while the component still returns -400.
        EXPECT_EQ(hinge.GetLimits().min, c.min) << "the stored value stays";
    }
    // The target velocity is in degrees as well, so 180 reaches the kit as pi; the force of 5 goes
    // over unchanged. The spring's target of 90 below becomes pi / 2 in the same way.
    hinge.SetMotor(JointMotor{180, 5, 1});
    hinge.SetSpring(JointSpring{10, 2, 90});
    hinge.SetUseMotor(true);
    hinge.SetUseSpring(true);
    const auto desc = KitDesc<PhysicsKit::RevoluteJointDesc>(hinge);
    // Limits have been on since the start of the test, so with motor and spring all three switches
    // are set, and the three lowest flag bits with them.
    EXPECT_EQ(desc.flags, 7u);
    EXPECT_FLOAT_EQ(desc.motor.velTarget, kPi);
    EXPECT_EQ(desc.motor.maxForce, 5.0f);
    EXPECT_EQ(desc.motor.freeSpin, 1);
    EXPECT_FLOAT_EQ(desc.spring.targetValue, kPi / 2);
}

// The hinge is reused for all rows. The normal is checked only for unit length and a right angle
// to the axis, because many directions satisfy that and the joint may pick one.
TEST_F(Joints, TheCommonPartFramesAnchorsAndBreakLimitsReachTheKit)
{
    const struct
    {
        const char* name;
        Vector3f axis, anchor;
        float breakForce;
        PhysicsKit::Vec3 kitAxis;
        // An infinite break force is expected in the kit as 3.4028235e38, the largest finite
        // float; finite forces such as 50 pass unchanged.
        float kitBreakForce;
    } cases[] = {
        {"zero axis counts as x", {0, 0, 0}, {0, 1, 0}, std::numeric_limits<float>::infinity(), {1, 0, 0}, 3.4028235e38f},
        {"anchor along the axis", {1, 0, 0}, {2, 0, 0}, 50, {1, 0, 0}, 50},
        {"long axis", {0, 0, 3}, {0, 0, 0}, 7, {0, 0, 1}, 7},
    };
    HingeJoint& hinge = Jointed<HingeJoint>("HingeJoint");
    for (const auto& c : cases)
    {
        hinge.SetAxis(c.axis);
        hinge.SetAnchor(c.anchor);
        hinge.SetBreakForce(c.breakForce);
        const auto desc = KitDesc<PhysicsKit::RevoluteJointDesc>(hinge);
        // The kit's axis has unit length: (0, 0, 3) arrives as (0, 0, 1), and a zero axis, which
        // cannot be normalized, is replaced by (1, 0, 0).
        EXPECT_NEAR(desc.localAxis[0].x, c.kitAxis.x, 1e-6f) << c.name;
        EXPECT_NEAR(desc.localAxis[0].z, c.kitAxis.z, 1e-6f) << c.name;
        EXPECT_NEAR(Length(desc.localNormal[0]), 1, 1e-5f) << c.name;
        // In the second row the anchor (2, 0, 0) is parallel to the axis, so a normal taken from
        // the anchor's direction would fail here.
        EXPECT_NEAR(Dot(desc.localNormal[0], desc.localAxis[0]), 0, 1e-5f) << c.name;
        EXPECT_EQ(desc.maxForce, c.kitBreakForce) << c.name;
        // No row sets a break torque, so this is the untouched default as the kit sees it,
        // independent of the break force beside it.
        EXPECT_EQ(desc.maxTorque, 3.4028235e38f) << c.name;
        // The kit joint carries its component's address, the way back from a kit joint to the
        // component.
        EXPECT_EQ(desc.userData, &hinge);
    }
}

TEST_F(Joints, TheConnectedAnchorFollowsTheAnchorWhileAutoConfigured)
{
    Kelto::GameObject& other = NewObject("other", Vector3f(3, 2, 0), {"BoxCollider", "Rigidbody"});
    HingeJoint& hinge = Jointed<HingeJoint>("HingeJoint", Vector3f(1, 2, 0));
    // The hinge sits at (1, 2, 0), so an anchor of 0.5 along x lies at (1.5, 2, 0) in the world.
    hinge.SetAnchor(Vector3f(0.5f, 0, 0));
    EXPECT_EQ(hinge.GetConnectedAnchor(), Vector3f(1.5f, 2, 0)) << "without a body: the anchor's world point";
    // Connecting a body changes the space of the connected anchor: the world point 1.5 seen from
    // the body at x 3 is 1.5 - 3 = -1.5.
    hinge.SetConnectedBody(Get<Rigidbody>(other).GetInstanceID());
    EXPECT_EQ(hinge.GetConnectedAnchor(), Vector3f(-1.5f, 0, 0)) << "in the connected body's space";
    const auto desc = KitDesc<PhysicsKit::RevoluteJointDesc>(hinge);
    // Index 1 of the description's pairs is the connected body, index 0 the joint's own side.
    EXPECT_EQ(desc.actor[1], Get<Rigidbody>(other).GetActor());
    EXPECT_NEAR(desc.localAnchor[1].x, -1.5f, 1e-6f);

    // The same body again keeps the kit joint; a deactivation releases it and
    // an activation makes a new one.
    PhysicsKit::Joint* kitJoint = hinge.GetKitJoint();
    hinge.SetConnectedBody(Get<Rigidbody>(other).GetInstanceID());
    EXPECT_EQ(hinge.GetKitJoint(), kitJoint);
    hinge.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(GetMainScene()->getNbJoints(), 0u);
    hinge.SetAnchor(Vector3f(0, 0, 0.5f));  // only stored meanwhile
    EXPECT_EQ(hinge.GetAnchor(), Vector3f(0, 0, 0.5f));
    hinge.GetGameObjectPtr()->SetActive(true);
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    // The anchor set while the object was inactive must be in the kit joint that the activation
    // made.
    EXPECT_NEAR(KitDesc<PhysicsKit::RevoluteJointDesc>(hinge).localAnchor[0].z, 0.5f, 1e-6f);
}

TEST_F(Joints, SpringDistancesReachTheKitOrderedAndSettersOnlyStoreWithoutAKitJoint)
{
    SpringJoint& spring = Jointed<SpringJoint>("SpringJoint");
    // Between this call and the next the distances may be in either order; the kit must get the
    // smaller as minimum, here 1 and 2 instead of 2 and 1.
    spring.SetMinDistance(2);
    spring.SetMaxDistance(1);
    auto desc = KitDesc<PhysicsKit::DistanceJointDesc>(spring);
    EXPECT_EQ(desc.minDistance, 1.0f);
    EXPECT_EQ(desc.maxDistance, 2.0f);
    EXPECT_EQ(desc.flags, 7u);
    EXPECT_EQ(desc.spring.spring, 2.0f) << "the reset's spring";
    spring.SetSpring(9);
    EXPECT_EQ(KitDesc<PhysicsKit::DistanceJointDesc>(spring).spring.spring, 9.0f);

    spring.GetGameObjectPtr()->SetActive(false);
    // There is no kit joint to update now, so the 4 can reach the kit only through the joint made
    // by the activation below.
    spring.SetMaxDistance(4);
    EXPECT_EQ(spring.GetKitJoint(), nullptr);
    spring.GetGameObjectPtr()->SetActive(true);
    EXPECT_EQ(KitDesc<PhysicsKit::DistanceJointDesc>(spring).maxDistance, 4.0f);
}

TEST_F(Joints, AJointWithoutARigidbodyLogsAnErrorAndMakesNoKitJoint)
{
    // Only a file can hold one: adding a joint adds the body it needs.
    Kelto::GameObject& bare = NewObject("bare", Vector3f(0, 0, 0), {});
    // Producing the hinge and attaching it by hand bypasses the normal way of adding a component,
    // which would bring a Rigidbody along.
    auto* hinge = static_cast<HingeJoint*>(Object::Produce(HingeJoint::kClassID, 0, kMemBaseObject, kRegisterNow));
    ASSERT_NE(hinge, nullptr);
    hinge->ResetToDefaults();
    bare.AddComponentInternal(*hinge);
    ConsoleCapture capture;
    // The awake is where the joint looks for its body. The capture starts just before it, so the
    // one message counted comes from here.
    hinge->AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(capture.Count("The joint HingeJoint on 'bare' needs a Rigidbody on its game object; no joint is "
                            "created."),
              1);
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(GetMainScene()->getNbJoints(), 0u);
}

TEST_F(Joints, AHingedDoorStaysWithinItsLimits)
{
    // The door is 1 wide with its centre at x 0.5, so the anchor at -0.5 puts the hinge line on
    // its edge at world x 0, upright along y.
    Kelto::GameObject& door = NewObject("door", Vector3f(0.5f, 1, 0), {"BoxCollider", "HingeJoint"});
    Get<BoxCollider>(door).SetSize(Vector3f(1, 2, 0.1f));
    Get<Rigidbody>(door).SetUseGravity(false);
    HingeJoint& hinge = Get<HingeJoint>(door);
    hinge.SetAnchor(Vector3f(-0.5f, 0, 0));
    hinge.SetAxis(Vector3f(0, 1, 0));
    hinge.SetLimits(JointLimits{-30, 0, 0, 60, 0, 0});
    hinge.SetUseLimits(true);
    // The same door goes on from one torque to the next: it is first pushed against the upper
    // limit, then swung through the whole range to the lower one.
    for (float torque : {4.0f, -4.0f})
    {
        // Starts at zero in both passes, so the second must really swing below zero to move it,
        // although the door begins near 60.
        float extreme = 0;
        for (int i = 0; i < 100; ++i)
        {
            Get<Rigidbody>(door).AddTorque(Vector3f(0, torque, 0), 0);
            FixedStep();
            const Quaternionf q = door.GetTransform()->GetRotation();
            // For a turn about y alone, y is sin(angle / 2) and w is cos(angle / 2). At 60 degrees
            // that is 0.5 and 0.866, and twice the arc tangent gives 60 again.
            const float degrees = 2 * std::atan2(q.y, q.w) * 180 / kPi;
            extreme = torque > 0 ? std::max(extreme, degrees) : std::min(extreme, degrees);
            // Three degrees of overshoot are allowed on each side, since the solver may pass a
            // limit slightly before it pulls the door back.
            ASSERT_GE(degrees, -33.0f);
            ASSERT_LE(degrees, 63.0f);
        }
        // Staying inside the limits is not enough, as a door that never moved would do so too. It
        // must also come within 3 degrees of the limit it is pushed against.
        EXPECT_NEAR(extreme, torque > 0 ? 60 : -30, 3) << torque;
    }
}

TEST_F(Joints, ASpringJointKeepsItsDistanceWithinItsRange)
{
    Kelto::GameObject& ball = NewObject("ball", Vector3f(0, 3, 0), {"SphereCollider", "SpringJoint"});
    SpringJoint& spring = Get<SpringJoint>(ball);
    // Has to be off first: while it is on, the connected anchor follows the anchor. With no
    // connected body, (0, 5, 0) is a world point, 2 above the ball and so inside the range of 1 to
    // 2.5.
    spring.SetAutoConfigureConnectedAnchor(false);
    spring.SetConnectedAnchor(Vector3f(0, 5, 0));
    spring.SetMinDistance(1);
    spring.SetMaxDistance(2.5f);
    // Without spring force and damping, only the distance limits can hold the ball.
    spring.SetSpring(0);
    spring.SetDamper(0);
    Get<Rigidbody>(ball).SetVelocity(Vector3f(4, 0, 0));
    // Both start values lie outside the distances expected, so the first step replaces them.
    float nearest = 100, farthest = 0;
    for (int i = 0; i < 150; ++i)
    {
        FixedStep();
        const float d = Magnitude(ball.GetTransform()->GetPosition() - Vector3f(0, 5, 0));
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_GE(nearest, 0.95f);
    EXPECT_LE(farthest, 2.55f);
    EXPECT_GT(farthest, 2.3f) << "gravity pulls it to the far end";
}

TEST_F(Joints, AFixedJointPulledBeyondItsBreakForceBreaksOnceTellsTheScriptAndGoes)
{
    const struct
    {
        const char* name;
        // When set, the object goes inactive after the joint has broken in the kit but before the
        // break is reported. The script must then hear nothing, yet the component must still go.
        bool deactivateBeforeDelivery;
        size_t messages;
    } cases[] = {{"active", false, 1}, {"inactive at delivery", true, 0}};
    for (const auto& c : cases)
    {
        Kelto::GameObject& weld = NewObject("weld", Vector3f(0, 2, 0), {"BoxCollider", "FixedJoint"});
        Get<Rigidbody>(weld).SetUseGravity(false);
        Get<FixedJoint>(weld).SetBreakForce(100);
        auto* probe = static_cast<PhysicsScriptProbe*>(Kelto::AddComponent(weld, "PhysicsScriptProbe", nullptr));
        ASSERT_NE(probe, nullptr);
        probe->methods = {"OnJointBreak"};
        PhysicsKit::Scene& scene = *GetMainScene();
        int steps = 0;
        // Ends as soon as the component is gone. The bound of 20 steps turns a joint that never
        // breaks into a failed check below instead of an endless loop.
        while (weld.QueryComponent<FixedJoint>() && steps++ < 20)
        {
            // Twice the break force, applied again before each step.
            Get<Rigidbody>(weld).AddForce(Vector3f(200, 0, 0), 0);
            if (!c.deactivateBeforeDelivery)
            {
                FixedStep();
                continue;
            }
            // The step by hand, so the object can go inactive before delivery.
            scene.simulate(Time().GetFixedDeltaTime());
            scene.fetchResults();
            // The broken joint has left the scene once the results are fetched, while its
            // component stays until the reports are processed. This gap is where the object is
            // deactivated.
            if (scene.getNbJoints() == 0)
                weld.SetActive(false);
            Manager().ProcessReports();
        }
        EXPECT_EQ(weld.QueryComponent<FixedJoint>(), nullptr) << c.name;
        ASSERT_EQ(probe->calls.size(), c.messages) << c.name;
        if (c.messages)
        {
            EXPECT_EQ(probe->calls[0].message, "OnJointBreak");
            // The message's value is compared with the break force of 100 and must lie above it.
            EXPECT_GT(probe->calls[0].value, 100.0f);
        }
        EXPECT_EQ(scene.getNbJoints(), 0u) << c.name;
        // Both cases share one scene, so the object must go before the next case counts joints
        // again.
        Kelto::DestroyObjectChecked(&weld, true);
    }
}

// Adds a folder for data files to the joint fixture. It is created after the physics world is set
// up and removed before that world is torn down, so the world is there for the folder's whole
// life.
class JointFiles : public Joints
{
protected:
    void SetUp() override
    {
        Joints::SetUp();
        m_Data.emplace();
    }
    void TearDown() override
    {
        m_Data.reset();
        Joints::TearDown();
    }
    // Optional, so that the folder's lifetime follows SetUp and TearDown and not the fixture's
    // constructor and destructor.
    std::optional<TestDataFolder> m_Data;
};

// Two game objects: "body" with all three joints, and "other", whose Rigidbody 9 the hinge and the
// fixed joint connect to; the spring joint names no body. Component entries pair a class number
// with an object id, 4 standing with both Transforms. The fractions, such as 0.125 and 0.75, are
// exact in binary, so the test can compare them without tolerance.
const char kJointFile[] = R"({ "files": [
  { "name": "level0", "objects": [
    { "id": 1, "class": "GameObject", "fields": { "m_Name": "body", "m_IsActive": true, "m_Component": [
      [4, { "id": 2 }], [54, { "id": 3 }], [59, { "id": 4 }], [138, { "id": 5 }], [145, { "id": 6 }] ] } },
    { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
    { "id": 3, "class": "Rigidbody", "fields": { "m_GameObject": { "id": 1 }, "m_Mass": 2 } },
    { "id": 4, "class": "HingeJoint", "fields": { "m_GameObject": { "id": 1 }, "m_ConnectedBody": { "id": 9 },
      "m_Anchor": { "x": 0.5, "y": 1, "z": 0 }, "m_Axis": { "x": 0, "y": 0, "z": 1 }, "m_AutoConfigureConnectedAnchor": false,
      "m_ConnectedAnchor": { "x": 1, "y": 2, "z": 3 }, "m_UseSpring": true,
      "m_Spring": { "spring": 5, "damper": 0.5, "targetPosition": 45 }, "m_UseMotor": false,
      "m_Motor": { "targetVelocity": 90, "force": 3, "freeSpin": 1 }, "m_UseLimits": true,
      "m_Limits": { "min": -20, "max": 70, "minBounce": 0.125, "maxBounce": 0.25 },
      "m_BreakForce": 1000, "m_BreakTorque": 2000, "m_EnableCollision": true } },
    { "id": 5, "class": "FixedJoint", "fields": { "m_GameObject": { "id": 1 }, "m_ConnectedBody": { "id": 9 },
      "m_BreakForce": 300, "m_BreakTorque": 400, "m_EnableCollision": false } },
    { "id": 6, "class": "SpringJoint", "fields": { "m_GameObject": { "id": 1 }, "m_Anchor": { "x": 0, "y": -1, "z": 0 },
      "m_AutoConfigureConnectedAnchor": true, "m_ConnectedAnchor": { "x": 0, "y": 0, "z": 0 },
      "m_Spring": 7, "m_Damper": 0.75, "m_MinDistance": 0.5, "m_MaxDistance": 1.5,
      "m_BreakForce": 10, "m_BreakTorque": 20, "m_EnableCollision": true } },
    { "id": 7, "class": "GameObject", "fields": { "m_Name": "other", "m_IsActive": true, "m_Component": [
      [4, { "id": 8 }], [54, { "id": 9 }] ] } },
    { "id": 8, "class": "Transform", "fields": { "m_GameObject": { "id": 7 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
    { "id": 9, "class": "Rigidbody", "fields": { "m_GameObject": { "id": 7 }, "m_Mass": 1 } } ] } ] })";

TEST_F(JointFiles, TheJointsRoundTripThroughTheDataBuilderAndThePersistentManager)
{
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(kJointFile, builder, error)) << error;
    ASSERT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
    auto* hinge = m_Data->Load<HingeJoint>("level0", 4);
    auto* fixed = m_Data->Load<FixedJoint>("level0", 5);
    auto* spring = m_Data->Load<SpringJoint>("level0", 6);
    auto* other = m_Data->Load<Rigidbody>("level0", 9);
    // Must stop the test on a failed load, as everything below dereferences these pointers.
    ASSERT_TRUE(hinge && fixed && spring && other);
    // Ids 1 and 7 are the game objects; the other seven objects are their components.
    for (int32_t id : {1, 7})
        m_Data->DestroyLater(m_Data->InstanceIDOf("level0", id));

    // File ids do not survive loading, so the reference to id 9 is checked against the instance ID
    // the loaded body received.
    EXPECT_EQ(hinge->GetConnectedBodyPPtr().GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(hinge->GetAnchor(), Vector3f(0.5f, 1, 0));
    EXPECT_EQ(hinge->GetAxis(), Vector3f(0, 0, 1));
    EXPECT_FALSE(hinge->GetAutoConfigureConnectedAnchor());
    EXPECT_EQ(hinge->GetConnectedAnchor(), Vector3f(1, 2, 3));
    EXPECT_TRUE(hinge->GetUseSpring());
    EXPECT_EQ(hinge->GetSpring().targetPosition, 45.0f);
    EXPECT_FALSE(hinge->GetUseMotor());
    EXPECT_EQ(hinge->GetMotor().freeSpin, 1);
    EXPECT_TRUE(hinge->GetUseLimits());
    EXPECT_EQ(hinge->GetLimits().max, 70.0f);
    EXPECT_EQ(hinge->GetLimits().minBounce, 0.125f);
    EXPECT_EQ(hinge->GetBreakTorque(), 2000.0f);
    EXPECT_TRUE(hinge->GetEnableCollision());
    EXPECT_EQ(fixed->GetBreakForce(), 300.0f);
    EXPECT_EQ(fixed->GetAnchor(), Vector3f(0, 0, 0)) << "a fixed joint stores no anchor";
    EXPECT_EQ(spring->GetSpring(), 7.0f);
    EXPECT_EQ(spring->GetDamper(), 0.75f);
    EXPECT_EQ(spring->GetMinDistance(), 0.5f);
    EXPECT_EQ(spring->GetMaxDistance(), 1.5f);
    EXPECT_EQ(spring->GetAnchor(), Vector3f(0, -1, 0));

    // Written again from what was read: the same bytes.
    JointTest::ExpectRewrittenUnchanged(*m_Data, builder, 9);
}
} // namespace
