// The character and configurable joints: limits, frames, swapped bodies,
// drives and projection as the kit receives them, a locked joint holding,
// the consistency clamps and the stored forms.
#include "Runtime/Physics/Tests/JointTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/Transform.h"


#include "Platform/PhysicsKit/Joint.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Checks what the kit is given for character and configurable joints, how a fully locked joint
// behaves in simulation, and how both kinds survive being stored and loaded. Most tests make a
// joint with Jointed, change it, and read the kit's descriptor back with KitDesc. Setters take
// effect by themselves, while fields written directly need a Refresh or a later setter call before
// the descriptor is read. The components hold angles in degrees and the kit holds radians, so
// expected angles are multiplied by kDegrees.
constexpr float kDegrees = 3.1415927f / 180;

using JointTest::Dot;
// Returns the descriptor by value, so it is a snapshot: a test has to call this again after each
// change to see the new state.
PhysicsKit::D6JointDesc KitDesc(const Kelto::Joint& joint) { return JointTest::KitDesc<PhysicsKit::D6JointDesc>(joint); }

using D6Joints = JointTest::JointFixture;

TEST_F(D6Joints, ACharacterJointsLimitsReachTheKitOrderedAndInRadians)
{
    CharacterJoint& joint = Jointed<CharacterJoint>("CharacterJoint");
    // A new joint: twist -20..70, swings 40 and 0, linear motion locked.
    auto desc = KitDesc(joint);
    // Angles are compared with a tolerance since they pass through the conversion: -20 degrees is
    // about -0.349 radians. The drive values below are not converted and are compared exactly.
    EXPECT_NEAR(desc.twistLimit.low.value, -20 * kDegrees, 1e-6f);
    EXPECT_NEAR(desc.twistLimit.high.value, 70 * kDegrees, 1e-6f);
    EXPECT_NEAR(desc.swing1Limit.value, 40 * kDegrees, 1e-6f);
    EXPECT_EQ(desc.swing2Limit.value, 0.0f);
    EXPECT_EQ(desc.xMotion, PhysicsKit::D6Motion::kLocked);
    EXPECT_EQ(desc.twistMotion, PhysicsKit::D6Motion::kLimited);
    EXPECT_EQ(desc.flags, uint32_t(PhysicsKit::kD6SlerpDrive));
    EXPECT_EQ(desc.slerpDrive.spring, 50.0f);
    EXPECT_EQ(desc.slerpDrive.damping, 5.0f);
    EXPECT_EQ(desc.slerpDrive.forceLimit, 20.0f);

    // Low above high: the quadruples change places.
    joint.SetLowTwistLimit(SoftJointLimit{30, 0.5f, 1, 2});
    // After the first setter the pair is still in order, 30 to 70; this one makes it 30 to -30.
    // The kit then gets -30 as the low limit together with its own 0.25, 3 and 4, and 30 as the
    // high limit with 0.5, 1 and 2. Exchanging the angles alone would pair them with the wrong
    // restitution and spring.
    joint.SetHighTwistLimit(SoftJointLimit{-30, 0.25f, 3, 4});
    desc = KitDesc(joint);
    EXPECT_NEAR(desc.twistLimit.low.value, -30 * kDegrees, 1e-6f);
    EXPECT_EQ(desc.twistLimit.low.restitution, 0.25f);
    EXPECT_EQ(desc.twistLimit.low.spring, 3.0f);
    EXPECT_NEAR(desc.twistLimit.high.value, 30 * kDegrees, 1e-6f);
    EXPECT_EQ(desc.twistLimit.high.damping, 2.0f);

    // A swing axis along the axis still frames the joint.
    joint.SetSwingAxis(Vector3f(2, 0, 0));
    desc = KitDesc(joint);
    // Two parallel axes have a zero cross product and so define no normal. The normal must still
    // come out perpendicular to the axis, with a dot product of 0, and of unit length.
    EXPECT_NEAR(Dot(desc.localAxis[0], desc.localNormal[0]), 0, 1e-5f);
    EXPECT_NEAR(Dot(desc.localNormal[0], desc.localNormal[0]), 1, 1e-5f);
}

