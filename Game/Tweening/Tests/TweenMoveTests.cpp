// Position tweens: where moves to, from, by and along a path end, what the
// entry points do at the call, spaces, relative moves adding up, loops,
// bodies and the aim point.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

using namespace TweeningTest;
using KeltoEngine::GameObject;
using ScriptTransform = KeltoEngine::Transform;
using KeltoEngine::Vector3;

namespace
{
using TweenMoveTest = TweenTest;

// Runs position tweens on fresh objects and checks where they end, and in places what the entry
// points already did at the call or how they travel frame by frame. Tests that look inside a tween
// fetch it with TweensOn, which has to happen before it finishes and its component goes. Some
// results, such as the duration from a speed or the aim point, exist only once the tween has
// begun, so those tests step the clock first. Exact comparisons mark places where the end must be
// the very point given; Near is used where arithmetic may round.
Vector3 PositionOf(const Ref<GameObject>& object) { return object->get_transform()->get_position(); }


} // namespace

TEST_F(TweenMoveTest, MovesEndWhereTheirTablesSay)
{
    // Each row sets a start and a turn, launches its tweens through a lambda without captures, and
    // names the end position. The lambdas convert to plain function pointers, so they can use
    // nothing but the object passed in.
    const struct
    {
        const char* name;
        Vector3 start;
        Vector3 turn;
        void (*launch)(const Ref<GameObject>&);
        Vector3 end;
    } cases[] = {
        {"to with only y", {1, 0, 2}, {}, [](const Ref<GameObject>& o) { Tweener::MoveTo(o, Tweener::Hash("y"_s, 3, "duration"_s, 0.5f)); },
         {1, 3, 2}},
        {"to a point", {}, {}, [](const Ref<GameObject>& o) { Tweener::MoveTo(o, Vector3(1, 2, 3), 0.5f); }, {1, 2, 3}},
        {"from a point comes back", {4, 0, 0}, {}, [](const Ref<GameObject>& o) { Tweener::MoveFrom(o, Vector3(0, 9, 0), 0.5f); },
         {4, 0, 0}},
        {"to a position of another type stays", {1, 1, 1}, {}, [](const Ref<GameObject>& o) {
             // A string under "position" is neither a point nor a transform. The object is
             // expected to stay at (1, 1, 1), with the y entry of 5 having no effect either.
             Tweener::MoveTo(o, Tweener::Hash("position"_s, "there"_s, "duration"_s, 0.5f, "y"_s, 5));
         },
         {1, 1, 1}},
        {"by in the object's axes", {}, {0, 90, 0}, [](const Ref<GameObject>& o) {
             // The object is turned 90 degrees about y, which carries its own z axis onto world x,
             // so (0, 0, 1) ends at (1, 0, 0).
             Tweener::MoveBy(o, Tweener::Hash("amount"_s, Vector3(0, 0, 1), "duration"_s, 0.5f, "easing"_s, "linear"_s));
         },
         {1, 0, 0}},
        {"by in world axes", {}, {0, 90, 0}, [](const Ref<GameObject>& o) {
             // The same turn and amount as above, but in world space the turn has no say and the
             // end is (0, 0, 1). The space is given as an enum value here and as a string in the
             // next row.
             Tweener::MoveBy(o, Tweener::Hash("amount"_s, Vector3(0, 0, 1), "duration"_s, 0.5f, "easing"_s, "linear"_s,
                                              "coordinatespace"_s, KeltoEngine::Space::World));
         },
         {0, 0, 1}},
        {"offset by x and z alone", {1, 1, 1}, {}, [](const Ref<GameObject>& o) {
             // The missing y counts as 0: (1, 1, 1) plus (2, 0, -1) gives (3, 1, 0).
             Tweener::MoveOffset(o, Tweener::Hash("x"_s, 2, "z"_s, -1, "duration"_s, 0.5f, "easing"_s, "linear"_s,
                                                  "coordinatespace"_s, "world"_s));
         },
         {3, 1, 0}},
        {"offset and by add up", {}, {}, [](const Ref<GameObject>& o) {
             // Offset and by are different modes, so neither replaces the other. The first ends
             // halfway through the second, and both amounts must survive: (1, 0, 0) plus (0, 1,
             // 0). Writing absolute positions from either tween would lose the other's share.
             Tweener::MoveOffset(o, Tweener::Hash("amount"_s, Vector3(1, 0, 0), "duration"_s, 0.5f, "easing"_s, "linear"_s));
             Tweener::MoveBy(o, Tweener::Hash("amount"_s, Vector3(0, 1, 0), "duration"_s, 1.0f, "easing"_s, "linear"_s));
         },
         {1, 1, 0}},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> mover = NewObject("Mover");
        mover->get_transform()->set_position(c.start);
        // Set before the launch, since moves in the object's axes depend on it.
        mover->get_transform()->set_eulerAngles(c.turn);
        c.launch(mover);
        RunOut(mover);
        EXPECT_TRUE(Near(PositionOf(mover), c.end)) << c.name;
        KeltoEngine::Object::DestroyImmediate(mover);
    }
}

