// Physics through the player loop as scripts see it: a body falling onto a
// floor, the poses shown between steps, and the trigger and collision
// messages that reach C++ script behaviours, in order.
#include "ScriptingApi/Physics/Tests/PhysicsScriptTestFixture.h"

#include "Platform/Aotrun/InternalCall.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Actor.h"

#include <cmath>
#include <cstdio>

namespace
{
using Lines = std::vector<std::string>;
constexpr double kStep = 0.02;

using T = PhysicsScriptTest;

Kelto::GameObject& NewFloor(const char* name = "ground")
{
    Kelto::GameObject& floor = T::NewObject(name, Vector3f(0, -0.5f, 0), {"BoxCollider"});
    T::Get<BoxCollider>(floor).SetSize(Vector3f(20, 1, 20));
    return floor;
}

// Fixed steps run so far: the first frames after a reset run one step in
// place at time 0, then one per 0.02 s of frame time.
int FixedStepsRun() { return int(std::lround(GetTimeManager()->GetFixedClock().time / kStep)) + 1; }

// Frames of one fixed step each until count steps have run.
void RunFixedSteps(int count)
{
    T::Frame(kStep);
    const int target = FixedStepsRun() + count - 1;
    while (FixedStepsRun() < target)
        T::Frame(kStep);
}
} // namespace

TEST_F(PhysicsScriptTest, ASphereDroppedOntoABoxFloorRestsOnItThroughThePlayerLoop)
{
    NewFloor();
    Kelto::GameObject& ball = NewObject("ball", Vector3f(0, 5, 0), {"SphereCollider", "Rigidbody"});
    RunFixedSteps(250);
    EXPECT_EQ(FixedStepsRun(), 250);
    const Vector3f position = ball.GetTransform()->GetPosition();
    EXPECT_NEAR(position.y, 0.5f, 0.011f) << "within the skin of 0.01";
    EXPECT_NEAR(position.x, 0.0f, 1e-4f);
    EXPECT_TRUE(Get<Rigidbody>(ball).GetActor()->isSleeping());
}

TEST_F(PhysicsScriptTest, FramesBetweenStepsShowTheBlendedPose)
{
    Kelto::GameObject& ball = NewObject("ball", Vector3f(0, 50, 0), {"SphereCollider", "Rigidbody"});
    Rigidbody& body = Get<Rigidbody>(ball);
    body.SetInterpolation(Rigidbody::kInterpolate);
    RunFixedSteps(5);
    // A frame a quarter step later runs no fixed step: the shown pose lies a
    // quarter of the way from the previous step's pose to the current one.
    const float before = body.GetPosition().y;
    Frame(kStep * 0.25);
    const TimeManager& time = *GetTimeManager();
    const float t = float(time.GetFrameClock().time) - float(time.GetFixedClock().time);
    ASSERT_GT(t, 0.0f);
    const float shown = ball.GetTransform()->GetPosition().y;
    EXPECT_EQ(body.GetPosition().y, before) << "no fixed step ran";
    EXPECT_LT(shown, 50.0f);
    EXPECT_GT(shown, before) << "the shown pose trails the simulated one";
    // The next frame's fixed step starts from the true pose.
    Frame(kStep);
    EXPECT_LT(body.GetPosition().y, before);
}