TEST_F(D6Joints, TheConsistencyCheckClampsCharacterLimits)
{
    // Twist limits are held to -180..180 and swing limits to 0..180. In the first row each value
    // lies outside its range, so -200 becomes -180 and a swing of -10 becomes 0; the second row is
    // in range and must come back untouched.
    const struct
    {
        float low, high, swing1, swing2;
        float wantLow, wantHigh, wantSwing1, wantSwing2;
    } cases[] = {
        {-200, 190, 200, -10, -180, 180, 180, 0},
        {-20, 70, 40, 30, -20, 70, 40, 30},
    };
    CharacterJoint& joint = Jointed<CharacterJoint>("CharacterJoint");
    for (const auto& c : cases)
    {
        joint.SetLowTwistLimit(SoftJointLimit{c.low, 0, 0, 0});
        joint.SetHighTwistLimit(SoftJointLimit{c.high, 0, 0, 0});
        joint.SetSwing1Limit(SoftJointLimit{c.swing1, 0, 0, 0});
        joint.SetSwing2Limit(SoftJointLimit{c.swing2, 0, 0, 0});
        // The setters take the raw values; the clamping under test happens in this call.
        joint.CheckConsistency();
        EXPECT_EQ(joint.GetLowTwistLimit().limit, c.wantLow);
        EXPECT_EQ(joint.GetHighTwistLimit().limit, c.wantHigh);
        EXPECT_EQ(joint.GetSwing1Limit().limit, c.wantSwing1);
        EXPECT_EQ(joint.GetSwing2Limit().limit, c.wantSwing2);
    }
}

TEST_F(D6Joints, ConfigurableSettingsReachTheKit)
{
    ConfigurableJoint& joint = Jointed<ConfigurableJoint>("ConfigurableJoint");
    // Each row pairs a change with its check, as lambdas without captures so that they convert to
    // plain function pointers. All rows work on the same joint and settings carry over, so the
    // order matters: the row for drive mode 0 proves that the flag is cleared only because mode 1
    // was set just before it.
    const struct
    {
        const char* name;
        void (*set)(ConfigurableJoint&);
        void (*check)(const PhysicsKit::D6JointDesc&);
    } cases[] = {
        {"angular x limits exchanged",
         [](ConfigurableJoint& j) {
             // Motion 1 arrives at the kit as kLimited, which the check below confirms along with
             // the exchanged limits.
             j.m_AngularXMotion = 1;
             j.m_LowAngularXLimit = SoftJointLimit{40, 0.5f, 0, 0};
             j.m_HighAngularXLimit = SoftJointLimit{-40, 0.25f, 0, 0};
         },
         [](const PhysicsKit::D6JointDesc& d) {
             EXPECT_NEAR(d.twistLimit.low.value, -40 * kDegrees, 1e-6f);
             EXPECT_EQ(d.twistLimit.low.restitution, 0.25f);
             EXPECT_EQ(d.twistMotion, PhysicsKit::D6Motion::kLimited);
         }},
        {"rotation drive mode 1 sets the slerp flag", [](ConfigurableJoint& j) { j.m_RotationDriveMode = 1; },
         [](const PhysicsKit::D6JointDesc& d) { EXPECT_EQ(d.flags, uint32_t(PhysicsKit::kD6SlerpDrive)); }},
        {"rotation drive mode 0 clears it", [](ConfigurableJoint& j) { j.m_RotationDriveMode = 0; },
         [](const PhysicsKit::D6JointDesc& d) { EXPECT_EQ(d.flags, 0u); }},
        {"projection angle in radians", [](ConfigurableJoint& j) { j.m_ProjectionAngle = 5; },
         [](const PhysicsKit::D6JointDesc& d) { EXPECT_NEAR(d.projectionAngle, 0.0872665f, 1e-7f); }},
        {"drives and targets",
         [](ConfigurableJoint& j) {
             // In order: mode, spring, damper, maximum force.
             j.m_XDrive = JointDrive{1, 10, 2, 30};
             j.m_TargetPosition = Vector3f(0.5f, 0, 0);
         },
         [](const PhysicsKit::D6JointDesc& d) {
             EXPECT_EQ(d.xDrive.driveType, 1u);
             EXPECT_EQ(d.xDrive.spring, 10.0f);
             EXPECT_EQ(d.xDrive.forceLimit, 30.0f);
             EXPECT_EQ(d.drivePosition.x, 0.5f);
         }},
    };
    for (const auto& c : cases)
    {
        c.set(joint);
        // The rows write public fields, which no setter sees, so the joint has to be told to
        // rebuild its kit side before the descriptor is read.
        joint.Refresh();
        c.check(KitDesc(joint));
    }
}

