// Rotation and look tweens: the shorter way round, relative turns in
// degrees and whole turns, what the entry points do at the call, spaces,
// speed, and facing a point.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

using namespace TweeningTest;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

namespace
{
using TweenRotateTest = TweenTest;

// World angles, which matters for the tests with a parent; those read the local angles directly
// where they need them.
Vector3 AnglesOf(const Ref<GameObject>& object) { return object->get_transform()->get_eulerAngles(); }


// The angles a and b give the same orientation.
::testing::AssertionResult SameTurn(Vector3 a, Vector3 b)
{
    // Angles are compared as quaternions because different triples can mean one orientation, such
    // as 370 and 10 about y.
    const KeltoEngine::Quaternion qa = KeltoEngine::Quaternion::Euler(a);
    const KeltoEngine::Quaternion qb = KeltoEngine::Quaternion::Euler(b);
    const float dot = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The product is the cosine of half the angle between the two, and this limit lets
    // through a difference of about half a degree.
    if (std::fabs(dot) > 1.0f - 1e-5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Text(a) << " does not turn as " << Text(b);
}


// The slots of the object's first tween after its begin.
Ref<Array<Vector3>> SlotsAfterBegin(const Ref<GameObject>& object)
{
    // One frame is needed because the slots are filled when the tween begins, not at the call. A
    // tween with a delay would not have begun yet.
    TweenTest::Frame(0.125);
    // Slot 0 holds the start and slot 1 the end. The array is shared with the tween, so the caller
    // can still read it after the tween is gone.
    return TweenTest::TweensOn(object)[0]->vector3Slots;
}
} // namespace

TEST_F(TweenRotateTest, AnglesTakeTheShorterWayByOneTurnAtMost)
{
    const struct
    {
        // The adjusted value is the result at 1 and halfway the result at 0.5. From 350 to 10 the
        // end becomes 370, so half way is 360. Exactly half a turn is left alone in both
        // directions, and 0 to 720 loses a single turn and ends at 360.
        float start, end, adjusted, halfway;
    } cases[] = {
        {350, 10, 370, 360}, {10, 350, -10, 0}, {0, 180, 180, 90}, {180, 0, 0, 90}, {0, 720, 360, 180},
        {0, -180, -180, -90}, {90, 100, 100, 95},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(Tweener::ShortestAngleLerp(c.start, c.end, 1), c.adjusted) << c.start << " to " << c.end;
        EXPECT_FLOAT_EQ(Tweener::ShortestAngleLerp(c.start, c.end, 0.5f), c.halfway) << c.start << " to " << c.end;
    }

    // Through a tween: 350 to 10 about y turns +20 through 360.
    Ref<GameObject> turner = NewObject("Turner");
    turner->get_transform()->set_eulerAngles(Vector3(0, 350, 0));
    Tweener::RotateTo(turner, Tweener::Hash("y"_s, 10, "duration"_s, 1, "easing"_s, "linear"_s));
    Ref<Array<Vector3>> slots = SlotsAfterBegin(turner);
    // The end is stored already adjusted, so plain interpolation from 350 to 370 takes the short
    // way.
    EXPECT_NEAR(slots[1].y, 370.0f, 1e-3f);
    // The first step applied 0, the next two an eighth and a quarter.
    Frames(2, 0.125);
    // A quarter of the 20 degrees is 5, which gives 355.
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 355, 0)));
    RunOut(turner);
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 10, 0)));
}

