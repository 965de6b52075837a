// Wheel colliders: the body they need, the kit wheel they make from their
// fields and the lossy scale's Y, the setters that wake the body, their
// stored form, and a body on four wheels through the physics manager.
#include "Runtime/Physics/Tests/JointTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Shape.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{
// Must match the text logged in WheelCollider::Create letter for letter, as the tests count
// console messages by it.
constexpr char kNeedsBody[] = "WheelCollider requires an attached Rigidbody to function.";

// Fixture whose wheels hang on a child object, so the body is found through the parent and the
// hub's scale can be set apart from the car's.
class Wheels : public PhysicsTest
{
protected:
    // A wheel on a child of a gravity-less body, so nothing moves unless asked.
    WheelCollider& WheelOnBody(const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Kelto::GameObject& car = NewObject("car", Vector3f(0, 5, 0), {"Rigidbody", "BoxCollider"});
        Get<Rigidbody>(car).SetUseGravity(false);
        Kelto::GameObject& hub = NewPhysicsTestObject("hub", Vector3f(1, 5, 0), {}, &car);
        // Scaled before the collider is added, so the wheel is created with this scale and needs
        // no later notice of it. The car is unscaled, which makes the hub's lossy scale equal to
        // this value.
        hub.GetTransform()->SetLocalScale(scale);
        std::string error;
        auto* wheel = static_cast<WheelCollider*>(Kelto::AddComponent(hub, "WheelCollider", &error));
        EXPECT_NE(wheel, nullptr) << error;
        return *wheel;
    }
};