TEST_F(D6Joints, WorldSpaceAxesAndSwappedBodies)
{
    ConfigurableJoint& joint = Jointed<ConfigurableJoint>("ConfigurableJoint");
    Transform& own = *joint.GetGameObjectPtr()->GetTransform();
    // The sine and cosine of half the angle, 45 degrees, are both sqrt(0.5).
    own.SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));  // 90 degrees about y
    joint.m_ConfiguredInWorldSpace = true;
    joint.SetAxis(Vector3f(0, 0, 1));
    joint.Refresh();
    auto desc = KitDesc(joint);
    // Without a connected body slot 1's frame is the world's.
    EXPECT_NEAR(desc.localAxis[1].z, 1, 1e-5f);
    // The turn takes the body's x axis to world -z, so world +z is -x as seen from the body.
    EXPECT_NEAR(desc.localAxis[0].x, -1, 1e-5f) << "the same world axis in the turned body";

    Kelto::GameObject& other = NewObject("other", Vector3f(3, 2, 0), {"BoxCollider", "Rigidbody"});
    // Set before the connected body, so that the rebuild done by SetConnectedBody already sees it.
    // The connected body then takes slot 0 and the joint's own body slot 1.
    joint.m_SwapBodies = true;
    joint.SetConnectedBody(Get<Rigidbody>(other).GetInstanceID());
    desc = KitDesc(joint);
    EXPECT_EQ(desc.actor[0], Get<Rigidbody>(other).GetActor());
    EXPECT_EQ(desc.actor[1], Get<Rigidbody>(*joint.GetGameObjectPtr()).GetActor());
    EXPECT_NEAR(desc.localAxis[1].x, -1, 1e-5f) << "the own body's frame went with it";
    // An update of the frames keeps them with their bodies.
    joint.SetAnchor(Vector3f(0, 0.5f, 0));
    desc = KitDesc(joint);
    EXPECT_EQ(desc.actor[1], Get<Rigidbody>(*joint.GetGameObjectPtr()).GetActor());
    // The anchor belongs to the own body and so shows up in slot 1. An update that always wrote
    // the own frame to slot 0 would fail here and on the axis below.
    EXPECT_NEAR(desc.localAnchor[1].y, 0.5f, 1e-5f);
    EXPECT_NEAR(desc.localAxis[1].x, -1, 1e-5f);
}

TEST_F(D6Joints, AJointWithEveryMotionLockedHoldsLikeAFixedJoint)
{
    Kelto::GameObject& box = NewObject("held", Vector3f(0, 3, 0), {"BoxCollider", "ConfigurableJoint"});
    ConfigurableJoint& joint = Get<ConfigurableJoint>(box);
    // Motion 0 is locked. All six degrees of freedom are set, since one left free would let the
    // box slide or turn.
    joint.m_XMotion = joint.m_YMotion = joint.m_ZMotion = 0;
    joint.m_AngularXMotion = joint.m_AngularYMotion = joint.m_AngularZMotion = 0;
    // The anchor is away from the box's centre, so its weight also pulls it round the anchor, and
    // the angular locks are tested as well as the linear ones.
    joint.SetAnchor(Vector3f(0.5f, 0.5f, 0));
    joint.Refresh();
    FixedSteps(100);
    EXPECT_NEAR(box.GetTransform()->GetPosition().y, 3, 0.02f);
    EXPECT_NEAR(box.GetTransform()->GetPosition().x, 0, 0.02f);
    // A quaternion and its negative are the same rotation, so only the size of w counts; near 1
    // means that the box has not turned.
    EXPECT_NEAR(std::fabs(box.GetTransform()->GetRotation().w), 1, 1e-3f);
}