TEST_F(TweenMoveTest, AMoveToEndsExactlyOnItsPointAndARelativeMoveWhereTheCurveEnds)
{
    // A curve need not give exactly the end value at progress 1. MoveTo has to land on the point
    // all the same, while a relative move keeps whatever the curve gives there.
    for (const char* easing : {"exponentialout", "elasticout", "backout", "spring"})
    {
        const Vector3 point(3, -2, 7);
        Ref<GameObject> to = NewObject("To");
        Ref<GameObject> offset = NewObject("Offset");
        Tweener::MoveTo(to, Tweener::Hash("position"_s, point, "duration"_s, 0.5f, "easing"_s, System::String::New(easing)));
        Tweener::MoveOffset(offset,
                            Tweener::Hash("amount"_s, point, "duration"_s, 0.5f, "easing"_s, System::String::New(easing)));
        Frame(0.125);
        // Taken while the tween still exists; after RunOut there would be no component left to
        // ask.
        Ref<Game::EaseFunction> curve = TweensOn(offset)[0]->easeFunction;
        const Vector3 curveEnd(curve->Invoke(0, point.x, 1), curve->Invoke(0, point.y, 1), curve->Invoke(0, point.z, 1));
        RunOut(to);
        RunOut(offset);
        // Compared by component with ==, so even the smallest remainder from the curve would fail.
        EXPECT_EQ(PositionOf(to).x, point.x) << easing;
        EXPECT_EQ(PositionOf(to).y, point.y) << easing;
        EXPECT_EQ(PositionOf(to).z, point.z) << easing;
        EXPECT_TRUE(Near(PositionOf(offset), curveEnd)) << easing;
        KeltoEngine::Object::DestroyImmediate(to);
        KeltoEngine::Object::DestroyImmediate(offset);
    }
}

TEST_F(TweenMoveTest, ATransformUnderPositionIsReadAtTheCall)
{
    Ref<GameObject> goal = NewObject("Goal");
    goal->get_transform()->set_position(Vector3(2, 0, 0));
    goal->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
    goal->get_transform()->set_localScale(Vector3(2, 2, 2));
    Ref<GameObject> mover = NewObject("Mover");
    Tweener::MoveTo(mover, Tweener::Hash("position"_s, goal->get_transform(), "delay"_s, 0.5f, "duration"_s, 0.5f));
    Ref<Hashtable> table = TweensOn(mover)[0]->args;
    // The call has replaced the transform by its position and added its rotation and scale as
    // separate entries.
    EXPECT_TRUE(Near(VectorAt(table, "position"), Vector3(2, 0, 0)));
    EXPECT_TRUE(Near(VectorAt(table, "rotation"), Vector3(0, 30, 0)));
    EXPECT_TRUE(Near(VectorAt(table, "scale"), Vector3(2, 2, 2)));
    // Moved during the delay: the move keeps the point of the call.
    goal->get_transform()->set_position(Vector3(-5, 0, 0));
    RunOut(mover);
    EXPECT_EQ(PositionOf(mover), Vector3(2, 0, 0));
}

TEST_F(TweenMoveTest, ASpeedSetsTheDurationAndOneOfZeroIsIgnoredWithAWarning)
{
    // The distance is 10, so a speed of 2 gives 10 / 2 = 5 s in place of the table's 1 s. For 0
    // and -3 the duration of 1 stays and one warning is logged.
    const struct
    {
        float speed;
        float duration;
        int warnings;
    } cases[] = {{2, 5, 0}, {0, 1, 1}, {-3, 1, 1}};
    for (const auto& c : cases)
    {
        Ref<GameObject> mover = NewObject("Mover");
        ConsoleCapture console;
        Tweener::MoveTo(mover, Tweener::Hash("position"_s, Vector3(0, 10, 0), "speed"_s, c.speed, "duration"_s, 1));
        // The duration is worked out from the speed when the tween begins, so one frame has to
        // pass before it is read.
        Frame(0.125);
        EXPECT_FLOAT_EQ(TweensOn(mover)[0]->duration, c.duration) << "speed " << c.speed;
        EXPECT_EQ(console.Count("\"speed\" must be above 0"), c.warnings) << "speed " << c.speed;
        KeltoEngine::Object::DestroyImmediate(mover);
    }
}

