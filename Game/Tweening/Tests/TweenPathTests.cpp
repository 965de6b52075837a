// Paths: the spline's points, sampling and measuring, the path utilities,
// and the path move that follows the spline.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "Game/Tweening/PathSpline.h"

#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

using namespace TweeningTest;
using KeltoEngine::GameObject;
using ScriptTransform = KeltoEngine::Transform;
using KeltoEngine::Vector3;

namespace
{
using TweenPathTest = TweenTest;

// A short name for building a managed array inline, so a test can hand a path straight to the call
// that takes it.
Ref<Array<Vector3>> Points(std::initializer_list<Vector3> points) { return Array<Vector3>::New(points); }

// Makes one object per point, in order, and returns their transforms. The array holds the live
// transforms, so a test can move a node later and see whether the path follows.
Ref<Array<ScriptTransform>> TransformsAt(std::initializer_list<Vector3> points)
{
    Ref<Array<ScriptTransform>> nodes = Array<ScriptTransform>::New(int32_t(points.size()));
    int32_t i = 0;
    for (Vector3 point : points)
    {
        Ref<GameObject> node = TweenTest::NewObject(("Node" + std::to_string(i)).c_str());
        node->get_transform()->set_position(point);
        nodes[i++] = node->get_transform();
    }
    return nodes;
}

::testing::AssertionResult SamePoints(const Ref<Array<Vector3>>& actual, std::initializer_list<Vector3> expected)
{
    // The count is compared first because the loop below walks the expected points and would index
    // past a shorter array.
    if (actual->Length() != int32_t(expected.size()))
        return ::testing::AssertionFailure() << actual->Length() << " points, not " << expected.size();
    int32_t i = 0;
    for (Vector3 point : expected)
    {
        // The result of Near is kept in the condition so that its own message can be passed on
        // with the index of the point that differs.
        if (::testing::AssertionResult near = Near(actual[i], point); !near)
            return near << " at point " << i;
        ++i;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F(TweenPathTest, SplinePointsAndSamplesFollowTheNodes)
{
    // Two nodes: mirrored handles, the straight segment, its length.
    const Vector3 a(1, 2, 3), b(4, 6, 3);
    // The handles mirror the neighbouring node through the end node: a * 2 - b is (-2, -2, 3) and
    // b * 2 - a is (7, 10, 3). With these the curve between a and b is a straight line run at an
    // even rate, so t 0.25 gives (1.75, 3, 3).
    EXPECT_TRUE(SamePoints(Tweener::MakeSplinePoints(Points({a, b})), {a * 2.0f - b, a, b, b * 2.0f - a}));
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_TRUE(Near(Tweener::PathPointAt(Points({a, b}), t), a + (b - a) * t)) << "t " << t;
    // The segment runs (3, 4, 0), which is 5 long.
    EXPECT_NEAR(Tweener::PathLength(Points({a, b})), 5.0f, 1e-4f);

    // Three nodes on a line: the handles, the samples (1.5 runs on past the
    // end along the line) and the measure over transforms.
    Ref<Array<Vector3>> line = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Ref<Array<Vector3>> spline = Tweener::MakeSplinePoints(line);
    EXPECT_TRUE(SamePoints(spline, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    // Three nodes make two sections, so t 0.25 lies half way through the first one at x 0.5. Past
    // the end the last section is carried on: t 1.5 is three sections' worth, hence x 3.
    const struct
    {
        float t;
        Vector3 point;
    } samples[] = {{0, {0, 0, 0}}, {0.25f, {0.5f, 0, 0}}, {0.5f, {1, 0, 0}}, {1, {2, 0, 0}}, {1.5f, {3, 0, 0}}};
    for (const auto& sample : samples)
        EXPECT_TRUE(Near(Tweener::SampleSpline(spline, sample.t), sample.point)) << "t " << sample.t;
    // The same line given as transforms has to measure the same, two sections of length 1.
    EXPECT_NEAR(Tweener::MeasurePath(TransformsAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})), 2.0f, 1e-4f);

    // A bend: the middle node sits at 0.5 exactly.
    const Vector3 middle(3, 5, -2);
    // Half of two sections falls on the joint between them, where the curve passes through the
    // node itself. That is why the comparison is exact here and not by Near.
    EXPECT_EQ(Tweener::PathPointAt(Points({{0, 0, 0}, middle, {7, 1, 4}}), 0.5f), middle);

    // Closed: the handles are the joint's neighbours and both ends meet.
    const Vector3 p0(0, 0, 0), p1(4, 0, 0), p2(4, 0, 4);
    Ref<Array<Vector3>> loop = Points({p0, p1, p2, p0});
    // The first and last node are equal, which is what marks the path as closed. The leading
    // handle is then p2, the node before the joint, and the trailing one p1, the node after it;
    // mirroring would have put (-4, 0, 0) in front.
    EXPECT_TRUE(SamePoints(Tweener::MakeSplinePoints(loop), {p2, p0, p1, p2, p0, p1}));
    EXPECT_TRUE(Near(Tweener::PathPointAt(loop, 0), p0));
    EXPECT_TRUE(Near(Tweener::PathPointAt(loop, 1), p0));
}

TEST_F(TweenPathTest, TooFewNodesOrANegativeFractionRaiseIndexErrors)
{
    // The type name is searched for inside the text that Raised returns, so the wording around it
    // does not matter to the test.
    const std::string index = "System.IndexOutOfRangeException";
    EXPECT_NE(Raised([] { Tweener::MakeSplinePoints(Array<Vector3>::New(0)); }).find(index), std::string::npos);
    EXPECT_NE(Raised([] { Tweener::PathPointAt(Points({{1, 1, 1}}), 0.5f); }).find(index), std::string::npos);
    EXPECT_NE(Raised([] { Tweener::PathLength(Points({{1, 1, 1}})); }).find(index), std::string::npos);
    // Two nodes are enough for a path, so the negative fraction alone is what raises here. A
    // fraction above 1 is accepted, as the 1.5 sample in the test before shows.
    EXPECT_NE(Raised([] { Tweener::PathPointAt(Points({{0, 0, 0}, {1, 0, 0}}), -0.5f); }).find(index),
              std::string::npos);
}

TEST_F(TweenPathTest, TransformNodesAreReadAtEveryCallAndPlaceTheTarget)
{
    Ref<Array<ScriptTransform>> nodes = TransformsAt({{0, 0, 0}, {2, 0, 0}});
    Ref<Array<Vector3>> points = Points({{0, 0, 0}, {0, 4, 0}});
    Ref<GameObject> mover = NewObject("Mover");
    EXPECT_TRUE(Near(Tweener::PathPointAt(nodes, 0.5f), Vector3(1, 0, 0)));
    // The same array goes in again after one node has moved, and the middle shifts from (1, 0, 0)
    // to (0, 0, 3). Positions kept from the first call would fail this.
    nodes[1]->set_position(Vector3(0, 0, 6));
    EXPECT_TRUE(Near(Tweener::PathPointAt(nodes, 0.5f), Vector3(0, 0, 3)));

    // The four placements cover an object and a transform as the target, with transforms and plain
    // points as the path. They use different fractions so that a call that did nothing would leave
    // the previous position and fail.
    Tweener::PlaceOnPath(mover, nodes, 1.0f);
    EXPECT_TRUE(Near(mover->get_transform()->get_position(), Vector3(0, 0, 6)));
    Tweener::PlaceOnPath(mover->get_transform(), nodes, 0.5f);
    EXPECT_TRUE(Near(mover->get_transform()->get_position(), Vector3(0, 0, 3)));
    Tweener::PlaceOnPath(mover, points, 0.25f);
    EXPECT_TRUE(Near(mover->get_transform()->get_position(), Vector3(0, 1, 0)));
    Tweener::PlaceOnPath(mover->get_transform(), points, 1.0f);
    EXPECT_TRUE(Near(mover->get_transform()->get_position(), Vector3(0, 4, 0)));
    // PathSpline takes control points with the handles already in place, so the nodes go through
    // MakeSplinePoints first.
    EXPECT_TRUE(Near(New<Game::PathSpline>(Tweener::MakeSplinePoints(points))->PointAt(0.5f), Vector3(0, 2, 0)));
}

TEST_F(TweenPathTest, AnObjectAwayFromThePathApproachesOverOneSectionUnlessToldToJump)
{
    // Three units off the first node, so the two settings of the flag give different paths.
    const Vector3 start(0, 0, -3);
    Ref<Array<Vector3>> nodes = Points({{0, 0, 0}, {3, 0, 0}, {3, 0, 3}});
    for (bool approach : {true, false})
    {
        Ref<GameObject> mover = NewObject("Mover");
        mover->get_transform()->set_position(start);
        Tweener::MoveTo(mover, Tweener::Hash("path"_s, nodes, "duration"_s, 3.0f, "easing"_s, "linear"_s,
                                             "startfromcurrent"_s, approach));
        Frame(0.125);
        Ref<Tweener> tween = TweensOn(mover)[0];
        if (approach)
        {
            // Four points, three sections: the first node at a third.
            EXPECT_TRUE(SamePoints(tween->pathSpline->controlPoints,
                                   {{0, 0, -6}, start, {0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {3, 0, 6}}));
            // Progress is set by hand and applied directly, which tests the exact joint without
            // depending on frame times.
            tween->progress = 1.0f / 3.0f;
            tween->ApplyPathTargets();
            EXPECT_TRUE(Near(mover->get_transform()->get_position(), nodes[0]));
        }
        else
        {
            // The first frame's step stands it on the first node.
            EXPECT_EQ(tween->pathSpline->controlPoints->Length(), 5);
            EXPECT_TRUE(Near(mover->get_transform()->get_position(), nodes[0]));
        }
        KeltoEngine::Object::DestroyImmediate(mover);
    }
}

TEST_F(TweenPathTest, FacingAlongThePathAimsAheadByTheShareGiven)
{
    Ref<Array<Vector3>> nodes = Points({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {8, 0, 4}});
    // The mover starts at the origin, which is also the first node, so no approach section is
    // added and this spline can stand for the tween's own.
    Ref<Array<Vector3>> spline = Tweener::MakeSplinePoints(nodes);
    const struct
    {
        bool givesAhead;
        float ahead;
        float progress;
        // Without a given share the aim is 0.05 ahead, so 0.5 looks at 0.55. From 0.97 that would
        // be 1.02, and the aim stops at 1. A given 0.2 turns 0.25 into 0.45.
        float aimedAt;
    } cases[] = {{false, 0, 0.5f, 0.55f}, {false, 0, 0.97f, 1.0f}, {true, 0.2f, 0.25f, 0.45f}};
    for (const auto& c : cases)
    {
        Ref<GameObject> mover = NewObject("Mover");
        Ref<Hashtable> table =
            Tweener::Hash("path"_s, nodes, "duration"_s, 1.0f, "easing"_s, "linear"_s, "facealongpath"_s, true);
        // The key is left out of the table in the other cases, since a stored 0 would be a given
        // share and not the default.
        if (c.givesAhead)
            table->set_Item("aimahead"_s.Get(), BoxValue(c.ahead).Get());
        Tweener::MoveTo(mover, table);
        Frame(0.125);
        Ref<Tweener> tween = TweensOn(mover)[0];
        tween->progress = c.progress;
        tween->ApplyPathTargets();
        // The step passes the point to face through the tween's argument table under "aimat". The
        // class is asserted before unboxing, because Unbox needs a boxed Vector3.
        Ref<System::Object> aim = tween->args->get_Item("aimat"_s.Get());
        ASSERT_TRUE(aim && aim->GetRtClass() == ClassOf<Vector3>());
        EXPECT_TRUE(Near(Unbox<Vector3>(aim.Get()), Tweener::SampleSpline(spline, c.aimedAt)))
            << "progress " << c.progress;
        // The position follows the progress itself; the share ahead affects the aim alone.
        EXPECT_TRUE(Near(mover->get_transform()->get_position(), Tweener::SampleSpline(spline, c.progress)));
        KeltoEngine::Object::DestroyImmediate(mover);
    }
}

TEST_F(TweenPathTest, APathMoveReadsItsTransformsOnceAndEndsOnTheLastPoint)
{
    Ref<Array<ScriptTransform>> nodes = TransformsAt({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}});
    Ref<GameObject> mover = NewObject("Mover");
    Tweener::MoveTo(mover, Tweener::Hash("path"_s, nodes, "duration"_s, 1.0f, "easing"_s, "linear"_s));
    // This frame begins the tween, which is when the node positions are taken. The node moved
    // after it must not bend the path.
    Frame(0.125);
    nodes[2]->set_position(Vector3(9, 9, 9));
    // Twelve frames of an eighth make 1.5 seconds, past the duration of 1, so the tween has ended
    // and left the object.
    Frames(12, 0.125);
    EXPECT_TRUE(TweensOn(mover).empty());
    EXPECT_TRUE(Near(mover->get_transform()->get_position(), Vector3(2, 2, 0)));
}

TEST_F(TweenPathTest, ASpeedMeasuresTheCurveAndAShortPathDropsTheTween)
{
    Ref<GameObject> mover = NewObject("Mover");
    Tweener::MoveTo(mover, Tweener::Hash("path"_s, Points({{0, 0, 0}, {0, 0, 10}}), "speed"_s, 2, "duration"_s, 1));
    Frame(0.125);
    // A length of 10 at speed 2 takes 5 seconds, and this replaces the duration of 1 in the table.
    EXPECT_NEAR(TweensOn(mover)[0]->duration, 5.0f, 1e-4f);

    for (int count : {0, 1})
    {
        Ref<GameObject> lone = NewObject("Lone");
        // Capturing starts before the launch and lasts over both frames, so a message repeated on
        // the second frame would make the count 2.
        ConsoleCapture console;
        Tweener::MoveTo(lone, Tweener::Hash("path"_s, Array<Vector3>::New(count), "duration"_s, 1));
        Frames(2, 0.125);
        EXPECT_EQ(console.Count("a path move needs at least two points"), 1) << count;
        EXPECT_TRUE(TweensOn(lone).empty());
        // The first mover has run for well under its 5 seconds, so it still holds its entry; a
        // dropped tween has to take its own table out.
        EXPECT_EQ(RegistryCount(), 1) << "only the first mover's table is left";
        EXPECT_TRUE(Near(lone->get_transform()->get_position(), Vector3(0, 0, 0)));
    }
}

TEST_F(TweenPathTest, InLocalSpaceThePathAndTheApproachAreRelativeToTheParent)
{
    Ref<GameObject> parent = NewObject("Parent");
    parent->get_transform()->set_position(Vector3(10, 0, 0));
    Ref<GameObject> child = NewObject("Child");
    child->get_transform()->set_parent(parent->get_transform());
    // The child stands at (11, 0, 0) in the world, so an approach that started from the world
    // position would show up at once in the control points.
    child->get_transform()->set_localPosition(Vector3(1, 0, 0));
    Tweener::MoveTo(child, Tweener::Hash("path"_s, Points({{0, 0, 0}, {0, 2, 0}}), "localspace"_s, true,
                                         "duration"_s, 0.5f, "easing"_s, "linear"_s));
    Frame(0.125);
    // The approach starts from the local (1, 0, 0), and the leading handle mirrors the first node
    // through it to (2, 0, 0).
    EXPECT_TRUE(SamePoints(TweensOn(child)[0]->pathSpline->controlPoints,
                           {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 4, 0}}));
    RunOut(child);
    EXPECT_TRUE(Near(child->get_transform()->get_localPosition(), Vector3(0, 2, 0)));
    // The parent's 10 along x is added to the local end point.
    EXPECT_TRUE(Near(child->get_transform()->get_position(), Vector3(10, 2, 0)));
}
