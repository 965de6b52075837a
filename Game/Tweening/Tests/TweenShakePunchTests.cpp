// Shakes and punches: the range each frame's offset keeps to, which axes
// move, the exact rest at the end, the punch curve, the axes a move runs
// along, other motion during a punch, and bodies.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include <cmath>
#include <functional>

using namespace TweeningTest;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

namespace
{
using TweenShakePunchTest = TweenTest;

// Runs shakes and punches on fresh objects in fixed time steps and measures how far a property has
// left its start. The table-driven tests hold cases with a launcher, the moved property or axis
// and the result to expect; their loops launch, step frames and compare, mostly through Read and
// OffsetOf. Some tests also reach into the running Tweener, set its progress and call an applier
// directly, which samples one progress without time passing. Where offsets are measured from the
// start, it is read before the launch. Each case destroys its object, so the next one begins with
// its own single tween.
enum class Property
{
    Position,
    Scale,
    Angles,
};

Vector3 Read(const Ref<GameObject>& object, Property property)
{
    Ref<KeltoEngine::Transform> transform = object->get_transform();
    switch (property)
    {
    case Property::Position:
        return transform->get_position();
    case Property::Scale:
        return transform->get_localScale();
    // Leaves the switch for the return below, so every path out of the function returns a value.
    case Property::Angles:
        break;
    }
    return transform->get_eulerAngles();
}

// to - from in degrees, the short way round (-180 to 180).
float AngleBetween(float from, float to)
{
    // fmod keeps the sign of its first argument and stays within 360 either way, so one correction
    // below is enough. From 350 to 10 gives -340, then 20.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    if (delta < -180.0f)
        delta += 360.0f;
    return delta;
}

// value - start per component; angles the short way round.
Vector3 OffsetOf(Vector3 value, Vector3 start, Property property)
{
    // Angles may be read back a full turn away from the value that was set: a start of 0 and a
    // reading of 350 mean -10, not 350.
    if (property != Property::Angles)
        return value - start;
    return Vector3(AngleBetween(start.x, value.x), AngleBetween(start.y, value.y), AngleBetween(start.z, value.z));
}

// Takes 0, 1 or 2; any index other than 0 and 1 reads z. It returns a copy, so it cannot be used
// to write a component.
float Component(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The coordinates are non-zero and differ per axis, so a move that forgot the start or swapped two
// axes shows up as an offset.
Ref<GameObject> PlacedObject()
{
    Ref<GameObject> object = TweenTest::NewObject("Shaken");
    // Unturned: its own axes are the world's.
    object->get_transform()->set_position(Vector3(1, 2, 3));
    return object;
}
} // namespace

// Checks each case in two passes: first through whole frames, where the allowed range shrinks with
// progress, then through 400 direct calls of the applier at progress 0, where the full range is
// open.
TEST_F(TweenShakePunchTest, ShakesStayWithinTheirNarrowingRangeAndEndAtTheStart)
{
    struct Case
    {
        const char* name;
        std::function<void(const Ref<GameObject>&)> launch;
        Property property;
        Vector3 range; // per axis at progress 0; 0: the axis never moves
        // Has to be the applier that belongs to the launched shake, because the second pass calls
        // it on that same tween.
        void (Tweener::*apply)();
    };
    const Case cases[] = {
        {"a zero amount", [](const Ref<GameObject>& o) { Tweener::ShakePosition(o, Vector3(0, 0, 0), 1); },
         Property::Position, {0, 0, 0}, &Tweener::ApplyShakePositionTargets},
        {"no amount at all", [](const Ref<GameObject>& o) { Tweener::ShakeScale(o, Tweener::Hash("duration"_s, 1)); },
         Property::Scale, {0, 0, 0}, &Tweener::ApplyShakeScaleTargets},
        {"amount over x",
         [](const Ref<GameObject>& o) {
             // The x of 4 must have no effect once an amount is given; the expected range is 0 on
             // x and 0.5 on z.
             Tweener::ShakePosition(o, Tweener::Hash("amount"_s, Vector3(0, 0, 0.5f), "x"_s, 4, "duration"_s, 1));
         },
         Property::Position, {0, 0, 0.5f}, &Tweener::ApplyShakePositionTargets},
        {"y alone", [](const Ref<GameObject>& o) { Tweener::ShakeScale(o, Tweener::Hash("y"_s, 2, "duration"_s, 1)); },
         Property::Scale, {0, 2, 0}, &Tweener::ApplyShakeScaleTargets},
        {"a negative amount", [](const Ref<GameObject>& o) { Tweener::ShakePosition(o, Vector3(-2, 0, 0), 1); },
         Property::Position, {2, 0, 0}, &Tweener::ApplyShakePositionTargets},
        {"a turn", [](const Ref<GameObject>& o) { Tweener::ShakeRotation(o, Vector3(0, 0, 20), 1); }, Property::Angles,
         {0, 0, 20}, &Tweener::ApplyShakeRotationTargets},
        {"in world space",
         [](const Ref<GameObject>& o) {
             // The object is unturned, so world space gives the same range as its own axes would.
             Tweener::ShakePosition(o, Tweener::Hash("y"_s, 1, "coordinatespace"_s, "world"_s, "duration"_s, 1));
         },
         Property::Position, {0, 1, 0}, &Tweener::ApplyShakePositionTargets},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = PlacedObject();
        const Vector3 start = Read(object, c.property);
        c.launch(object);
        // The applier of frame k sees progress k / 8.
        for (int frame = 0; frame < 8; ++frame)
        {
            // An eighth of the one-second duration is exact in binary, so eight frames add up
            // without rounding drift.
            Frame(0.125);
            const Vector3 offset = OffsetOf(Read(object, c.property), start, c.property);
            // At frame 4 the factor is 0.5, so a range of 2 allows offsets up to 1 on either side.
            // The 1e-4 below leaves room for rounding when the start is added and subtracted
            // again.
            const float narrowing = 1.0f - float(frame) / 8.0f;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::fabs(Component(offset, axis)), Component(c.range, axis) * narrowing + 1e-4f)
                    << "axis " << axis << " at progress " << frame / 8.0f;
        }
        // Many draws of the full range: each moving axis reaches both sides
        // (a run of 400 on one side is 2^-399 likely), the others stay put.
        Ref<Tweener> tween = TweensOn(object)[0];
        // Progress 0 opens the full range. No frame runs during the draws, so it stays there for
        // all 400.
        tween->progress = 0;
        // First index the axis, second the side: 0 for a negative draw, 1 for a positive one. A
        // draw of exactly 0 counts for neither.
        bool side[3][2] = {};
        for (int draw = 0; draw < 400; ++draw)
        {
            (tween.Get()->*c.apply)();
            // The draw is taken from the tween's slot and not from the transform, so the start and
            // its rounding do not enter into it.
            const Vector3 offset = tween->vector3Slots[2];
            for (int axis = 0; axis < 3; ++axis)
            {
                const float value = Component(offset, axis);
                EXPECT_LE(std::fabs(value), Component(c.range, axis) + 1e-4f) << "axis " << axis;
                if (value != 0)
                    side[axis][value > 0] = true;
            }
        }
        // The comparison works both ways: an axis with a range must have reached both sides, and
        // an axis with range 0 must not have.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(side[axis][0] && side[axis][1], Component(c.range, axis) > 0) << "axis " << axis;
        // The draws left progress at 0. It is set late in the move again before the remaining
        // frames run the tween out.
        tween->progress = 0.875f;
        RunOut(object);
        const Vector3 end = Read(object, c.property);
        // Angles are compared the short way round with a tolerance, while position and scale must
        // return to the very same floats.
        if (c.property == Property::Angles)
        {
            EXPECT_TRUE(Near(OffsetOf(end, start, c.property), Vector3(0, 0, 0), 1e-3f));
        }
        else
        {
            EXPECT_EQ(end.x, start.x);
            EXPECT_EQ(end.y, start.y);
            EXPECT_EQ(end.z, start.z);
        }
        KeltoEngine::Object::DestroyImmediate(object);
    }
}