TEST_F(TweenMoveTest, MoveFromPlacesTheObjectAtTheCallAndWaitsThere)
{
    Ref<GameObject> mover = NewObject("Mover");
    mover->get_transform()->set_position(Vector3(1, 1, 1));
    Tweener::MoveFrom(mover, Tweener::Hash("position"_s, Vector3(0, 5, 0), "delay"_s, 2, "duration"_s, 0.5f));
    // No frame has run yet: the object is placed by the call itself, not by the first step after
    // the delay.
    EXPECT_EQ(PositionOf(mover), Vector3(0, 5, 0));
    // The table now holds the place the object stood in, which turns the tween into a move back to
    // it.
    EXPECT_TRUE(Near(VectorAt(TweensOn(mover)[0]->args, "position"), Vector3(1, 1, 1)));
    // 15 frames of 0.125 s make 1.875 s, just short of the 2 s delay.
    Frames(15, 0.125);
    EXPECT_EQ(PositionOf(mover), Vector3(0, 5, 0)) << "still waiting at 1.875 s";
    RunOut(mover);
    EXPECT_EQ(PositionOf(mover), Vector3(1, 1, 1));

    // Local space on a parented object: the start and the way back are
    // local positions.
    Ref<GameObject> parent = NewObject("Parent");
    parent->get_transform()->set_position(Vector3(10, 0, 0));
    Ref<GameObject> child = NewObject("Child");
    child->get_transform()->set_parent(parent->get_transform());
    child->get_transform()->set_localPosition(Vector3(1, 0, 0));
    // Only y is given, so x and z keep their local values: (1, 0, 0) starts from (1, 5, 0) and
    // returns.
    Tweener::MoveFrom(child, Tweener::Hash("y"_s, 5, "localspace"_s, true, "duration"_s, 0.5f));
    EXPECT_TRUE(Near(child->get_transform()->get_localPosition(), Vector3(1, 5, 0)));
    EXPECT_TRUE(Near(VectorAt(TweensOn(child)[0]->args, "position"), Vector3(1, 0, 0)));
    Frames(2, 0.125);
    // World position minus the parent's equals the local position only because the parent is
    // neither turned nor scaled.
    EXPECT_TRUE(Near(child->get_transform()->get_position() - parent->get_transform()->get_position(),
                     child->get_transform()->get_localPosition()));
    RunOut(child);
    EXPECT_TRUE(Near(child->get_transform()->get_localPosition(), Vector3(1, 0, 0)));
}

TEST_F(TweenMoveTest, MoveFromAlongAPathEndsWhereTheObjectStood)
{
    Ref<GameObject> mover = NewObject("Mover");
    mover->get_transform()->set_position(Vector3(5, 0, 0));
    Ref<Array<Vector3>> given = Array<Vector3>::New({Vector3(0, 0, 0), Vector3(1, 0, 0)});
    Tweener::MoveFrom(mover, Tweener::Hash("path"_s, given, "duration"_s, 0.5f, "easing"_s, "linear"_s));
    // The object's place, (5, 0, 0), is appended as a third point in a new array, so the path
    // leads from its first point back to where the object stood.
    Ref<Array<Vector3>> path = Cast<Array<Vector3>>(TweensOn(mover)[0]->args->get_Item("path"_s.Get()));
    ASSERT_EQ(path->Length(), 3);
    EXPECT_EQ(path[2], Vector3(5, 0, 0));
    EXPECT_EQ(given->Length(), 2) << "the caller's array stays";
    EXPECT_EQ(PositionOf(mover), Vector3(0, 0, 0));
    RunOut(mover);
    EXPECT_TRUE(Near(PositionOf(mover), Vector3(5, 0, 0)));

    // A path already ending where the object stands gains nothing; one of
    // no point or of another type is refused at the call.
    Tweener::MoveFrom(mover, Tweener::Hash("path"_s, Array<Vector3>::New({Vector3(0, 3, 0), Vector3(5, 0, 0)}),
                                           "duration"_s, 0.5f, "easing"_s, "linear"_s));
    // The last point already equals the object's place, so the length stays 2.
    EXPECT_EQ(Cast<Array<Vector3>>(TweensOn(mover)[0]->args->get_Item("path"_s.Get()))->Length(), 2);
    RunOut(mover);
    // An empty path has no first point to place the object on and raises an argument error; the
    // number 3 below fails as a cast instead.
    EXPECT_NE(Raised([&] { Tweener::MoveFrom(mover, Tweener::Hash("path"_s, Array<Vector3>::New(0))); })
                  .find("System.ArgumentException"),
              std::string::npos);
    EXPECT_NE(Raised([&] { Tweener::MoveFrom(mover, Tweener::Hash("path"_s, 3)); }).find("System.InvalidCastException"),
              std::string::npos);
    // Calls that were refused must not leave a table behind.
    EXPECT_EQ(RegistryCount(), 0);
}