// Table of field values and the kit wheel they must give. The wheel exists before configure runs,
// so a row tests the live setters unless it calls ReCreate.
TEST_F(Wheels, TheKitWheelComesFromTheFieldsAndTheLossyScaleY)
{
    struct Row
    {
        const char* what;
        Vector3f scale;
        std::function<void(WheelCollider&)> configure;
        std::function<void(PhysicsKit::WheelShape&)> check;
    };
    const Row rows[] = {
        {"defaults", {1, 1, 1}, [](WheelCollider&) {},
         [](PhysicsKit::WheelShape& w) {
             // These are the values of ResetToDefaults, carried into the kit wheel at scale 1.
             EXPECT_EQ(w.getRadius(), 1.0f);
             EXPECT_EQ(w.getSuspensionTravel(), 0.1f);
             EXPECT_EQ(w.getSuspension().spring, 1.0f);
             EXPECT_EQ(w.getInverseWheelMass(), 1.0f);
             EXPECT_EQ(w.getWheelFlags(), 6u);
             EXPECT_EQ(w.getMaterial(), 2);
             EXPECT_FALSE(w.getFlag(PhysicsKit::kTriggerEnable));
             EXPECT_EQ(w.getLateralTireForceFunction().extremumValue, 20000.0f);
             EXPECT_EQ(w.getLongitudalTireForceFunction().asymptoteValue, 10000.0f);
         }},
        {"radius 0.5 under (1, 2, 1)", {1, 2, 1}, [](WheelCollider& c) { c.SetRadius(0.5f); },
         [](PhysicsKit::WheelShape& w) {
             // Both lengths follow the Y scale: 0.5 × 2 = 1 for the radius, and the default travel
             // of 0.1 × 2 = 0.2.
             EXPECT_EQ(w.getRadius(), 1.0f);
             EXPECT_EQ(w.getSuspensionTravel(), 0.2f);
         }},
        {"radius 0.5 under (3, 1, 3)", {3, 1, 3}, [](WheelCollider& c) { c.SetRadius(0.5f); },
         [](PhysicsKit::WheelShape& w) { EXPECT_EQ(w.getRadius(), 0.5f); }},
        {"negative radius and travel", {1, 1, 1},
         [](WheelCollider& c) {
             c.SetRadius(-2);
             c.SetSuspensionDistance(0);
         },
         [](PhysicsKit::WheelShape& w) {
             // The sign is dropped, so -2 gives 2. A travel of 0 is raised to the smallest length
             // allowed.
             EXPECT_EQ(w.getRadius(), 2.0f);
             EXPECT_EQ(w.getSuspensionTravel(), 0.00001f);
         }},
        {"mass 0 at creation", {1, 1, 1},
         [](WheelCollider& c) {
             // SetMass stores 0 as 0.00001, and the wheel made anew from that field has an inverse
             // mass of 1 / 0.00001 = 100000.
             c.SetMass(0);
             c.ReCreate();
         },
         [](PhysicsKit::WheelShape& w) { EXPECT_EQ(w.getInverseWheelMass(), 100000.0f); }},
        {"spring and curves", {1, 1, 1},
         [](WheelCollider& c) {
             c.SetSuspensionSpring(JointSpring{3500, 45, 0.5f});
             // The values run extremum slip and force, asymptote slip and force, then stiffness.
             // Forward friction must end up in the longitudinal function and sideways friction in
             // the lateral one, so the two curves differ.
             c.SetForwardFriction(WheelFrictionCurve{0.5f, 1, 0.8f, 0.5f, 2});
             c.SetSidewaysFriction(WheelFrictionCurve{1, 2, 3, 1, 0});
         },
         [](PhysicsKit::WheelShape& w) {
             EXPECT_EQ(w.getSuspension().damper, 45.0f);
             EXPECT_EQ(w.getSuspension().targetValue, 0.5f);
             EXPECT_EQ(w.getLongitudalTireForceFunction().asymptoteSlip, 0.8f);
             EXPECT_EQ(w.getLateralTireForceFunction().stiffnessFactor, 0.0f);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new car for each row, so nothing set by one row reaches the next.
        WheelCollider& wheel = WheelOnBody(row.scale);
        row.configure(wheel);
        ASSERT_NE(wheel.GetWheelShape(), nullptr);
        row.check(*wheel.GetWheelShape());
    }
    WheelCollider& wheel = WheelOnBody();
    // The clamp shows in the field too, not just in the kit wheel.
    wheel.SetMass(0);
    EXPECT_EQ(wheel.GetMass(), 0.00001f);
}

// The body is looked up whenever a shape is made, and a failed attempt leaves the collider without
// one. It stays usable, so a later attempt can succeed.
TEST_F(Wheels, WithoutABodyThereIsNoWheelUntilOneIsAddedAndTheColliderRecreated)
{
    ConsoleCapture console;
    Kelto::GameObject& object = NewObject("loose", Vector3f(0, 0, 0), {"WheelCollider"});
    WheelCollider& wheel = Get<WheelCollider>(object);
    EXPECT_EQ(wheel.GetShape(), nullptr);
    // Setting up the object may try more than once, so the number so far is kept and later checks
    // are relative to it.
    const int refusals = console.Count(kNeedsBody);
    EXPECT_GE(refusals, 1);
    wheel.CreateShapeIfNeeded();
    EXPECT_EQ(console.Count(kNeedsBody), refusals + 1) << "checked on every creation";

    std::string error;
    ASSERT_NE(Kelto::AddComponent(object, "Rigidbody", &error), nullptr) << error;
    // There is still no shape, so this makes a real attempt, now with a body to attach to.
    wheel.CreateShapeIfNeeded();
    ASSERT_NE(wheel.GetWheelShape(), nullptr);
    EXPECT_TRUE(wheel.GetShape()->getActor().isDynamic());
    EXPECT_EQ(console.Count(kNeedsBody), refusals + 1);
}

// Covers input that is turned down: a curve the kit won't accept, a material, and the trigger
// flag.
TEST_F(Wheels, RefusedCurvesAndMaterialsAreReported)
{
    ConsoleCapture console;
    WheelCollider& wheel = WheelOnBody();
    // Extremum slip past the asymptote's: the kit refuses the wheel.
    wheel.SetForwardFriction(WheelFrictionCurve{3, 1, 2, 1, 1});
    wheel.ReCreate();
    EXPECT_EQ(wheel.GetShape(), nullptr);
    EXPECT_EQ(console.Count("This collider has some illegal parameters. Choose 'Reset' in the component popup menu "
                            "to fix it."),
              1);

    // Without a shape the setter just stores the curve. The next creation reads it from the field
    // and goes through.
    wheel.SetForwardFriction(WheelFrictionCurve{});
    wheel.CreateShapeIfNeeded();
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_FALSE(wheel.SupportsMaterial());
    // Even an empty material is reported, so the message depends on the call and not on its
    // argument.
    wheel.SetMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(console.Count("Setting the Material property is not supported for Colliders of type WheelCollider."), 1);
    // Never a trigger.
    wheel.SetIsTrigger(true);
    // Create writes m_IsTrigger back to false, so whatever the setter left behind is gone
    // afterwards.
    wheel.ReCreate();
    EXPECT_FALSE(wheel.GetIsTrigger());
    EXPECT_FALSE(wheel.GetShape()->getFlag(PhysicsKit::kTriggerEnable));
}

// The setters don't compare with the old value, so code can rely on any of them to wake the car.
TEST_F(Wheels, EverySetterWakesTheBodyEvenWithTheSameValue)
{
    WheelCollider& wheel = WheelOnBody();
    const std::pair<const char*, std::function<void()>> setters[] = {
        {"centre", [&] { wheel.SetCenter(wheel.GetCenter()); }},
        {"radius", [&] { wheel.SetRadius(wheel.GetRadius()); }},
        {"travel", [&] { wheel.SetSuspensionDistance(wheel.GetSuspensionDistance()); }},
        {"spring", [&] { wheel.SetSuspensionSpring(wheel.GetSuspensionSpring()); }},
        {"forward", [&] { wheel.SetForwardFriction(wheel.GetForwardFriction()); }},
        {"sideways", [&] { wheel.SetSidewaysFriction(wheel.GetSidewaysFriction()); }},
        {"mass", [&] { wheel.SetMass(wheel.GetMass()); }},
        {"scale", [&] { wheel.ScaleChanged(); }},
    };
    ASSERT_NE(wheel.GetShape(), nullptr);
    // The reference stays good through the loop because the setters change the wheel in place and
    // don't make a new one.
    PhysicsKit::Actor& actor = wheel.GetShape()->getActor();
    for (const auto& [what, set] : setters)
    {
        // Put to sleep again before each setter, or the first one would hide a later one that
        // fails to wake the body.
        actor.putToSleep();
        ASSERT_TRUE(actor.isSleeping());
        set();
        EXPECT_FALSE(actor.isSleeping()) << what;
    }
}

// Moving a wheel only changes its pose on the actor it was made with. Neither the actor nor the
// body's mass is worked out again.
TEST_F(Wheels, MovedOrReparentedTheWheelKeepsItsActorAndTheBodyItsMass)
{
    WheelCollider& wheel = WheelOnBody();
    ASSERT_NE(wheel.GetShape(), nullptr);
    PhysicsKit::Actor* actor = &wheel.GetShape()->getActor();
    Rigidbody& body = *wheel.GetRigidbody();
    // Set by hand to an arbitrary value, so that a mass update triggered by the move would show.
    body.SetMass(7);
    wheel.SetCenter(Vector3f(0, 0.5f, 0));
    EXPECT_EQ(body.GetMass(), 7.0f);
    // In the body's frame: the hub's offset (1, 0, 0) plus the centre.
    const PhysicsKit::Vec3 local = wheel.GetShape()->getLocalPose().position;
    EXPECT_NEAR(local.x, 1, 1e-5f);
    EXPECT_NEAR(local.y, 0.5f, 1e-5f);

    Kelto::GameObject& elsewhere = NewObject("other car", Vector3f(10, 0, 0), {"Rigidbody", "BoxCollider"});
    // The new parent has a body of its own, yet the wheel stays on the first car's actor. Only a
    // new creation looks for a body again.
    wheel.GetGameObjectPtr()->GetTransform()->SetParent(elsewhere.GetTransform());
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_EQ(&wheel.GetShape()->getActor(), actor);
    EXPECT_EQ(body.GetMass(), 7.0f);
}

// Pins down the stored layout. The list is compared in order, so moving, adding or renaming a
// field in WheelCollider::Transfer fails here.
TEST_F(Wheels, TheStoredFormHasNoMaterialAndNoTriggerFlag)
{
    WheelCollider& wheel = WheelOnBody();
    TypeTree tree;
    GenerateTypeTree(wheel, tree, kTransferNoFlags);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Material"), nullptr);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_IsTrigger"), nullptr);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(std::string(child.m_Name.c_str()));
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Center", "m_Radius", "m_SuspensionDistance",
                                               "m_SuspensionSpring", "m_Mass", "m_ForwardFriction",
                                               "m_SidewaysFriction", "m_Enabled"}));
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_SuspensionSpring")->m_Type, "JointSpring");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_SidewaysFriction")->m_Type, "WheelFrictionCurve");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_ForwardFriction.stiffnessFactor")->m_MetaFlag & 0x800, 0x800u);
}