// The expected values follow amplitude * 2^(-10t) * sin(2 * pi * t / 0.3). At t = 0.05 that is
// 0.7071 * 0.8660 = 0.6124, and at t = 0.2 it is 0.25 * -0.8660 = -0.2165. The sine has a period
// of 0.3 and so crosses zero every 0.15.
TEST_F(TweenShakePunchTest, ThePunchCurveDecaysThroughZeroEveryTenthAndAHalf)
{
    Ref<GameObject> object = NewObject("Punched");
    // The punch serves to get a Tweener to call PunchCurve on; no frame runs in this test.
    Tweener::PunchScale(object, Vector3(1, 0, 0), 1);
    Ref<Tweener> tween = TweensOn(object)[0];
    const struct
    {
        float amplitude, t, value;
    } cases[] = {{1, 0, 0}, {1, 1, 0}, {1, 0.05f, 0.6123725f}, {1, 0.1f, 0.4330127f}, {1, 0.2f, -0.2165064f},
                 {1, 0.5f, -0.0270633f}, {2, 0.05f, 1.224745f}, {5, 0, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(tween->PunchCurve(c.amplitude, c.t), c.value, 1e-6f) << c.amplitude << " at " << c.t;
    // The ends are exact; the first zero crossing only up to rounding.
    EXPECT_EQ(tween->PunchCurve(3, 0), 0.0f);
    // The decaying sine alone would give about 0.0025 here (3 * 2^-10 * 0.866), so an exact zero
    // needs t = 1 to be treated as its own case.
    EXPECT_EQ(tween->PunchCurve(3, 1), 0.0f);
    EXPECT_NEAR(tween->PunchCurve(1, 0.15f), 0.0f, 1e-6f);
}

// Checks the direction of each axis's first move and the rest at the end; the exact heights are
// left to the curve test.
TEST_F(TweenShakePunchTest, PunchesSwingTheirAxesAndSettleOnTheStart)
{
    struct Case
    {
        const char* name;
        std::function<void(const Ref<GameObject>&)> launch;
        Property property;
        Vector3 firstSwing; // sign of each axis's first move; 0: never moves
    };
    const Case cases[] = {
        {"a zero amount", [](const Ref<GameObject>& o) { Tweener::PunchPosition(o, Vector3(0, 0, 0), 1); },
         Property::Position, {0, 0, 0}},
        {"no amount at all",
         [](const Ref<GameObject>& o) { Tweener::PunchRotation(o, Tweener::Hash("duration"_s, 1)); }, Property::Angles,
         {0, 0, 0}},
        {"mirrored for a negative amount", [](const Ref<GameObject>& o) { Tweener::PunchPosition(o, Vector3(-2, 0, 0), 1); },
         Property::Position, {-1, 0, 0}},
        {"amount over x",
         [](const Ref<GameObject>& o) {
             Tweener::PunchScale(o, Tweener::Hash("amount"_s, Vector3(0, 1, 0), "x"_s, 3, "duration"_s, 1));
         },
         Property::Scale, {0, 1, 0}},
        {"y alone, the caller's curve ignored",
         [](const Ref<GameObject>& o) {
             Tweener::PunchPosition(o, Tweener::Hash("y"_s, 1, "easing"_s, "bounceout"_s, "duration"_s, 1));
         },
         Property::Position, {0, 1, 0}},
        {"a turn about one axis", [](const Ref<GameObject>& o) { Tweener::PunchRotation(o, Vector3(0, 0, 30), 1); },
         Property::Angles, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = PlacedObject();
        const Vector3 start = Read(object, c.property);
        c.launch(object);
        Ref<Tweener> tween = TweensOn(object)[0];
        // This holds for the case that names "bounceout" as well: the table's easing must neither
        // change the kind nor install a function.
        EXPECT_EQ(int32_t(tween->easing), 32) << "no curve";
        EXPECT_FALSE(tween->easeFunction);
        // Keeps the sign of the first visible move per axis; later swings to the other side are
        // ignored. The offset is 0 at progress 0, about 0.21 of the amount at 0.125 and already
        // negative at 0.25, so the second frame decides.
        Vector3 first(0, 0, 0);
        for (int frame = 0; frame < 8; ++frame)
        {
            Frame(0.125);
            const Vector3 offset = OffsetOf(Read(object, c.property), start, c.property);
            // The conditional picks one of three float members and is itself assignable, which the
            // copy returned by Component is not.
            for (int axis = 0; axis < 3; ++axis)
                if (Component(first, axis) == 0 && std::fabs(Component(offset, axis)) > 1e-4f)
                    (axis == 0 ? first.x : axis == 1 ? first.y : first.z) = Component(offset, axis) > 0 ? 1.0f : -1.0f;
        }
        EXPECT_EQ(Text(first), Text(c.firstSwing));
        RunOut(object);
        EXPECT_TRUE(Near(OffsetOf(Read(object, c.property), start, c.property), Vector3(0, 0, 0), 1e-4f));
        // y is the axis the scale case moves, so it is the one that could have kept a remainder.
        if (c.property == Property::Scale)
        {
            EXPECT_EQ(Read(object, c.property).y, start.y) << "a scale punch ends exactly";
        }
        KeltoEngine::Object::DestroyImmediate(object);
    }
}

// Position and scale differ here: the punched position keeps what others add to it, while the
// punched scale returns to its start whatever others wrote in between.
TEST_F(TweenShakePunchTest, APunchAddsToOtherMotionAndLeavesNoOffset)
{
    Ref<GameObject> moved = NewObject("Moved");
    Ref<GameObject> scaled = NewObject("Scaled");
    Tweener::PunchPosition(moved, Vector3(1, 0, 0), 1);
    Tweener::PunchScale(scaled, Vector3(1, 1, 1), 1);
    // The cap of 20 frames ends the loop even if a tween fails to finish; the two assertions after
    // it then report that.
    for (int frame = 0; frame < 20 && !TweensOn(moved).empty(); ++frame)
    {
        Frame(0.125);
        // Something else moves one and scales the other between frames.
        moved->get_transform()->Translate(Vector3(0, 0, 1), KeltoEngine::Space::World);
        // Written while the tween lives and not after its end, since a later write would replace
        // the final scale that is checked below.
        if (!TweensOn(scaled).empty())
            scaled->get_transform()->set_localScale(Vector3(9, 9, 9));
    }
    ASSERT_TRUE(TweensOn(moved).empty());
    ASSERT_TRUE(TweensOn(scaled).empty());
    const float travelled = moved->get_transform()->get_position().z;
    // One second takes at least eight frames of 0.125, and each is followed by a move of 1 along
    // z.
    EXPECT_GT(travelled, 7.0f);
    // z is compared with itself, so this checks that x and y are back at 0 with no part of the
    // punch left in them.
    EXPECT_TRUE(Near(moved->get_transform()->get_position(), Vector3(0, 0, travelled), 1e-4f));
    EXPECT_EQ(scaled->get_transform()->get_localScale(), Vector3(1, 1, 1));
}

TEST_F(TweenShakePunchTest, MovesRunAlongTheOwnAxesOrTheStartAxesWhileAiming)
{
    // Turned a quarter about y, the object's own x is the world's -z.
    struct Case
    {
        const char* name;
        bool punch;
        const char* space;
        bool aiming;
        // Its sign does not matter: the checks take out the whole part along the axis and measure
        // the distance without sign.
        Vector3 axis; // the world axis the move runs along
    };
    const Case cases[] = {
        {"shake, own axes", false, "self", false, {0, 0, 1}},
        {"shake, world axes", false, "world", false, {1, 0, 0}},
        {"shake, start axes while aiming", false, "self", true, {0, 0, 1}},
        {"punch, own axes", true, "self", false, {0, 0, 1}},
        {"punch, start axes while aiming", true, "self", true, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = NewObject("Mover");
        object->get_transform()->set_eulerAngles(Vector3(0, 90, 0));
        Ref<Hashtable> table = Tweener::Hash("amount"_s, Vector3(1, 0, 0), "coordinatespace"_s,
                                             System::String::New(c.space), "duration"_s, 1);
        // Adding the key to the finished table lets both kinds of case share one set of arguments.
        if (c.aiming)
            table->set_Item("aimat"_s.Get(), BoxValue(Vector3(5, 0, 0)).Get());
        if (c.punch)
            Tweener::PunchPosition(object, table);
        else
            Tweener::ShakePosition(object, table);
        float along = 0;
        for (int frame = 0; frame < 6; ++frame)
        {
            Frame(0.125);
            // The turn an aim would give; without an aim it turns the axes
            // of the next move too.
            object->get_transform()->set_eulerAngles(Vector3(0, c.aiming ? 0 : 90, 0));
            const Vector3 position = object->get_transform()->get_position();
            // Takes away the part along the axis, which must have length 1. A position of (0, 0,
            // -0.3) on the z axis leaves (0, 0, 0), while any x or y would remain.
            const Vector3 across = position - c.axis * Vector3::Dot(position, c.axis);
            EXPECT_TRUE(Near(across, Vector3(0, 0, 0), 1e-4f)) << "frame " << frame << " at " << Text(position);
            along = std::max(along, std::fabs(Vector3::Dot(position, c.axis)));
        }
        // Without this an object that stood still would pass, because its position has no part
        // across the axis either.
        EXPECT_GT(along, 0.05f) << "it moved";
        KeltoEngine::Object::DestroyImmediate(object);
    }
}

// With a body present the applier must leave the transform alone and hand its target on; the
// transform takes that value in the next frame's physics step.
TEST_F(TweenShakePunchTest, BodiesTakeTheMoveAndTheTurn)
{
    struct Case
    {
        const char* name;
        void (*launch)(const Ref<GameObject>&);
        void (Tweener::*apply)();
        Property property;
    };
    const Case cases[] = {
        {"shake position", [](const Ref<GameObject>& o) { Tweener::ShakePosition(o, Vector3(1, 1, 1), 1); },
         &Tweener::ApplyShakePositionTargets, Property::Position},
        {"shake rotation", [](const Ref<GameObject>& o) { Tweener::ShakeRotation(o, Vector3(0, 30, 0), 1); },
         &Tweener::ApplyShakeRotationTargets, Property::Angles},
        {"punch position", [](const Ref<GameObject>& o) { Tweener::PunchPosition(o, Vector3(1, 0, 0), 1); },
         &Tweener::ApplyPunchPositionTargets, Property::Position},
        {"punch rotation", [](const Ref<GameObject>& o) { Tweener::PunchRotation(o, Vector3(0, 30, 0), 1); },
         &Tweener::ApplyPunchRotationTargets, Property::Angles},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = NewObject("Body", true);
        // Gravity and forces do not move a kinematic body, so any change of the transform comes
        // from the step it was handed.
        object->GetComponent<KeltoEngine::Rigidbody>()->set_isKinematic(true);
        c.launch(object);
        Frame(0.02);
        Ref<Tweener> tween = TweensOn(object)[0];
        const Vector3 before = Read(object, c.property);
        // A punch has no offset at progress 0. At 0.05 its curve stands at about 0.61, so a turn
        // of 30 gives some 18 degrees, well clear of the tolerance.
        tween->progress = 0.05f;
        (tween.Get()->*c.apply)();
        EXPECT_TRUE(Near(OffsetOf(Read(object, c.property), before, c.property), Vector3(0, 0, 0)))
            << "the transform keeps its value";
        // Kept before the next frame, as the value the transform has to show once physics has run.
        const Vector3 handed = tween->valueAfterStep;
        EXPECT_FALSE(Near(OffsetOf(handed, before, c.property), Vector3(0, 0, 0), 1e-3f)) << "the body got a step";
        // Stop the tween's own steps; the physics step carries the body.
        tween->running = false;
        Frame(0.02);
        EXPECT_TRUE(Near(OffsetOf(Read(object, c.property), handed, c.property), Vector3(0, 0, 0), 1e-3f))
            << "the body carried it to " << Text(handed);
        KeltoEngine::Object::DestroyImmediate(object);
    }
}