// Both objects are turned 45 degrees, so the two would part if one of them used world axes by
// default. Twelve frames cover 1.5 s, which takes the comparison past the finish at 1 s.
TEST_F(TweenMoveTest, OffsetAndByMoveAlikeFrameByFrame)
{
    Ref<GameObject> offset = NewObject("Offset");
    Ref<GameObject> by = NewObject("By");
    for (const Ref<GameObject>& object : {offset, by})
        object->get_transform()->set_eulerAngles(Vector3(0, 45, 0));
    Tweener::MoveOffset(offset, Tweener::Hash("amount"_s, Vector3(1, 2, 3), "duration"_s, 1, "easing"_s, "backout"_s));
    Tweener::MoveBy(by, Tweener::Hash("amount"_s, Vector3(1, 2, 3), "duration"_s, 1, "easing"_s, "backout"_s));
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame(0.125);
        EXPECT_EQ(PositionOf(offset), PositionOf(by)) << "frame " << frame;
    }
}

TEST_F(TweenMoveTest, ASecondMoveByReplacesTheFirstUnlessItIsTheSame)
{
    Ref<GameObject> mover = NewObject("Mover");
    // Builds a new table on every call, so "the same" here means equal entries and not the same
    // object.
    auto table = [](Vector3 amount) { return Tweener::Hash("amount"_s, amount, "duration"_s, 1, "easing"_s, "linear"_s); };
    Tweener::MoveBy(mover, table(Vector3(0, 1, 0)));
    Frames(4, 0.125);
    Ref<Tweener> first = TweensOn(mover)[0];
    // The same table: the newcomer goes, the first runs on.
    Tweener::MoveBy(mover, table(Vector3(0, 1, 0)));
    // The newcomer begins in this frame, finds the running tween with equal entries and removes
    // itself.
    Frame(0.125);
    ASSERT_EQ(TweensOn(mover).size(), 1u);
    EXPECT_EQ(TweensOn(mover)[0].Get(), first.Get());
    // Another amount: the first stops where it was, the second takes over.
    Tweener::MoveBy(mover, table(Vector3(2, 0, 0)));
    Frame(0.125);
    ASSERT_EQ(TweensOn(mover).size(), 1u);
    EXPECT_NE(TweensOn(mover)[0].Get(), first.Get());
    // By now the first move is gone and the second adds only x, so this height must still hold at
    // the end.
    const float risen = PositionOf(mover).y;
    RunOut(mover);
    EXPECT_TRUE(Near(PositionOf(mover), Vector3(2, risen, 0)));
    // The first four frames apply 0, 0.125, 0.25 and 0.375. More than 0.4 therefore shows that the
    // first tween outlived the equal newcomer, and less than 1 that the changed one cut it short.
    EXPECT_GT(risen, 0.4f);
    EXPECT_LT(risen, 1.0f);
}

// A relative move adds to the position, so a loop that failed to jump back would climb by another
// 2 on each pass.
TEST_F(TweenMoveTest, ARestartLoopRisesFromItsStartOnEveryPass)
{
    Ref<GameObject> mover = NewObject("Mover");
    Tweener::MoveBy(mover, Tweener::Hash("amount"_s, Vector3(0, 2, 0), "duration"_s, 0.5f, "easing"_s, "linear"_s,
                                         "loopmode"_s, "restart"_s));
    std::vector<float> heights;
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame(0.125);
        heights.push_back(PositionOf(mover).y);
    }
    // Steps at 0, 0.5, 1, 1.5, the finish at 2 jumping back, then again.
    const std::vector<float> expected = {0, 0.5f, 1, 1.5f, 0, 0, 0.5f, 1, 1.5f, 0, 0, 0.5f};
    // A pass takes five frames. The two zeros in a row are the jump back at the finish and the
    // next pass's first step, which applies 0 again.
    ASSERT_EQ(heights.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(heights[i], expected[i], 1e-4f) << "frame " << i;
}

