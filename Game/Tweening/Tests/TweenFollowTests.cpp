// The damping helpers and the followers: how far one call moves a value for
// a frame's time, which keys give the goal, which component carries the
// colour, bodies, children, the look step of moving tweens, and the calls
// that log instead of changing anything.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <functional>

using namespace TweeningTest;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

namespace FollowTest
{
// Here, not at file scope: the engine's own AudioSource is a global name where a
// jumbo batch holds the tweening fixture.
using KeltoEngine::AudioSource;
using TweenFollowTest = TweenTest;

// The shares below hold for this frame length alone; a test that uses them must run its frame with
// it, or the expected values no longer fit.
constexpr double kFrame = 1.0 / 60.0;
// What one call at 1/60 s covers of the distance left: smooth time 0.05
// (the default, or a duration of 1), and 0.0075 (a look's 0.15 of a
// duration of 1).
constexpr float kShare = 0.14514f;
// Because 0.15 of the usual smooth time is so short, one call covers most of the way: a 90 degree
// turn gets to about 76 degrees.
constexpr float kLookShare = 0.847f;

::testing::AssertionResult NearColour(Color a, Color b, float tolerance = 1e-4f)
{
    // Each channel is held to the tolerance separately, alpha included, so a large error in one
    // cannot hide behind the others. A NaN fails, as its comparisons are false.
    if (std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance &&
        std::fabs(a.a - b.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not ("
                                         << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

Ref<KeltoEngine::Transform> TransformOf(const Ref<GameObject>& object) { return object->get_transform(); }
Vector3 PositionOf(const Ref<GameObject>& object) { return TransformOf(object)->get_position(); }
// Angles come back in 0 to 360, so cases that turn a little below zero expect 360 plus the
// negative angle.
Vector3 AnglesOf(const Ref<GameObject>& object) { return TransformOf(object)->get_eulerAngles(); }

// Adds the component by its name and then fetches it by type to set the colour. The parent is
// optional; passing the previous object builds a chain of descendants.
Ref<GameObject> Gui(const char* name, Color colour, const Ref<GameObject>& parent = nullptr)
{
    Ref<GameObject> object = TweenTest::NewObject(name);
    object->AddComponent(System::String::New("GUITexture"));
    object->GetComponent<GUITexture>()->set_color(colour);
    if (parent)
        TransformOf(object)->set_parent(TransformOf(parent));
    return object;
}

Color GuiColour(const Ref<GameObject>& object) { return object->GetComponent<GUITexture>()->get_color(); }

Ref<AudioSource> Speaker(const Ref<GameObject>& object, float volume, float pitch)
{
    // Lives until the function returns, so the warning goes to this capture and not to the
    // console.
    ConsoleCapture quiet; // a source added in play warns that it has no clip
    Ref<AudioSource> source = object->AddComponent<AudioSource>();
    source->set_volume(volume);
    source->set_pitch(pitch);
    return source;
}

// One follower call in plain arithmetic. Nesting it gives two calls, the second starting where the
// first ended: 0 toward 10 with a share of 0.14514 is 1.4514, then about 2.692.
float Toward(float from, float to, float share) { return from + (to - from) * share; }


// The helpers add distance x speed x frame time without a limit at the target. From 0 toward 10 at
// speed 8 and 0.25 s the factor is 2, so the result is 20.
TEST_F(TweenFollowTest, DampingMovesBySpeedTimesTheFrameTime)
{
    struct Case
    {
        const char* name;
        double frame;
        int frames;
        float speed;
        float expected; // of a value from 0 toward 10
    };
    // The last two rows cover the same 0.125 s. One step adds 10 x 0.25 = 2.5; two steps of factor
    // 0.125 add 1.25 and then 8.75 x 0.125 = 1.09375, together 2.34375.
    const Case cases[] = {
        {"speed 0", 0.25, 1, 0, 0},
        {"speed x dt below 1", 0.25, 1, 2, 5},
        {"speed x dt 1 reaches the target", 0.25, 1, 4, 10},
        {"speed x dt above 1 overshoots", 0.25, 1, 8, 20},
        {"one frame of 0.125", 0.125, 1, 2, 2.5f},
        {"two frames of half that move less", 0.0625, 2, 2, 2.34375f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float value = 0;
        Vector2 pair(0, 0);
        Vector3 point(0, 0, 0);
        Rect rect(0, 0, 0, 0);
        for (int i = 0; i < c.frames; ++i)
        {
            // The frame has to run first, since the helpers take their time step from it and not
            // from an argument.
            Frame(c.frame);
            value = Tweener::DampFloat(value, 10, c.speed);
            pair = Tweener::DampVector2(pair, Vector2(10, -10), c.speed);
            point = Tweener::DampVector3(point, Vector3(10, -10, 10), c.speed);
            // Goals of both signs in one call make a swapped field visible: x must go up by as
            // much as height goes down.
            rect = Tweener::DampRect(rect, Rect(10, -10, 10, -10), c.speed);
        }
        EXPECT_FLOAT_EQ(value, c.expected);
        EXPECT_FLOAT_EQ(pair.x, c.expected);
        EXPECT_FLOAT_EQ(pair.y, -c.expected);
        EXPECT_TRUE(Near(point, Vector3(c.expected, -c.expected, c.expected)));
        EXPECT_FLOAT_EQ(rect.get_x(), c.expected);
        EXPECT_FLOAT_EQ(rect.get_height(), -c.expected);
    }
    // No frame time: nothing moves.
    SetTimeScale(0);
    // The scale takes effect through a frame, so one is run before the calls. Time scale 0 makes
    // the step 0, and values that differ from their goal must come back unchanged.
    Frame(0.25);
    EXPECT_EQ(Tweener::DampFloat(3, 10, 4), 3.0f);
    EXPECT_TRUE(Near(Tweener::DampVector3(Vector3(1, 2, 3), Vector3(10, 10, 10), 4), Vector3(1, 2, 3), 0));
}

TEST_F(TweenFollowTest, EachFollowerCallCoversTheSameShareOfWhatIsLeft)
{
    struct Case
    {
        const char* name;
        std::function<Ref<GameObject>()> build;
        // Both calls get the same goal, and the second continues from the place the first one
        // left, so check sees the result of two steps.
        std::function<void(const Ref<GameObject>&)> follow; // called twice, a frame of 1/60 s before each
        std::function<void(const Ref<GameObject>&)> check;
    };
    const float once = Toward(0, 10, kShare);
    // 1.4514 + 8.5486 x 0.14514 is about 2.692. Cases with a distance of 10 reuse it as an offset
    // from their start value.
    const float twice = Toward(once, 10, kShare);
    const Case cases[] = {
        {"position, the same share each call", [] { return NewObject("Mover"); },
         [](const Ref<GameObject>& o) { Tweener::FollowPosition(o, Vector3(10, 0, 0), 1); },
         [twice](const Ref<GameObject>& o) { EXPECT_TRUE(Near(PositionOf(o), Vector3(twice, 0, 0), 1e-3f)); }},
        {"y alone", [] {
             Ref<GameObject> o = NewObject("Mover");
             // Three different start values, none of them 0: an axis missing from the table must
             // keep its own value and not be drawn toward 0. Only y moves, from 2 to about 4.692.
             TransformOf(o)->set_position(Vector3(1, 2, 3));
             return o;
         },
         [](const Ref<GameObject>& o) { Tweener::FollowPosition(o, Tweener::Hash("y"_s, 12)); },
         [twice](const Ref<GameObject>& o) { EXPECT_TRUE(Near(PositionOf(o), Vector3(1, 2 + twice, 3), 1e-3f)); }},
        {"a Transform's world position as the local goal", [] {
             Ref<GameObject> parent = NewObject("Parent");
             TransformOf(parent)->set_position(Vector3(5, 0, 0));
             Ref<GameObject> o = NewObject("Child");
             TransformOf(o)->set_parent(TransformOf(parent));
             // Set after the parenting, so the local start is 0 whatever the parenting did to it.
             // The parent's offset of 5 then separates local from world values.
             TransformOf(o)->set_localPosition(Vector3(0, 0, 0));
             Ref<GameObject> goal = NewObject("Goal");
             TransformOf(goal)->set_position(Vector3(10, 0, 0));
             return o;
         },
         [](const Ref<GameObject>& o) {
             // Looked up by name because build and follow share no variables. The goal's world x
             // of 10 is used as it stands: converted to the parent's space it would be 5, and two
             // calls would reach about 1.346, not 2.692.
             Tweener::FollowPosition(o, Tweener::Hash("position"_s, GameObject::Find("Goal"_s)->get_transform(),
                                                      "localspace"_s, true));
         },
         [twice](const Ref<GameObject>& o) {
             EXPECT_TRUE(Near(TransformOf(o)->get_localPosition(), Vector3(twice, 0, 0), 1e-3f));
         }},
        {"no goal keys: the place stays", [] { return NewObject("Mover"); },
         [](const Ref<GameObject>& o) { Tweener::FollowPosition(o, Tweener::Hash("duration"_s, 1)); },
         [](const Ref<GameObject>& o) { EXPECT_EQ(PositionOf(o), Vector3(0, 0, 0)); }},
        {"rotation without a goal turns to (0, 0, 0)", [] {
             Ref<GameObject> o = NewObject("Turner");
             TransformOf(o)->set_eulerAngles(Vector3(0, 40, 0));
             return o;
         },
         [](const Ref<GameObject>& o) { Tweener::FollowRotation(o, Tweener::Hash("duration"_s, 1)); },
         [](const Ref<GameObject>& o) {
             // A missing goal means zero angles here, unlike the position, which stays. From 40
             // two calls leave 40 x 0.85486 x 0.85486, about 29.23 degrees.
             EXPECT_TRUE(Near(AnglesOf(o), Vector3(0, Toward(Toward(40, 0, kShare), 0, kShare), 0), 1e-2f));
         }},
        {"rotation the short way across 360", [] { return NewObject("Turner"); },
         [](const Ref<GameObject>& o) { Tweener::FollowRotation(o, Vector3(0, 350, 0), 1); },
         [](const Ref<GameObject>& o) {
             // From 0 to 350 the short way is -10 degrees, so two calls end at about -2.692, read
             // back as 357.308. The long way would give about 94.
             EXPECT_TRUE(Near(AnglesOf(o), Vector3(0, 360 + Toward(Toward(0, -10, kShare), -10, kShare), 0), 1e-2f));
         }},
        {"scale by x and z", [] { return NewObject("Sized"); },
         [](const Ref<GameObject>& o) { Tweener::FollowScale(o, Tweener::Hash("x"_s, 11, "z"_s, 11)); },
         [twice](const Ref<GameObject>& o) {
             // Scale starts at 1, so a goal of 11 leaves the same distance of 10: x and z get to
             // about 3.692 while y, which has no key, stays 1.
             EXPECT_TRUE(Near(TransformOf(o)->get_localScale(), Vector3(1 + twice, 1, 1 + twice), 1e-3f));
         }},
        {"look with duration 1: 0.15 of it", [] { return NewObject("Looker"); },
         [](const Ref<GameObject>& o) { Tweener::FollowLook(o, Vector3(10, 0, 0), 1); },
         [](const Ref<GameObject>& o) {
             // The first call reaches about 76.2 of 90 degrees and the second about 87.9, against
             // 24.2 if the look took the full duration.
             EXPECT_NEAR(AnglesOf(o).y, Toward(Toward(0, 90, kLookShare), 90, kLookShare), 0.05f);
         }},
        {"look with its own time of 1", [] { return NewObject("Looker"); },
         [](const Ref<GameObject>& o) {
             // The table's own look time replaces the 0.15 part of the duration, so the slower
             // share applies: about 24.2 degrees after two calls.
             Tweener::FollowLook(o, Tweener::Hash("aimat"_s, Vector3(10, 0, 0), "duration"_s, 1, "looktime"_s, 1));
         },
         [](const Ref<GameObject>& o) { EXPECT_NEAR(AnglesOf(o).y, Toward(Toward(0, 90, kShare), 90, kShare), 0.02f); }},
        {"look at a point above: singleaxis y turns y alone", [] { return NewObject("Looker"); },
         [](const Ref<GameObject>& o) {
             // This point needs both a yaw of 90 and a pitch of -45. Restricting to y must leave x
             // at exactly 0, hence the comparison without a tolerance.
             Tweener::FollowLook(o, Tweener::Hash("aimat"_s, Vector3(10, 10, 0), "singleaxis"_s, "y"_s));
         },
         [](const Ref<GameObject>& o) {
             EXPECT_EQ(AnglesOf(o).x, 0.0f);
             EXPECT_NEAR(AnglesOf(o).y, Toward(Toward(0, 90, kShare), 90, kShare), 0.02f);
         }},
        {"an axis of another name restricts nothing", [] { return NewObject("Looker"); },
         [](const Ref<GameObject>& o) {
             Tweener::FollowLook(o, Tweener::Hash("aimat"_s, Vector3(10, 10, 0), "singleaxis"_s, "w"_s));
         },
         [](const Ref<GameObject>& o) {
             // Up 45 degrees is -45 about x.
             EXPECT_NEAR(AnglesOf(o).x, 360 + Toward(Toward(0, -45, kShare), -45, kShare), 0.02f);
             EXPECT_NEAR(AnglesOf(o).y, Toward(Toward(0, 90, kShare), 90, kShare), 0.02f);
         }},
        {"audio: volume alone leaves the pitch", [] {
             Ref<GameObject> o = NewObject("Speaker");
             // The pitch of 1.5 differs from the usual 1, so a follower that filled in a default
             // for the missing key would be noticed.
             Speaker(o, 1, 1.5f);
             return o;
         },
         [](const Ref<GameObject>& o) { Tweener::FollowAudio(o, Tweener::Hash("volume"_s, 0)); },
         [](const Ref<GameObject>& o) {
             EXPECT_NEAR(o->GetComponent<AudioSource>()->get_volume(), Toward(Toward(1, 0, kShare), 0, kShare), 1e-4f);
             EXPECT_FLOAT_EQ(o->GetComponent<AudioSource>()->get_pitch(), 1.5f);
         }},
        {"audio: a pitch of 0 toward 350 goes toward -10", [] {
             Ref<GameObject> o = NewObject("Speaker");
             Speaker(o, 1, 0);
             return o;
         },
         [](const Ref<GameObject>& o) { Tweener::FollowAudio(o, Tweener::Hash("pitch"_s, 350)); },
         [](const Ref<GameObject>& o) {
             // The pitch is damped as an angle: 350 lies 10 degrees below 0, so the value goes
             // down to about -2.692. Unlike a Euler angle it is read back negative, without 360
             // added.
             EXPECT_NEAR(o->GetComponent<AudioSource>()->get_pitch(), Toward(Toward(0, -10, kShare), -10, kShare),
                         1e-3f);
         }},
        {"audio through the named source", [] {
             Ref<GameObject> o = NewObject("Speaker");
             // The source sits on another object and the followed one has none, so a follower that
             // ignored the key would log and leave this pitch at 1.
             Speaker(NewObject("Other"), 1, 1);
             return o;
         },
         [](const Ref<GameObject>& o) {
             Tweener::FollowAudio(o, Tweener::Hash("audiosource"_s,
                                                   GameObject::Find("Other"_s)->GetComponent<AudioSource>(), "pitch"_s, 2));
         },
         [](const Ref<GameObject>&) {
             EXPECT_NEAR(GameObject::Find("Other"_s)->GetComponent<AudioSource>()->get_pitch(),
                         Toward(Toward(1, 2, kShare), 2, kShare), 1e-4f);
         }},
    };
    EXPECT_NEAR(once, 1.4514f, 1e-3f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = c.build();
        // Starts after build, so that messages from setting up do not count. Below, a follower
        // with usable arguments must write nothing at all.
        ConsoleCapture console;
        for (int call = 0; call < 2; ++call)
        {
            Frame(kFrame);
            c.follow(object);
        }
        c.check(object);
        EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
        // A fresh scene between cases is also what lets follow and check find "Goal" or "Other" by
        // name without meeting an object from an earlier case.
        TearDown();
        SetUp();
    }
}

TEST_F(TweenFollowTest, FacingAlongThePathTurnsBeforeTheMove)
{
    Ref<GameObject> mover = NewObject("Mover");
    // Neither a duration nor a look time is given, so the turn uses the default smooth time: 90 x
    // 0.14514, about 13.06 degrees, and not the faster share of a look.
    Ref<Hashtable> table = Tweener::Hash("position"_s, Vector3(10, 0, 0), "facealongpath"_s, true);
    Frame(kFrame);
    Tweener::FollowPosition(mover, table);
    EXPECT_TRUE(Near(PositionOf(mover), Vector3(Toward(0, 10, kShare), 0, 0), 1e-3f));
    // From the old place toward the new one: a turn from the new place
    // would face nothing.
    EXPECT_NEAR(AnglesOf(mover).y, Toward(0, 90, kShare), 0.02f);
    // To face along its path the follower needs an aim, but the caller may pass the same table
    // again next frame. An aim left in it would then be stale.
    EXPECT_FALSE(table->ContainsKey("aimat"_s.Get())) << "the follower writes its own copy";
}

TEST_F(TweenFollowTest, BodiesTakeTheFollowersStepInThePhysicsStep)
{
    Ref<GameObject> mover = NewObject("Mover", true);
    // Kinematic, so that gravity does not add to the motion and the place after the physics step
    // is the follower's alone.
    mover->GetComponent<KeltoEngine::Rigidbody>()->set_isKinematic(true);
    Frame(kFrame);
    Tweener::FollowPosition(mover, Vector3(10, 0, 0), 1);
    Tweener::FollowRotation(mover, Vector3(0, 90, 0), 1);
    EXPECT_EQ(PositionOf(mover), Vector3(0, 0, 0)) << "the transform keeps its place";
    EXPECT_TRUE(Near(AnglesOf(mover), Vector3(0, 0, 0), 1e-3f)) << "and its turn";
    // Long enough for the physics step to run. No follower is called again, so the body must end
    // exactly one share on: about 1.4514 along x and 13.06 degrees about y.
    Frame(0.05);
    EXPECT_TRUE(Near(PositionOf(mover), Vector3(Toward(0, 10, kShare), 0, 0), 1e-3f));
    EXPECT_TRUE(Near(AnglesOf(mover), Vector3(0, Toward(0, 90, kShare), 0), 1e-2f));
}

TEST_F(TweenFollowTest, TheColourFollowerPicksOneComponentAndCoversChildren)
{
    const Color white(1, 1, 1, 1);
    // One step from white toward black leaves 0.85486 in red, green and blue. Alpha is 1 at both
    // ends and must not move.
    const Color step(Toward(1, 0, kShare), Toward(1, 0, kShare), Toward(1, 0, kShare), 1);
    Ref<GameObject> root = Gui("Root", white);
    Ref<GameObject> child = Gui("Child", white, root);
    // Three levels, because reaching direct children alone would leave this one white.
    Ref<GameObject> grandchild = Gui("Grandchild", white, child);
    Frame(kFrame);
    Tweener::FollowColor(root, Color(0, 0, 0, 1), 1);
    for (const Ref<GameObject>& o : {root, child, grandchild})
        EXPECT_TRUE(NearColour(GuiColour(o), step)) << o->get_name()->ToUtf8();

    // No frame has run since the last call, yet this one steps again, because the step depends on
    // the current frame's length and not on the time between calls. The root goes from 0.85486 to
    // about 0.7308.
    Tweener::FollowColor(root, Tweener::Hash("colour"_s, Color(0, 0, 0, 1), "withchildren"_s, false));
    EXPECT_TRUE(NearColour(GuiColour(root), Color(Toward(step.r, 0, kShare), Toward(step.g, 0, kShare),
                                                  Toward(step.b, 0, kShare), 1)));
    EXPECT_TRUE(NearColour(GuiColour(child), step)) << "withchildren false: the object alone";

    // The fade damps alpha alone, children too.
    const Color tinted(1, 0.5f, 0.25f, 1);
    // Three different colour channels, so that a fade which wrote a grey or copied one channel to
    // another would show. Alpha alone drops, to 0.85486.
    for (const Ref<GameObject>& o : {root, child, grandchild})
        o->GetComponent<GUITexture>()->set_color(tinted);
    Tweener::FollowFade(root, 0, 1);
    for (const Ref<GameObject>& o : {root, child, grandchild})
        EXPECT_TRUE(NearColour(GuiColour(o), Color(1, 0.5f, 0.25f, Toward(1, 0, kShare)))) << o->get_name()->ToUtf8();

    // A GUI texture wins over a renderer on the same object.
    Ref<GameObject> both = NewRenderer({white});
    both->AddComponent(System::String::New("GUITexture"));
    both->GetComponent<GUITexture>()->set_color(white);
    // A single channel key leaves the others at the component's present values: green, blue and
    // alpha stay 1.
    Tweener::FollowColor(both, Tweener::Hash("red"_s, 0));
    EXPECT_TRUE(NearColour(GuiColour(both), Color(Toward(1, 0, kShare), 1, 1, 1)));
    // Both components can carry a colour, and exactly one may change. The first material must
    // still be white after the texture has taken the step.
    EXPECT_TRUE(NearColour(both->GetComponent<KeltoEngine::Renderer>()->get_sharedMaterials()[0]->get_color(), white));
}

TEST_F(TweenFollowTest, ALookWithoutAimOrAudioWithoutASourceLogsOnceAndChangesNothing)
{
    Ref<GameObject> object = NewObject("Bare");
    // Starts away from zero, since a look that fell back to a goal of (0, 0, 0), as the rotation
    // follower does, would pass unnoticed at zero.
    TransformOf(object)->set_eulerAngles(Vector3(0, 30, 0));
    Frame(kFrame);
    ConsoleCapture console;
    Tweener::FollowLook(object, Tweener::Hash("duration"_s, 1));
    EXPECT_EQ(console.WriteCount(), 1u) << console.Text();
    EXPECT_TRUE(console.Contains("aimat")) << console.Text();
    EXPECT_TRUE(Near(AnglesOf(object), Vector3(0, 30, 0), 1e-4f));
    // Emptied so that the count of 1 below belongs to the audio call alone and not to both.
    console.Clear();
    Tweener::FollowAudio(object, 0.5f, 2, 1);
    EXPECT_EQ(console.WriteCount(), 1u) << console.Text();
    EXPECT_TRUE(console.Contains("AudioSource")) << console.Text();
    // The missing source must be reported, not made up for by adding one to the object.
    EXPECT_EQ(object->GetComponent<AudioSource>(), nullptr);
}

TEST_F(TweenFollowTest, RunningMovesShakesAndPunchesTurnTowardAimatAfterTheirStep)
{
    struct Case
    {
        const char* name;
        std::function<void(const Ref<GameObject>&)> launch;
        bool turns;
    };
    const Case cases[] = {
        {"a move", [](const Ref<GameObject>& o) {
             // The way of 1 along z is short beside the aim's distance of 10, and after one frame
             // little of it is done, so the direction to the aim is still about 90 degrees.
             Tweener::MoveTo(o, Tweener::Hash("position"_s, Vector3(0, 0, 1), "aimat"_s, Vector3(10, 0, 0)));
         }, true},
        {"a shake", [](const Ref<GameObject>& o) {
             // An amount of zero keeps the object at the origin, so the aim is at exactly 90
             // degrees and the turn can come from the look step alone. The punch does the same.
             Tweener::ShakePosition(o, Tweener::Hash("amount"_s, Vector3(0, 0, 0), "aimat"_s, Vector3(10, 0, 0)));
         }, true},
        {"a punch", [](const Ref<GameObject>& o) {
             Tweener::PunchPosition(o, Tweener::Hash("amount"_s, Vector3(0, 0, 0), "aimat"_s, Vector3(10, 0, 0)));
         }, true},
        {"a scale has no look step", [](const Ref<GameObject>& o) {
             // The key is accepted here but has no effect: the angle must stay at 0, within the
             // same tolerance.
             Tweener::ScaleTo(o, Tweener::Hash("scale"_s, Vector3(2, 2, 2), "aimat"_s, Vector3(10, 0, 0)));
         }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = NewObject("Aimer");
        c.launch(object);
        Frame(kFrame); // begins in Start, then its first step and the look
        // The table gives no duration: the look's time is the default.
        EXPECT_NEAR(AnglesOf(object).y, c.turns ? Toward(0, 90, kShare) : 0.0f, 0.05f);
        // This loop does not renew the fixture, so the object goes together with its running tween
        // before the next case launches.
        KeltoEngine::Object::DestroyImmediate(object);
    }
}
} // namespace FollowTest