TEST_F(D6Joints, BothRoundTripThroughTheDataBuilderAndThePersistentManager)
{
    TestDataFolder data;
    // Each m_Component entry pairs a class number with the id of an object below, so 144 goes with
    // the CharacterJoint at id 4 and 153 with the ConfigurableJoint at id 5. The first swing
    // limit, 200, is out of range on purpose, and the values mostly differ from one another so
    // that mixed-up fields show.
    const char kFile[] = R"({ "files": [ { "name": "level0", "objects": [
      { "id": 1, "class": "GameObject", "fields": { "m_Name": "limb", "m_IsActive": true, "m_Component": [
        [4, { "id": 2 }], [54, { "id": 3 }], [144, { "id": 4 }], [153, { "id": 5 }] ] } },
      { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
      { "id": 3, "class": "Rigidbody", "fields": { "m_GameObject": { "id": 1 }, "m_Mass": 1 } },
      { "id": 4, "class": "CharacterJoint", "fields": { "m_GameObject": { "id": 1 }, "m_Axis": { "x": 0, "y": 1, "z": 0 },
        "m_SwingAxis": { "x": 0, "y": 0, "z": 1 }, "m_LowTwistLimit": { "limit": -10, "bounciness": 0.5, "spring": 1, "damper": 2 },
        "m_HighTwistLimit": { "limit": 20 }, "m_Swing1Limit": { "limit": 200 }, "m_Swing2Limit": { "limit": 15 },
        "m_BreakForce": 5, "m_BreakTorque": 6, "m_EnableCollision": true } },
      { "id": 5, "class": "ConfigurableJoint", "fields": { "m_GameObject": { "id": 1 }, "m_SecondaryAxis": { "x": 1, "y": 0, "z": 0 },
        "m_XMotion": 0, "m_YMotion": 1, "m_ZMotion": 2, "m_AngularXMotion": 1, "m_AngularYMotion": 0, "m_AngularZMotion": 2,
        "m_LinearLimit": { "limit": 0.5 }, "m_LowAngularXLimit": { "limit": -15 }, "m_HighAngularXLimit": { "limit": 25 },
        "m_TargetPosition": { "x": 1, "y": 2, "z": 3 }, "m_XDrive": { "mode": 3, "positionSpring": 4, "positionDamper": 5, "maximumForce": 6 },
        "m_TargetRotation": { "x": 0, "y": 0, "z": 0, "w": 1 }, "m_RotationDriveMode": 1,
        "m_SlerpDrive": { "mode": 1, "positionSpring": 7, "positionDamper": 8, "maximumForce": 9 },
        "m_ProjectionMode": 1, "m_ProjectionDistance": 0.25, "m_ProjectionAngle": 10,
        "m_ConfiguredInWorldSpace": true, "m_SwapBodies": true, "m_BreakForce": 7 } } ] } ] })";
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(kFile, builder, error)) << error;
    ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
    auto* character = data.Load<CharacterJoint>("level0", 4);
    auto* configurable = data.Load<ConfigurableJoint>("level0", 5);
    // Checked before anything is read, because both pointers are dereferenced from here on.
    ASSERT_TRUE(character && configurable);
    data.DestroyLater(data.InstanceIDOf("level0", 1));
    EXPECT_EQ(character->GetSwingAxis(), Vector3f(0, 0, 1));
    EXPECT_EQ(character->GetLowTwistLimit().damper, 2.0f);
    EXPECT_EQ(character->GetSwing1Limit().limit, 180.0f) << "clamped on load";
    EXPECT_EQ(character->GetSwing2Limit().limit, 15.0f);
    EXPECT_EQ(character->GetBreakTorque(), 6.0f);
    EXPECT_EQ(configurable->GetSecondaryAxis(), Vector3f(1, 0, 0));
    EXPECT_EQ(configurable->m_YMotion, 1);
    EXPECT_EQ(configurable->m_AngularZMotion, 2);
    EXPECT_EQ(configurable->m_HighAngularXLimit.limit, 25.0f);
    EXPECT_EQ(configurable->m_XDrive.maximumForce, 6.0f);
    EXPECT_EQ(configurable->m_SlerpDrive.positionDamper, 8.0f);
    EXPECT_EQ(configurable->m_ProjectionAngle, 10.0f);
    EXPECT_TRUE(configurable->m_ConfiguredInWorldSpace);
    EXPECT_TRUE(configurable->m_SwapBodies);

    // Written again: the same bytes, but for the clamped swing limit.
    character->SetSwing1Limit(SoftJointLimit{200, 0, 0, 0});
    JointTest::ExpectRewrittenUnchanged(data, builder, 5);
}
} // namespace