TEST_F(TweenRotateTest, RelativeTurnsGoTheWholeAmountAndTheMainKeyWinsOverTheAxes)
{
    const struct
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*launch)(const Ref<GameObject>&);
        // Offsets are in degrees and multiples in whole turns: 1.5 means 540 degrees. The values
        // stay above 360, since the shorter way would cut 450 down to 90. In the last two cases x
        // would be 30 if the axis key had been read.
        Vector3 end; // the end slot from a start of (0, 0, 0)
    } cases[] = {
        {"offset 450", [](const Ref<GameObject>& o) { Tweener::RotateOffset(o, Vector3(0, 450, 0), 0.5f); }, {0, 450, 0}},
        {"multiply 1.5", [](const Ref<GameObject>& o) { Tweener::RotateMultiply(o, Vector3(0, 1.5f, 0), 0.5f); }, {0, 540, 0}},
        {"multiply y 2", [](const Ref<GameObject>& o) { Tweener::RotateMultiply(o, Tweener::Hash("y"_s, 2, "duration"_s, 0.5f)); },
         {0, 720, 0}},
        {"amount over x", [](const Ref<GameObject>& o) {
             Tweener::RotateOffset(o, Tweener::Hash("amount"_s, Vector3(0, 10, 0), "x"_s, 30, "duration"_s, 0.5f));
         },
         {0, 10, 0}},
        {"rotation over x", [](const Ref<GameObject>& o) {
             Tweener::RotateTo(o, Tweener::Hash("rotation"_s, Vector3(0, 10, 0), "x"_s, 30, "duration"_s, 0.5f));
         },
         {0, 10, 0}},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> turner = NewObject("Turner");
        c.launch(turner);
        Ref<Array<Vector3>> slots = SlotsAfterBegin(turner);
        EXPECT_TRUE(Near(slots[1], c.end)) << c.name;
        KeltoEngine::Object::DestroyImmediate(turner);
    }

    // A relative turn adds to the object's own: 450 ends a quarter turn on
    // from where it stood, having passed the whole way.
    Ref<GameObject> turner = NewObject("Turner");
    turner->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
    Tweener::RotateOffset(turner, Tweener::Hash("amount"_s, Vector3(0, 450, 0), "duration"_s, 0.5f, "easing"_s, "linear"_s));
    // The tween is fetched before it runs out, because a finished one can no longer be found on
    // the object.
    Ref<Tweener> tween = TweensOn(turner)[0];
    RunOut(turner);
    // Slot 3 holds the value last reached: 30 + 450 = 480, not reduced to a single turn. As an
    // orientation that is 480 - 360 = 120, checked next.
    EXPECT_NEAR(tween->vector3Slots[3].y, 480.0f, 1e-3f);
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 120, 0)));
}

TEST_F(TweenRotateTest, RotateFromTurnsAtTheCallAndATransformIsStoredAsVectors)
{
    Ref<GameObject> turner = NewObject("Turner");
    turner->get_transform()->set_eulerAngles(Vector3(0, 20, 0));
    Tweener::RotateFrom(turner, Tweener::Hash("rotation"_s, Vector3(0, 80, 0), "delay"_s, 1, "duration"_s, 0.5f));
    // No frame has run yet, so the call itself made the turn. The angles from before it are stored
    // under "rotation" and become the end of the tween.
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 80, 0)));
    EXPECT_TRUE(Near(VectorAt(TweensOn(turner)[0]->args, "rotation"), Vector3(0, 20, 0), 1e-3f));
    // Seven eighths of a second stay inside the delay of 1.
    Frames(7, 0.125);
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 80, 0))) << "during the delay";
    RunOut(turner);
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 20, 0)));

    Ref<GameObject> model = NewObject("Model");
    model->get_transform()->set_position(Vector3(1, 2, 3));
    model->get_transform()->set_eulerAngles(Vector3(0, 45, 0));
    model->get_transform()->set_localScale(Vector3(2, 1, 1));
    // The transform given as the rotation is replaced in the table by three vectors at the call.
    // The tween therefore keeps 45 even though the model turns to 90 before the first frame.
    Tweener::RotateTo(turner, Tweener::Hash("rotation"_s, model->get_transform(), "duration"_s, 0.5f));
    Ref<Hashtable> table = TweensOn(turner)[0]->args;
    for (const char* key : {"position", "rotation", "scale"})
        EXPECT_EQ(table->get_Item(System::String::New(key).Get())->GetRtClass(), ClassOf<Vector3>()) << key;
    EXPECT_TRUE(Near(VectorAt(table, "position"), Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(VectorAt(table, "rotation"), Vector3(0, 45, 0), 1e-3f));
    EXPECT_TRUE(Near(VectorAt(table, "scale"), Vector3(2, 1, 1)));
    model->get_transform()->set_eulerAngles(Vector3(0, 90, 0));
    RunOut(turner);
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 45, 0)));
}