TEST_F(PhysicsScriptTest, ABodysChildTriggerEnteringAnotherTriggerReachesBothObjectsAndTheBody)
{
    // Of two trigger shapes the kit reports the earlier-made one as the
    // trigger. A report goes to the trigger's object, the other's body, the
    // other itself (a trigger below its body) and the trigger's body, in
    // that order, skipping the steps that name the same object again.
    struct Row
    {
        const char* what;
        bool gateFirst;
        Lines enter;
    };
    const Row rows[] = {
        {"the gate made first", true,
         {"gate.OnTriggerEnter(sensor)", "car.OnTriggerEnter(gate)", "sensor.OnTriggerEnter(gate)"}},
        {"the sensor made first", false,
         {"sensor.OnTriggerEnter(gate)", "gate.OnTriggerEnter(sensor)", "car.OnTriggerEnter(gate)"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto makeGate = [] {
            Kelto::GameObject& gate = NewObject("gate", Vector3f(0, 0, 3), {"BoxCollider"});
            Get<BoxCollider>(gate).SetIsTrigger(true);
            AddScript<PhysicsScripts::Reporter>(gate);
            return &gate;
        };
        Kelto::GameObject* gate = row.gateFirst ? makeGate() : nullptr;
        Kelto::GameObject& car = NewObject("car", Vector3f(0, 0, 0), {"Rigidbody"});
        Get<Rigidbody>(car).SetUseGravity(false);
        AddScript<PhysicsScripts::Reporter>(car);
        Kelto::GameObject& sensor = NewChild("sensor", car, Vector3f(0, 0, 0), {"SphereCollider"});
        Get<SphereCollider>(sensor).SetIsTrigger(true);
        AddScript<PhysicsScripts::Reporter>(sensor);
        if (!gate)
            gate = makeGate();
        Get<Rigidbody>(car).SetVelocity(Vector3f(0, 0, 10));

        RunFixedSteps(60);
        Lines expected = row.enter;
        for (const std::string& line : row.enter)
        {
            std::string exit = line;
            exit.replace(exit.find("Enter"), 5, "Exit");
            expected.push_back(exit);
        }
        EXPECT_EQ(TakeTrace(), expected);
        Kelto::DestroyObjectChecked(gate, false);
        Kelto::DestroyObjectChecked(&car, false);
    }
}

TEST_F(PhysicsScriptTest, ACompoundBodyLandingGetsOneEnterPerPairWithEachContactsColliders)
{
    Kelto::GameObject& ground = NewFloor();
    AddScript<PhysicsScripts::Reporter>(ground);
    Kelto::GameObject& crate = NewObject("crate", Vector3f(0, 2, 0), {"Rigidbody"});
    AddScript<PhysicsScripts::Reporter>(crate);
    NewChild("left", crate, Vector3f(-1, 2, 0), {"BoxCollider"});
    NewChild("right", crate, Vector3f(1, 2, 0), {"BoxCollider"});
    // Sliding sideways as it lands, so the pair's velocity shows at the report.
    Get<Rigidbody>(crate).SetVelocity(Vector3f(4, 0, 0));

    RunFixedSteps(40);
    const Lines trace = TakeTrace();
    ASSERT_EQ(trace.size(), 2u) << ::testing::PrintToString(trace);
    // The ground was made first: it is side A. Collision messages reach the
    // body's object; the crate sees the ground (no body) moving up towards
    // it, with normals pointing to it; the ground sees the crate's first
    // collider and body coming down, normals pointing down to it.
    EXPECT_EQ(trace[1].substr(0, trace[1].find(" v ")), "crate.OnCollisionEnter(ground body null");
    EXPECT_NE(trace[1].find(" left>ground n(0,1,0)"), std::string::npos) << trace[1];
    EXPECT_NE(trace[1].find(" right>ground n(0,1,0)"), std::string::npos) << trace[1];
    EXPECT_EQ(trace[0].substr(0, trace[0].find(" v ")), "ground.OnCollisionEnter(left body crate");
    EXPECT_NE(trace[0].find(" ground>left n(0,-1,0)"), std::string::npos) << trace[0];
    EXPECT_NE(trace[0].find(" ground>right n(0,-1,0)"), std::string::npos) << trace[0];
    // Relative velocities: the other's minus the receiver's, opposite per side.
    float groundSees = 0, crateSees = 0;
    ASSERT_EQ(std::sscanf(trace[0].c_str() + trace[0].find(" v ") + 3, "(%f", &groundSees), 1);
    ASSERT_EQ(std::sscanf(trace[1].c_str() + trace[1].find(" v ") + 3, "(%f", &crateSees), 1);
    EXPECT_GT(groundSees, 0.1f) << trace[0];
    EXPECT_EQ(crateSees, -groundSees) << trace[1];
}

TEST_F(PhysicsScriptTest, StayMessagesComeOnlyToObjectsWithAStayHandler)
{
    Kelto::GameObject& ground = NewFloor();
    AddScript<PhysicsScripts::Reporter>(ground);
    Kelto::GameObject& box = NewObject("box", Vector3f(0, 0.5f, 0), {"BoxCollider", "Rigidbody"});
    AddScript<PhysicsScripts::Reporter>(box);
    EXPECT_EQ(Get<Rigidbody>(box).GetActor()->getGroup(), 1) << "enter and exit only";
    RunFixedSteps(3);
    Lines trace = TakeTrace();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].substr(0, 24), "ground.OnCollisionEnter(");
    EXPECT_EQ(trace[1].substr(0, 21), "box.OnCollisionEnter(");

    // A stay handler on the box: its body's group asks for touch reports,
    // which reach every object of the pair that handles them.
    AddScript<PhysicsScripts::StayReporter>(box);
    EXPECT_EQ(Get<Rigidbody>(box).GetActor()->getGroup(), 2);
    Get<Rigidbody>(box).GetActor()->wakeUp(1.0f);
    RunFixedSteps(2);
    trace = TakeTrace();
    ASSERT_FALSE(trace.empty());
    for (const std::string& line : trace)
        EXPECT_EQ(line, "box.OnCollisionStay()");
}