// Takes a wheel from a text description to a data file and into a live object, then writes it out
// again.
TEST_F(Wheels, AWheelRoundTripsThroughTheDataBuilderAndThePersistentManager)
{
    TestDataFolder data;
    const char kFile[] = R"({ "files": [ { "name": "level0", "objects": [
      { "id": 1, "class": "GameObject", "fields": { "m_Name": "wheel", "m_IsActive": true, "m_Component": [
        [4, { "id": 2 }], [146, { "id": 3 }] ] } },
      { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
      { "id": 3, "class": "WheelCollider", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": true,
        "m_Center": { "x": 0, "y": 0.25, "z": 0 }, "m_Radius": 0.35, "m_SuspensionDistance": 0.2,
        "m_SuspensionSpring": { "spring": 3500, "damper": 45, "targetPosition": 0.5 }, "m_Mass": 20,
        "m_ForwardFriction": { "extremumSlip": 0.4, "extremumValue": 1, "asymptoteSlip": 0.8, "asymptoteValue": 0.5,
          "stiffnessFactor": 1 },
        "m_SidewaysFriction": { "extremumSlip": 0.2, "extremumValue": 1, "asymptoteSlip": 0.5, "asymptoteValue": 0.75,
          "stiffnessFactor": 2 } } } ] } ] })";
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(kFile, builder, error)) << error;
    ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
    auto* wheel = data.Load<WheelCollider>("level0", 3);
    ASSERT_NE(wheel, nullptr);
    // Registers the game object, not just the wheel, so that all of the loaded level is destroyed
    // with the test.
    data.DestroyLater(data.InstanceIDOf("level0", 1));
    // No two fields share a value by accident of the defaults: these numbers differ from those of
    // ResetToDefaults, so a field that wasn't read would show.
    EXPECT_EQ(wheel->GetCenter(), Vector3f(0, 0.25f, 0));
    EXPECT_EQ(wheel->GetRadius(), 0.35f);
    EXPECT_EQ(wheel->GetSuspensionDistance(), 0.2f);
    EXPECT_EQ(wheel->GetSuspensionSpring().targetPosition, 0.5f);
    EXPECT_EQ(wheel->GetMass(), 20.0f);
    EXPECT_EQ(wheel->GetForwardFriction().asymptoteValue, 0.5f);
    EXPECT_EQ(wheel->GetSidewaysFriction().stiffnessFactor, 2.0f);
    EXPECT_TRUE(wheel->GetEnabled());

    // Writes object 3 again and expects the stored data to be unchanged, which covers the writing
    // half of Transfer.
    JointTest::ExpectRewrittenUnchanged(data, builder, 3);
}

