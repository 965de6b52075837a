// Ray-cast wheels: their descriptors and setters, the tire curve, and a
// four-wheeled body settling on its springs and rolling down a slope.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <cmath>

namespace KitTest
{
namespace
{
// Turns degrees into radians for the slope test: 10 * kPi / 180 is about 0.1745.
constexpr float kPi = 3.14159265f;

// The curve has three parts, and the checks sit on the joints between them and inside each. Slip
// 1.5 lies halfway between the extremum and the asymptote, where the cubic gives exactly the mean
// of 20000 and 10000.
TEST(WheelTire, CurveRisesToTheExtremumAndSettlesOnTheAsymptote)
{
    TireFunctionDesc tire;
    tire.extremumSlip = 1;
    tire.extremumValue = 20000;
    tire.asymptoteSlip = 2;
    tire.asymptoteValue = 10000;
    tire.stiffnessFactor = 1;
    EXPECT_EQ(tire.hermiteEval(0), 0);
    // With t = 0.01 the rising part gives 20000 * 0.01 * 1.99 = 398. A curve that started flat,
    // like the cubic of the falling part, would give about 6 here and fail.
    EXPECT_GT(tire.hermiteEval(0.01f), 300);  // grips at once
    EXPECT_FLOAT_EQ(tire.hermiteEval(1), 20000);
    EXPECT_FLOAT_EQ(tire.hermiteEval(-1), 20000);
    EXPECT_FLOAT_EQ(tire.hermiteEval(1.5f), 15000);
    EXPECT_FLOAT_EQ(tire.hermiteEval(2), 10000);
    EXPECT_FLOAT_EQ(tire.hermiteEval(50), 10000);
    float last = 0;
    // The rise has to be strict right up to the extremum, where it is flattest: from 0.95 to 1 it
    // still gains 50, from 19950 to 20000.
    for (float slip = 0.05f; slip <= 1; slip += 0.05f)
    {
        EXPECT_GT(tire.hermiteEval(slip), last) << slip;
        last = tire.hermiteEval(slip);
    }
}

TEST(WheelTire, ValidityTable)
{
    struct Case
    {
        float extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness;
        bool valid;
    };
    // The columns follow the field order of TireFunctionDesc, since each row is passed on below by
    // aggregate initialization. A reordered field would change what the rows mean without a
    // compile error.
    const Case cases[] = {
        {1, 0.02f, 2, 0.01f, 1000000, true},  // the defaults
        {1, 20000, 2, 10000, 0, true},        // no grip at all is allowed
        {0, 1, 2, 1, 1, false},               // extremum slip must be above 0
        {2, 1, 2, 1, 1, false},               // and below the asymptote's
        {1, 0, 2, 1, 1, false},
        {1, 1, 2, 0, 1, false},
        {1, 1, 2, 1, -1, false},
        {1, NAN, 2, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        const TireFunctionDesc tire{c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue, c.stiffness};
        // The failing row's values are printed, as the loop gives no other sign of which case it
        // was.
        EXPECT_EQ(tire.isValid(), c.valid) << c.extremumSlip << " " << c.extremumValue << " " << c.asymptoteSlip << " "
                                           << c.asymptoteValue << " " << c.stiffness;
    }
}

class Wheels : public KitFixture
{
protected:
    // The ray from a wheel's pose reaches travel plus radius, 0.4 + 0.3 = 0.7 m down. RestHeight()
    // repeats these numbers and the spring's, so they have to change together.
    static WheelShapeDesc Wheel(float x, float z)
    {
        WheelShapeDesc wheel;
        wheel.localPose = At(x, 0, z);
        wheel.radius = 0.3f;
        wheel.suspensionTravel = 0.4f;
        // Spring, damper and target. With a target of 0 the spring's push is simply 10000 times
        // the compression in metres.
        wheel.suspension = SpringDesc{10000, 1000, 0};
        const TireFunctionDesc tire{1, 20000, 2, 10000, 1};
        wheel.longitudalTireForceFunction = tire;
        wheel.lateralTireForceFunction = tire;
        wheel.inverseWheelMass = 1;
        return wheel;
    }

    // A 100 kg box of 2 × 0.5 × 4 m on four wheels at its corners.
    Actor* Car(const Pose& pose)
    {
        BoxShapeDesc box;
        // Half extents: 1, 0.25 and 2 make the box of 2 × 0.5 × 4 m.
        box.dimensions = Vec3{1, 0.25f, 2};
        // Wheels 0 and 1 are the rear pair and 2 and 3 the front pair, as +Z is forward. The
        // steering test relies on this order.
        m_Wheels[0] = Wheel(-0.8f, -1.5f);
        m_Wheels[1] = Wheel(0.8f, -1.5f);
        m_Wheels[2] = Wheel(-0.8f, 1.5f);
        m_Wheels[3] = Wheel(0.8f, 1.5f);
        BodyDesc body;
        body.mass = 100;
        ActorDesc actor;
        actor.globalPose = pose;
        actor.body = &body;
        // The box goes in first, so that WheelOf() finds wheel i at shape 1 + i. The descriptor
        // holds pointers, so the box, the body and m_Wheels must all live until createActor
        // returns.
        actor.shapes.push_back(&box);
        for (WheelShapeDesc& wheel : m_Wheels)
            actor.shapes.push_back(&wheel);
        return m_Scene->createActor(actor);
    }

    // Skips the box at index 0. For a body made in any other way than by Car() the index would be
    // off.
    static WheelShape* WheelOf(Actor& car, int index) { return car.getShapes()[1 + index]->isWheel(); }

    // Where the springs hold the body: each carries a quarter of its weight.
    static float RestHeight()
    {
        // 981 N over four springs of 10000 N/m compress each by about 0.0245 m. The body then
        // rests at 0.4 - 0.0245 + 0.3, about 0.675 m above the ground.
        const float compression = 100 * 9.81f / (4 * 10000.0f);
        return 0.4f - compression + 0.3f;
    }

    WheelShapeDesc m_Wheels[4];
};

TEST_F(Wheels, DescriptorsAndSettersRefuseWhatCannotWork)
{
    WheelShapeDesc wheel = Wheel(0, 0);
    EXPECT_TRUE(wheel.isValid());
    // Each bad descriptor starts again from the valid one, so that a single field is the reason
    // for the refusal.
    WheelShapeDesc bad = wheel;
    bad.radius = 0;
    EXPECT_FALSE(bad.isValid());
    bad = wheel;
    bad.inverseWheelMass = 0;
    EXPECT_FALSE(bad.isValid());
    bad = wheel;
    // 0.5 is below the extremum slip of 1, so the tire function is invalid and makes the whole
    // wheel invalid.
    bad.lateralTireForceFunction.asymptoteSlip = 0.5f;
    EXPECT_FALSE(bad.isValid());

    // A static actor has nothing to push.
    Actor* ground = StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10});
    EXPECT_EQ(ground->createShape(wheel), nullptr);
    ActorDesc staticWithWheel;
    staticWithWheel.shapes.push_back(&wheel);
    EXPECT_EQ(m_Scene->createActor(staticWithWheel), nullptr);