TEST_F(PhysicsScriptTest, ATriggerEnteredWhileTheTimeScaleIsZeroIsReportedByTheZeroStep)
{
    Kelto::GameObject& zone = NewObject("zone", Vector3f(0, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(zone).SetIsTrigger(true);
    AddScript<PhysicsScripts::Reporter>(zone);
    Kelto::GameObject& ball = NewObject("ball", Vector3f(0, 0, 10), {"SphereCollider", "Rigidbody"});
    Get<Rigidbody>(ball).SetUseGravity(false);
    RunFixedSteps(2);
    EXPECT_TRUE(TakeTrace().empty());

    GetTimeManager()->SetTimeScale(0);
    const int steps = FixedStepsRun();
    ball.GetTransform()->SetPosition(Vector3f(0, 0, 0));
    Frame(kStep);
    EXPECT_EQ(FixedStepsRun(), steps) << "no fixed step while paused";
    EXPECT_EQ(TakeTrace(), (Lines{"zone.OnTriggerEnter(ball)"}));
    Frame(kStep);
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(PhysicsScriptTest, ImmediateDestructionIsRefusedWhileReportsAreDeliveredAndDeferredWorks)
{
    ConsoleCapture console;
    Kelto::GameObject& trap = NewObject("trap", Vector3f(0, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(trap).SetIsTrigger(true);
    AddScript<PhysicsScripts::Destroyer>(trap);
    Kelto::GameObject& victim = NewObject("victim", Vector3f(0, 3, 0), {"SphereCollider", "Rigidbody"});
    const int32_t victimID = victim.GetInstanceID();

    int frames = 0;
    while (PhysicsScripts::Trace().empty() && frames++ < 100)
        Frame(kStep);
    EXPECT_EQ(TakeTrace(), (Lines{"trap.DestroyImmediate(refused)", "trap.Destroy(deferred)"}));
    EXPECT_EQ(console.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                            "animation event callbacks or OnValidate. You must use Destroy instead."),
              1);
    // The deferred destruction ran once the reports were delivered.
    EXPECT_EQ(Object::FindByInstanceID(victimID), nullptr);
    EXPECT_FALSE(IsImmediateDestroyForbidden());
}

namespace
{
template<class Fn>
Fn Call(const char* name)
{
    return reinterpret_cast<Fn>(Aotrun::ResolveInternalCallOrRaise(name, &Aotrun::CallSignatureKey<Fn>::kKey,
                                                                    Aotrun::TypeText<Fn>()));
}
} // namespace

TEST_F(PhysicsScriptTest, ThePhysicsInternalCallsReachTheManagerBodiesAndColliders)
{
    using GravityGetter = void (*)(Vector3f*);
    using GravitySetter = void (*)(const Vector3f*);
    const Vector3f low(0, -2, 0);
    Call<GravitySetter>("KeltoEngine.Physics::INTERNAL_set_gravity")(&low);
    Vector3f gravity;
    Call<GravityGetter>("KeltoEngine.Physics::INTERNAL_get_gravity")(&gravity);
    EXPECT_EQ(gravity, low);
    const Vector3f normal(0, -9.81f, 0);
    Call<GravitySetter>("KeltoEngine.Physics::INTERNAL_set_gravity")(&normal);

    Kelto::GameObject& ball = NewObject("ball", Vector3f(0, 0, 0), {"SphereCollider", "Rigidbody"});
    System::Object* collider = GetOrCreateScriptingWrapper(&Get<SphereCollider>(ball));
    System::Object* body = Call<System::Object* (*)(System::Object*)>("KeltoEngine.Collider::get_attachedRigidbody")(collider);
    EXPECT_EQ(body, GetOrCreateScriptingWrapper(&Get<Rigidbody>(ball)));
    const Vector3f push(0, 0, 3);
    Call<void (*)(System::Object*, const Vector3f*, int32_t)>("KeltoEngine.Rigidbody::INTERNAL_CALL_AddForce")(
        body, &push, 2);
    EXPECT_EQ(Get<Rigidbody>(ball).GetVelocity(), push);

    // A null collider raises the scripts' null-reference exception.
    const std::string raised = [&] {
        try
        {
            Call<void (*)(System::Object*, System::Object*, bool)>("KeltoEngine.Physics::IgnoreCollision")(
                collider, nullptr, true);
        }
        catch (const Aotrun::ManagedException&)
        {
            return std::string("raised");
        }
        return std::string("nothing");
    }();
    EXPECT_EQ(raised, "raised");
}