// The whole path in motion: springs carry the car at a height that can be worked out by hand, then
// the wheels let it roll with hardly any loss.
TEST_F(Wheels, ACarOfFourWheelsSettlesOnItsSpringsAndRollsDownASlope)
{
    Kelto::GameObject& slope = NewObject("slope", Vector3f(0, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(slope).SetSize(Vector3f(40, 1, 200));
    // The box is 1 high and centred at -0.5, so its top passes through the origin. Turning the
    // slope later therefore leaves the surface under the car at the origin.
    Get<BoxCollider>(slope).SetCenter(Vector3f(0, -0.5f, 0));
    Kelto::GameObject& car = NewObject("car", Vector3f(0, 1, 0), {"Rigidbody", "BoxCollider"});
    // The body reaches just 0.25 below its centre, well above the ground at the rest height, so
    // the wheels alone carry it.
    Get<BoxCollider>(car).SetSize(Vector3f(2, 0.5f, 4));
    Rigidbody& body = Get<Rigidbody>(car);
    body.SetMass(100);
    WheelCollider* wheels[4];
    const Vector3f corners[4] = {{-0.8f, 0, -1.5f}, {0.8f, 0, -1.5f}, {-0.8f, 0, 1.5f}, {0.8f, 0, 1.5f}};
    for (int i = 0; i < 4; ++i)
    {
        // The hubs are level with the car's origin, which lets the car's own height be compared
        // with the wheel's radius and travel.
        Kelto::GameObject& hub = NewPhysicsTestObject("hub", Vector3f(0, 1, 0) + corners[i], {"WheelCollider"}, &car);
        wheels[i] = &Get<WheelCollider>(hub);
        wheels[i]->SetRadius(0.3f);
        wheels[i]->SetSuspensionDistance(0.4f);
        wheels[i]->SetSuspensionSpring(JointSpring{10000, 1000, 0});
        ASSERT_NE(wheels[i]->GetWheelShape(), nullptr);
    }
    // Each spring carries a quarter of the weight.
    const float rest = 0.3f + 0.4f - 100 * 9.81f / (4 * 10000);
    FixedSteps(250);
    EXPECT_NEAR(car.GetTransform()->GetPosition().y, rest, 0.01f);
    EXPECT_NEAR(car.GetTransform()->GetPosition().z, 0, 0.01f);

    // Tilted 10° about X, the slope runs down along +Z; free wheels roll.
    const float angle = 10 * 3.14159265f / 180;
    const Quaternionf tilt(std::sin(angle / 2), 0, 0, std::cos(angle / 2));
    slope.GetTransform()->SetRotationAndNotify(tilt);
    car.GetTransform()->SetRotationAndNotify(tilt);
    // The rest height is laid along the tilted surface normal (0, cos, sin), so the car starts at
    // its resting distance from the slope and does not drop onto it.
    car.GetTransform()->SetPosition(Vector3f(0, rest * std::cos(angle), rest * std::sin(angle)));
    // The car may have fallen asleep while settling, and a sleeping body would not begin to roll.
    body.GetActor()->wakeUp(0.4f);
    FixedSteps(100);
    const Vector3f downhill(0, -std::sin(angle), std::cos(angle));
    const float speed = Dot(body.GetVelocity(), downhill);
    // Frictionless rolling gains g × sin 10° ≈ 1.70 a second. With a step of 0.02, 100 steps are 2
    // seconds and give about 3.4.
    EXPECT_NEAR(speed, 9.81f * std::sin(angle) * 100 * Time().GetFixedDeltaTime(), 0.3f);
    EXPECT_NEAR(car.GetTransform()->GetPosition().x, 0, 0.02f);
    PhysicsKit::WheelContactData contact;
    // A wheel still touching the ground shows that the speed came from rolling and not from a
    // fall.
    EXPECT_NE(wheels[0]->GetWheelShape()->getContact(contact), nullptr);
}
} // namespace