TEST_F(TweenRotateTest, SpeedAndLocalSpace)
{
    Ref<GameObject> turner = NewObject("Turner");
    Tweener::RotateTo(turner, Tweener::Hash("rotation"_s, Vector3(0, 90, 0), "speed"_s, 45, "duration"_s, 7));
    Frame(0.125);
    // 90 degrees at 45 a second take 2 seconds, whatever the duration of 7 says.
    EXPECT_FLOAT_EQ(TweensOn(turner)[0]->duration, 2.0f);
    KeltoEngine::Object::DestroyImmediate(turner);

    // Under a parent turned a quarter: mode to in local space starts from
    // and writes the local angles; a relative turn ignores the flag.
    Ref<GameObject> parent = NewObject("Parent");
    parent->get_transform()->set_eulerAngles(Vector3(0, 90, 0));
    Ref<GameObject> to = NewObject("To");
    Ref<GameObject> offset = NewObject("Offset");
    for (const Ref<GameObject>& child : {to, offset})
    {
        child->get_transform()->set_parent(parent->get_transform());
        // A local 10 under a parent at 90 is 100 in the world, so the start slot tells which space
        // a tween works in.
        child->get_transform()->set_localEulerAngles(Vector3(0, 10, 0));
    }
    Tweener::RotateTo(to, Tweener::Hash("y"_s, 30, "localspace"_s, true, "duration"_s, 0.5f));
    Tweener::RotateOffset(offset, Tweener::Hash("y"_s, 30, "localspace"_s, true, "duration"_s, 0.5f));
    // The frame inside SlotsAfterBegin begins both tweens, so the offset's slots can be read next
    // without another one.
    EXPECT_NEAR(SlotsAfterBegin(to)[0].y, 10.0f, 1e-3f);
    EXPECT_NEAR(TweensOn(offset)[0]->vector3Slots[0].y, 100.0f, 1e-3f);
    RunOut(to);
    EXPECT_TRUE(SameTurn(to->get_transform()->get_localEulerAngles(), Vector3(0, 30, 0)));
    // The parent's 90 and the local 30 add up, as both turn about y.
    EXPECT_TRUE(SameTurn(AnglesOf(to), Vector3(0, 120, 0)));
}

TEST_F(TweenRotateTest, LookToFacesItsAimOneAxisAtATimeWithTheGivenUp)
{
    const Vector3 aim(5, 5, 5);
    const struct
    {
        const char* name;
        // The table is built by a function so that each case gets the aim and its own keys.
        Ref<Hashtable> (*table)(Vector3 aim);
        Vector3 up;
        bool onlyY;
    } cases[] = {
        {"plain", [](Vector3 a) { return Tweener::Hash("aimat"_s, a, "duration"_s, 0.5f, "easing"_s, "linear"_s); },
         {0, 1, 0}, false},
        {"up", [](Vector3 a) { return Tweener::Hash("aimat"_s, a, "updirection"_s, Vector3(1, 0, 0), "duration"_s, 0.5f,
                                                "easing"_s, "linear"_s); },
         {1, 0, 0}, false},
        {"y alone", [](Vector3 a) { return Tweener::Hash("aimat"_s, a, "singleaxis"_s, "y"_s, "duration"_s, 0.5f, "easing"_s,
                                                "linear"_s); },
         {0, 1, 0}, true},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> looker = NewObject("Looker");
        // The tilt about z shows what happens to the other axes: with y alone it has to stay at
        // 10, while a full look does not keep it.
        looker->get_transform()->set_eulerAngles(Vector3(0, 0, 10));
        Ref<GameObject> reference = NewObject("Reference");
        reference->get_transform()->set_eulerAngles(Vector3(0, 0, 10));
        // The reference starts like the looker and faces the aim at once, which supplies the
        // expected angles without working them out here.
        reference->get_transform()->LookAt(aim, c.up);
        const Vector3 start = AnglesOf(looker);
        Tweener::LookTo(looker, c.table(aim));
        Ref<Array<Vector3>> slots = SlotsAfterBegin(looker);
        EXPECT_TRUE(Near(slots[0], start, 1e-3f)) << c.name;
        if (c.onlyY)
        {
            EXPECT_NEAR(slots[1].x, start.x, 1e-3f);
            EXPECT_NEAR(slots[1].z, start.z, 1e-3f);
            EXPECT_NEAR(slots[1].y, AnglesOf(reference).y, 1e-3f);
        }
        else
            EXPECT_TRUE(SameTurn(slots[1], AnglesOf(reference))) << c.name;
        RunOut(looker);
        EXPECT_TRUE(SameTurn(AnglesOf(looker), slots[1])) << c.name;
        KeltoEngine::Object::DestroyImmediate(looker);
        KeltoEngine::Object::DestroyImmediate(reference);
    }
}