    Actor* car = Car(At(0, 2, 0));
    ASSERT_NE(car, nullptr);
    WheelShape* shape = WheelOf(*car, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getType(), ShapeType::kWheel);
    // Drops whatever was reported up to here, so that the count of 4 below belongs to the four
    // refused setters, one error each.
    m_Output.codes.clear();
    shape->setRadius(-1);
    shape->setInverseWheelMass(0);
    shape->setBrakeTorque(-5);
    shape->setLateralTireForceFunction(TireFunctionDesc{0, 1, 2, 1, 1});
    EXPECT_EQ(m_Output.codes.size(), 4u);
    // A refused value leaves the old one in place, so these are still the numbers from Wheel().
    EXPECT_FLOAT_EQ(shape->getRadius(), 0.3f);
    EXPECT_FLOAT_EQ(shape->getInverseWheelMass(), 1);
    EXPECT_FLOAT_EQ(shape->getLateralTireForceFunction().extremumSlip, 1);
    shape->setRadius(0.5f);
    shape->setSuspension(SpringDesc{5, 6, 0.5f});
    EXPECT_FLOAT_EQ(shape->getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(shape->getSuspension().damper, 6);

    // The wheels add no mass and no collision geometry: a ray through one hits the box.
    EXPECT_FLOAT_EQ(car->getMass(), 100);
    RaycastHit hit;
    // The ray starts right under wheel 3 and goes up. That wheel's sphere would begin at y = 2 -
    // 0.3 = 1.7, before the box's underside at 1.75, so a wheel that took part in ray casts would
    // be the closest hit.
    EXPECT_EQ(m_Scene->raycastClosestShape(Ray{Vec3{0.8f, 1, 1.5f}, Vec3{0, 1, 0}}, kAllShapes, hit, ~0u, 10),
              car->getShapes()[0]);
}

TEST_F(Wheels, ABodyOnFourWheelsSettlesWhereItsSpringsCarryIt)
{
    StaticBox(At(0, -0.5f, 0), Vec3{20, 0.5f, 20}, 1);
    // At 1.2 m the rays end 0.5 m above the ground, so the body falls first and the springs have
    // to absorb a landing.
    Actor* car = Car(At(0, 1.2f, 0));
    ASSERT_NE(car, nullptr);
    // 300 steps of 0.02 s are 6 s, time for the bouncing to die down.
    Step(0.02f, 300);
    EXPECT_NEAR(car->getGlobalPosition().y, RestHeight(), 0.01f);
    EXPECT_NEAR(car->getGlobalPosition().x, 0, 0.01f);
    EXPECT_NEAR(car->getGlobalPosition().z, 0, 0.01f);
    const Vec3 velocity = car->getLinearVelocity();
    EXPECT_LT(std::fabs(velocity.x) + std::fabs(velocity.y) + std::fabs(velocity.z), 0.02f);
    for (int i = 0; i < 4; ++i)
    {
        WheelContactData contact;
        EXPECT_NE(WheelOf(*car, i)->getContact(contact), nullptr) << i;
        // A quarter of the weight, 245.25 N, within 5 N.
        EXPECT_NEAR(contact.contactForce, 100 * 9.81f / 4, 5) << i;
        EXPECT_NEAR(contact.contactPoint.y, 0, 1e-3f) << i;
        // The contact position is how far the wheel's centre hangs below its pose, about 0.375 m
        // of the 0.4 m travel.
        EXPECT_NEAR(contact.contactPosition, RestHeight() - 0.3f, 0.01f) << i;
    }
    EXPECT_TRUE(m_Output.codes.empty());

    // Lifted off the ground the wheels hang free and report no contact.
    car->setGlobalPosition(Vec3{0, 5, 0});
    // A sleeping body keeps its last contact, so without waking it the step below might leave the
    // old one standing.
    car->wakeUp(0.4f);
    Step(0.02f, 1);
    WheelContactData contact;
    EXPECT_EQ(WheelOf(*car, 0)->getContact(contact), nullptr);
}

TEST_F(Wheels, FreeWheelsRollDownATenDegreeSlopeAndBrakedOnesHold)
{
    const float angle = 10 * kPi / 180;
    // A turn by a positive angle about +X tips +Z downwards and +Y towards +Z, which gives the two
    // directions below.
    const Vec3 axis{1, 0, 0};
    // The slope's top face passes through the origin; +Z runs down it.
    const Vec3 downhill{0, -std::sin(angle), std::cos(angle)};
    const Vec3 normal{0, std::cos(angle), std::sin(angle)};
    // The box's centre lies half its thickness, 0.5 m, below the origin along the normal, which
    // puts the top face through the origin.
    StaticBox(Turned(0, -0.5f * normal.y, -0.5f * normal.z, axis, angle), Vec3{20, 0.5f, 60}, 1);
    auto along = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };

    for (const bool braked : {false, true})
    {
        // Starts at rest height along the normal, so the springs are close to balance and little
        // bouncing disturbs the measured run.
        Actor* car = Car(Turned(RestHeight() * normal.x, RestHeight() * normal.y, RestHeight() * normal.z, axis, angle));
        ASSERT_NE(car, nullptr);
        for (int i = 0; i < 4; ++i)
            WheelOf(*car, i)->setBrakeTorque(braked ? 1000.0f : 0.0f);
        Step(0.02f, 100);
        const Vec3 position = car->getGlobalPosition();
        // The start lies on the normal through the origin, at right angles to downhill, so this
        // projection is the distance travelled itself.
        const float travelled = along(position, downhill);
        const float speed = along(car->getLinearVelocity(), downhill);
        if (braked)
        {
            EXPECT_LT(std::fabs(travelled), 0.1f);
            EXPECT_LT(std::fabs(speed), 0.05f);
        }
        else
        {
            // g sin 10° for 2 s, less what the wheels' spin takes.
            const float accelerating = 9.81f * std::sin(angle);
            // 9.81 * sin 10° is about 1.70 m/s², so 3.41 m/s after 2 s. Each 1 kg disc adds the
            // inertia of another 0.5 kg, 2 kg for the four, which lowers this by about 2 % and
            // stays inside the tolerance.
            EXPECT_NEAR(speed, accelerating * 2, 0.25f);
            EXPECT_NEAR(travelled, 0.5f * accelerating * 4, 0.4f);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(WheelOf(*car, i)->getAxleSpeed() * 0.3f, speed, 0.1f) << "rolls, does not slide";
        }
        EXPECT_NEAR(position.x, 0, 0.02f) << "no drift across the slope";
        const Pose pose = car->getGlobalPose();
        // The body's own Y axis in the world. A dot product above 0.999 with the normal allows a
        // tilt of about 2.5 degrees.
        const Vec3 up{pose.rotation.m[3], pose.rotation.m[4], pose.rotation.m[5]};
        EXPECT_GT(along(up, normal), 0.999f) << "stays flat on the slope";
        // The second pass puts its car on the same spot, so the first one has to be gone by then.
        m_Scene->releaseActor(*car);
    }
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Wheels, MotorDrivesAndSteeredFrontWheelsTurnTheBody)
{
    StaticBox(At(0, -0.5f, 0), Vec3{100, 0.5f, 100}, 1);
    Actor* car = Car(At(0, RestHeight(), 0));
    for (int i = 0; i < 4; ++i)
        WheelOf(*car, i)->setMotorTorque(40);
    Step(0.02f, 100);
    const Vec3 straight = car->getLinearVelocity();
    EXPECT_GT(straight.z, 1.0f);
    EXPECT_NEAR(straight.x, 0, 0.01f);
    // The front pair turns left of +Z (towards +X about +Y); the body follows.
    WheelOf(*car, 2)->setSteerAngle(0.3f);
    // With both front wheels at 0.3 rad the motors keep driving, and the side grip of the front
    // pair pulls the nose round.
    WheelOf(*car, 3)->setSteerAngle(0.3f);
    Step(0.02f, 100);
    const Vec3 turning = car->getLinearVelocity();
    EXPECT_GT(turning.x, 0.3f);
    EXPECT_GT(car->getAngularVelocity().y, 0.1f);
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Wheels, AReleasedGroundLeavesNoContactBehind)
{
    Actor* ground = StaticBox(At(0, -0.5f, 0), Vec3{20, 0.5f, 20}, 1);
    Actor* car = Car(At(0, RestHeight(), 0));
    Step(0.02f, 5);
    WheelContactData contact;
    // Without a contact to begin with, the null checks after the release would prove nothing.
    ASSERT_NE(WheelOf(*car, 0)->getContact(contact), nullptr);
    m_Scene->releaseActor(*ground);
    // Checked before any step runs: the release itself has to clear the contact, as the next tick
    // would come too late for a caller asking now.
    EXPECT_EQ(WheelOf(*car, 0)->getContact(contact), nullptr);
    Step(0.02f, 5);
    EXPECT_EQ(WheelOf(*car, 0)->getContact(contact), nullptr);
}
} // namespace
} // namespace KitTest