TEST_F(TweenMoveTest, ABodyTakesTheMoveThroughMovePosition)
{
    Ref<GameObject> mover = NewObject("Mover", true);
    // A kinematic body is not moved by gravity or contacts, so what changes its position is the
    // tween.
    mover->GetComponent<KeltoEngine::Rigidbody>()->set_isKinematic(true);
    Tweener::MoveTo(mover, Tweener::Hash("position"_s, Vector3(0, 0, 4), "duration"_s, 1, "easing"_s, "linear"_s));
    // Tweens on a body step in the fixed step, so a frame of 0.02 s is enough to begin this one.
    Frame(0.02);
    Ref<Tweener> tween = TweensOn(mover)[0];
    ASSERT_TRUE(tween->hasRigidbody);
    const Vector3 before = PositionOf(mover);
    // Sets the progress by hand and applies it outside the physics step: half of 4 gives a target
    // z of 2. The body takes it up only when physics next runs, so the transform must not have
    // changed yet.
    tween->progress = 0.5f;
    tween->ApplyMoveToTargets();
    EXPECT_EQ(PositionOf(mover), before) << "the transform keeps its place";
    EXPECT_TRUE(Near(tween->valueAfterStep, Vector3(0, 0, 2)));
    RunOut(mover);
    // A wider tolerance than elsewhere, because the position comes back from the physics body.
    EXPECT_TRUE(Near(PositionOf(mover), Vector3(0, 0, 4), 1e-3f)) << "the body carried it";
}

TEST_F(TweenMoveTest, FacingAlongThePathPutsTheEndUnderAimat)
{
    Ref<GameObject> mover = NewObject("Mover");
    mover->get_transform()->set_position(Vector3(1, 0, 0));
    Tweener::MoveTo(mover, Tweener::Hash("position"_s, Vector3(1, 0, 6), "facealongpath"_s, true, "delay"_s, 1));
    Tweener::MoveBy(mover, Tweener::Hash("amount"_s, Vector3(0, 3, 0), "facealongpath"_s, true, "delay"_s, 1));
    // The tweens are listed in launch order. Both remain because a move to and a move by are
    // different modes.
    Ref<Tweener> to = TweensOn(mover)[0];
    Ref<Tweener> by = TweensOn(mover)[1];
    for (const Ref<Tweener>& tween : {to, by})
        EXPECT_FALSE(tween->args->ContainsKey("aimat"_s.Get())) << "not before the begin";
    // 1.25 s in all, enough to pass the 1 s delay so that both tweens have begun.
    Frames(10, 0.125);
    EXPECT_TRUE(Near(VectorAt(to->args, "aimat"), Vector3(1, 0, 6)));
    // For a relative move the aim point is its computed end: (1, 0, 0) plus (0, 3, 0).
    EXPECT_TRUE(Near(VectorAt(by->args, "aimat"), Vector3(1, 3, 0)));
}

TEST_F(TweenMoveTest, ABodyRemovedAfterTheWakeLeavesTheMoveOnTheTransform)
{
    Ref<GameObject> mover = NewObject("Mover", true);
    Tweener::MoveTo(mover, Tweener::Hash("position"_s, Vector3(0, 0, 4), "duration"_s, 0.5f, "easing"_s, "linear"_s));
    // Lets the tween wake and begin while the body is still there; whether it has one is settled
    // at that point and not looked up again later.
    Frame(0.02);
    // Removed at once, not at the end of a frame, so the very next step already finds no body.
    KeltoEngine::Object::DestroyImmediate(mover->GetComponent<KeltoEngine::Rigidbody>());
    ConsoleCapture console;
    RunOut(mover);
    // A step that still reached for the body would show up as an exception in the console.
    EXPECT_EQ(console.Count("Exception"), 0);
    // Without a body to carry it, the move writes the transform directly and still ends exactly on
    // its point.
    EXPECT_EQ(PositionOf(mover), Vector3(0, 0, 4));
}