TEST_F(TweenRotateTest, LookFromFacesAtOnceAndTurnsBack)
{
    Ref<GameObject> looker = NewObject("Looker");
    looker->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
    Tweener::LookFrom(looker, Vector3(10, 0, 0), 0.5f);
    // The aim lies along x from the origin, and the object faces it before any frame has run.
    EXPECT_TRUE(Near(looker->get_transform()->get_forward(), Vector3(1, 0, 0)));
    Ref<Tweener> tween = TweensOn(looker)[0];
    // After the jump this is an ordinary rotate tween back to the angles held before the call,
    // with no aim left to follow.
    EXPECT_TRUE(tween->kind == "rotate"_s);
    EXPECT_TRUE(tween->mode == "to"_s);
    EXPECT_TRUE(Near(VectorAt(tween->args, "rotation"), Vector3(0, 30, 0), 1e-3f));
    RunOut(looker);
    EXPECT_TRUE(SameTurn(AnglesOf(looker), Vector3(0, 30, 0)));
    // Without an aim the call raises at once, because the object has to be turned there and then.
    // LookTo reads its aim later and reports a missing one in the next test.
    EXPECT_NE(Raised([&] { Tweener::LookFrom(looker, Tweener::Hash("duration"_s, 1)); })
                  .find("System.NullReferenceException"),
              std::string::npos);
    // The finished tween has removed its entry, and the call that raised has not left one behind.
    EXPECT_EQ(RegistryCount(), 0);
}

TEST_F(TweenRotateTest, ALookWithoutAimIsDroppedAndAnAimOnTheObjectTurnsNothing)
{
    Ref<GameObject> looker = NewObject("Looker");
    looker->get_transform()->set_position(Vector3(1, 1, 1));
    looker->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
    {
        ConsoleCapture console;
        Tweener::LookTo(looker, Tweener::Hash("duration"_s, 0.5f));
        Frames(3, 0.125);
        // Three frames and one message: the tween is dropped at the first report and does not try
        // again.
        EXPECT_EQ(console.Count("a look tween needs \"aimat\""), 1);
        EXPECT_TRUE(TweensOn(looker).empty());
        EXPECT_EQ(RegistryCount(), 0);
        EXPECT_TRUE(SameTurn(AnglesOf(looker), Vector3(0, 30, 0)));
    }
    // The aim is about a millionth of a unit off along z, so it does not equal the position
    // exactly. Taken as a direction it would turn the object from 30 to 0.
    Tweener::LookTo(looker, Vector3(1, 1, 1.000001f), 0.5f);
    Ref<Array<Vector3>> slots = SlotsAfterBegin(looker);
    EXPECT_TRUE(Near(slots[1], slots[0], 1e-3f));
    RunOut(looker);
    EXPECT_TRUE(SameTurn(AnglesOf(looker), Vector3(0, 30, 0)));
}

TEST_F(TweenRotateTest, ABodyTakesTheTurnAndALookSpeedSetsItsDuration)
{
    Ref<GameObject> turner = NewObject("Turner", true);
    // A kinematic body is not turned by forces or collisions, so the tween is the one thing that
    // moves it.
    turner->GetComponent<KeltoEngine::Rigidbody>()->set_isKinematic(true);
    Tweener::RotateTo(turner, Tweener::Hash("rotation"_s, Vector3(0, 90, 0), "duration"_s, 1, "easing"_s, "linear"_s));
    Frame(0.02);
    Ref<Tweener> tween = TweensOn(turner)[0];
    const Vector3 before = AnglesOf(turner);
    // A step made by hand shows where the result goes: half of 90 degrees ends up in
    // valueAfterStep, and the transform keeps its angles until the body has taken the turn.
    tween->progress = 0.5f;
    tween->ApplyRotateToTargets();
    EXPECT_TRUE(SameTurn(AnglesOf(turner), before)) << "the transform keeps its turn";
    EXPECT_TRUE(SameTurn(tween->valueAfterStep, Vector3(0, 45, 0)));
    RunOut(turner);
    EXPECT_TRUE(SameTurn(AnglesOf(turner), Vector3(0, 90, 0))) << "the body carried it";

    // Facing 45 degrees away about y at 90 degrees a second.
    Ref<GameObject> looker = NewObject("Looker");
    Tweener::LookTo(looker, Tweener::Hash("aimat"_s, Vector3(1, 0, 1), "speed"_s, 90, "duration"_s, 5));
    Frame(0.125);
    // 45 degrees at 90 a second take half a second, in place of the given 5.
    EXPECT_NEAR(TweensOn(looker)[0]->duration, 0.5f, 1e-4f);
}
