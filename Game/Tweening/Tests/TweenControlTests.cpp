// Pause, resume, stop and count: which tweens a kind prefix or a name
// selects, what a pause does to a delay, per-object against everywhere
// reach, the registry after stops, and hosts that are gone.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>
#include <string>

namespace ControlTest
{
using namespace TweeningTest;
using KeltoEngine::GameObject;

using TweenControlTest = TweenTest;

// One launch of a probe kind (it changes nothing) with these extra pairs.
template<class... A>
Ref<Tweener> Launched(const Ref<GameObject>& object, const char* kind, const char* mode, const A&... pairs)
{
    // The duration of 50 s outlasts the roughly 12 s that the longest case here runs, so no tween
    // ends by itself and changes a count. Extra pairs go behind it into the same argument list.
    TweenTest::LaunchKind(object, kind, mode, "duration"_s, 50.0f, pairs...);
    // Takes the new component to be the last one listed on the object, so a launch must add
    // exactly one tween and the listing must keep launch order.
    return TweenTest::TweensOn(object).back();
}

Ref<GameObject> ChildOf(const Ref<GameObject>& parent, const char* name)
{
    Ref<GameObject> child = TweenTest::NewObject(name);
    child->get_transform()->set_parent(parent->get_transform());
    return child;
}

// A tween counts when its flag is set and its component is disabled as well; either one alone adds
// 0. A pause that set the flag but left the component stepping would therefore show up as a
// missing tween.
int Paused(const Ref<GameObject>& object)
{
    int paused = 0;
    for (const Ref<Tweener>& tween : TweenTest::TweensOn(object))
        paused += tween->paused && !tween->get_enabled();
    return paused;
}

// With several matches, at ends up holding the last one; without a match it keeps what the caller
// put there. The trace comes in as a copy already taken, so calling this consumes nothing by
// itself.
int Begins(const std::vector<std::string>& trace, std::string* at = nullptr)
{
    int count = 0;
    for (const std::string& line : trace)
        if (line.find("OnBegin") != std::string::npos)
        {
            ++count;
            if (at)
                *at = line;
        }
    return count;
}

// The bodies capture nothing, so they share no state through variables; what could leak from one
// to the next is the scene and the registry, which the loop at the end renews between cases.
TEST_F(TweenControlTest, SelectionReachDelaysAndTheRegistry)
{
    struct Case
    {
        const char* name;
        std::function<void()> body;
    };
    const Case cases[] = {
        {"kind prefixes: empty, case, narrowing, longer than the kind", [] {
             Ref<GameObject> a = NewObject("A");
             Launched(a, "move", "to");
             Launched(a, "move", "offset");
             Launched(a, "rotate", "to");
             // Goes through Launch directly because Launched would add both words. With an empty
             // prefix this tween must match like the three probes, which makes 4.
             Tweener::Launch(a, Tweener::CleanArgs(Tweener::Hash("duration"_s, 50.0f))); // no kind, no mode
             EXPECT_EQ(Tweener::CountByKind(a, ""_s), 4) << "also the tween without words";
             EXPECT_EQ(Tweener::CountByKind(a, "MoVe"_s), 2);
             // Kind and mode are matched as one joined word: "moveto" picks move with to and
             // leaves move with offset. One letter more, as in "movetoo", is longer than that word
             // and matches nothing.
             EXPECT_EQ(Tweener::CountByKind(a, "moveto"_s), 1);
             EXPECT_EQ(Tweener::CountByKind(a, "movetoo"_s), 0);
             EXPECT_EQ(Tweener::CountByKind(a, "rotatetothere"_s), 0);
             // Without an object the count comes from the registry's tables instead of the
             // components on a host, so the case-blind prefix match has to hold on this path too.
             EXPECT_EQ(Tweener::CountByKind("ROTATE"_s), 1) << "the tables' own words";
             EXPECT_EQ(Tweener::CountByKind(""_s), 4);
             Tweener::PauseByKind(a, "MOVE"_s);
             EXPECT_EQ(Paused(a), 2);
             // Paused per object, resumed everywhere: "movet" fits "moveto" but not "moveoffset",
             // so one of the two paused tweens comes back.
             Tweener::ResumeByKind("movet"_s);
             EXPECT_EQ(Paused(a), 1) << "the offset stays paused";
             Tweener::StopByKind(a, "move"_s);
             // Of four tweens the stop takes the two moves; the rotate and the one without words
             // remain.
             EXPECT_EQ(Tweener::CountAll(), 2);
             EXPECT_NE(Raised([&] { Tweener::CountByKind(a, nullptr); }).find("NullReferenceException"),
                       std::string::npos);
         }},
        {"names keep their case; no name selects the unnamed", [] {
             Ref<GameObject> a = NewObject("A");
             Launched(a, "move", "to", "tweenname"_s, "Hop"_s);
             Launched(a, "move", "to", "tweenname"_s, "hop"_s);
             Launched(a, "move", "to", "tweenname"_s, ""_s);
             Launched(a, "move", "to");
             Tweener::StopByLabel(a, "hop"_s);
             EXPECT_EQ(Tweener::CountAll(), 3);
             // The null name selects the tween launched without a name, and not the one named "".
             // That leaves "Hop" and "", and the next stop takes the latter.
             Tweener::StopByLabel(nullptr);
             EXPECT_EQ(Tweener::CountAll(), 2) << "an empty name is a name";
             Tweener::StopByLabel(""_s);
             ASSERT_EQ(Tweener::CountAll(), 1);
             EXPECT_EQ(TweensOn(a)[0]->tweenName, "Hop"_s);
         }},
        {"a pause in the delay keeps what is left; the resume waits that long", [] {
             Ref<GameObject> a = NewObject("A");
             AddProbe(a);
             Ref<Tweener> tween = Launched(a, "move", "to", "delay"_s, 2.0f, "startcallback"_s, "OnBegin"_s);
             // The stamp is read after this frame because Start writes it. Frame lengths here are
             // multiples of 1/8 s, which floats hold exactly, so the times below can be compared
             // closely.
             Frame(0.125); // Start: the delay wait begins
             const float began = tween->delayStartTime;
             Frames(4, 0.125);
             ASSERT_FLOAT_EQ(KeltoEngine::Time::get_time() - began, 0.5f);
             Tweener::PauseAll(a);
             // Half a second of the 2 s delay has passed since the stamp, so 2.0 - 0.5 = 1.5 is
             // left. The second pause must not subtract again, although the stamp is unchanged.
             EXPECT_FLOAT_EQ(tween->delay, 1.5f);
             Tweener::PauseAll(a);
             EXPECT_FLOAT_EQ(tween->delay, 1.5f) << "a second pause leaves it";
             // 76 frames of 0.125 s are 9.5 s, far past the 2 s delay. A wait that kept running
             // under the pause would have called OnBegin by now.
             Frames(76, 0.125);
             EXPECT_EQ(Begins(TakeTrace()), 0);
             ASSERT_FLOAT_EQ(KeltoEngine::Time::get_time() - began, 10.0f);
             const float resumed = Now();
             Tweener::ResumeAll(a);
             Frame(0.125);
             // The rest of the wait is measured from the moment of the resume, not from the frame
             // after it. 1.5 s are 12 frames, well inside the 17 run here, so the callback's time
             // is the resume's plus 1.5.
             EXPECT_FLOAT_EQ(tween->delayStartTime - TimeBase(), resumed);
             Frames(16, 0.125);
             std::string begin;
             EXPECT_EQ(Begins(TakeTrace(), &begin), 1);
             EXPECT_EQ(begin, "A.OnBegin t=" + Number(resumed + 1.5f));
         }},
        {"a running tween's delay is left; its resume goes on stepping", [] {
             Ref<GameObject> a = NewObject("A");
             Ref<Tweener> tween = Launched(a, "move", "to");
             Frames(3, 0.125);
             // After three frames this tween, launched without a delay, is already stepping. The
             // pause must then touch neither field, or the resume would wait again.
             const float stamp = tween->delayStartTime;
             Tweener::PauseAll(a);
             EXPECT_EQ(tween->delay, 0.0f);
             EXPECT_EQ(tween->delayStartTime, stamp);
             // Drops the steps traced before the pause, so that the next take holds those of the
             // two paused frames alone.
             TakeTrace();
             Frames(2, 0.125);
             EXPECT_TRUE(TakeTrace().empty()) << "no steps while paused";
             Tweener::ResumeAll(a);
             Frame(0.125);
             EXPECT_EQ(TakeTrace().size(), 1u) << "a step again";
         }},
        {"a resume enables a component disabled without a pause", [] {
             Ref<GameObject> a = NewObject("A");
             Ref<Tweener> tween = Launched(a, "move", "to");
             // Disables the component behind the tweener's back: the flag stays false. Resume must
             // act on the component's state and not skip tweens that lack the flag.
             tween->set_enabled(false);
             Tweener::ResumeByKind(a, "move"_s);
             EXPECT_TRUE(tween->get_enabled());
             EXPECT_FALSE(tween->paused);
         }},
        {"per-object counts take paused tweens, not children's; the flag reaches every descendant", [] {
             Ref<GameObject> a = NewObject("A");
             Ref<GameObject> child = ChildOf(a, "Child");
             Ref<GameObject> grandchild = ChildOf(child, "Grandchild");
             Ref<GameObject> second = ChildOf(a, "Second");
             for (const Ref<GameObject>& o : {a, child, grandchild, second})
                 Launched(o, "shake", "position");
             Launched(a, "move", "to");
             // With false the pause stays on the object itself: a's shake is paused, its move and
             // the child's shake are not. The per-object count still gives 2, since paused tweens
             // remain components.
             Tweener::PauseByKind(a, "shake"_s, false);
             EXPECT_EQ(Tweener::CountAll(a), 2);
             EXPECT_EQ(Tweener::CountByKind(a, "shake"_s), 1);
             EXPECT_EQ(Paused(a) + Paused(child), 1);
             // Four shakes and a's move make 5, one of them paused already. Resuming from child
             // then covers child and grandchild, while second, a sibling branch, stays paused.
             Tweener::PauseAll(a, true);
             EXPECT_EQ(Paused(a) + Paused(child) + Paused(grandchild) + Paused(second), 5);
             Tweener::ResumeAll(child, true);
             EXPECT_EQ(Paused(child) + Paused(grandchild), 0);
             EXPECT_EQ(Paused(second), 1);
             Tweener::StopAll(a, true);
             EXPECT_EQ(Tweener::CountAll(), 0);
         }},
        {"a stop leaves the registry at once and the object at the frame's end", [] {
             Ref<GameObject> a = NewObject("A");
             Launched(a, "move", "to");
             Launched(a, "rotate", "to");
             Tweener::StopByKind(a, "rotate"_s);
             // The two counts read different places: without an object the registry, which drops
             // the table at once, and with one the components, where the stopped tween stays until
             // the frame ends.
             EXPECT_EQ(Tweener::CountAll(), 1);
             EXPECT_EQ(Tweener::CountAll(a), 2);
             Frame(0.125);
             EXPECT_EQ(Tweener::CountAll(a), 1);
         }},
        {"an object named by three tables is handled three times", [] {
             Ref<GameObject> a = NewObject("A");
             Ref<GameObject> b = NewObject("B");
             for (int i = 0; i < 3; ++i)
                 Launched(a, "move", "to", "delay"_s, 4.0f);
             Launched(b, "move", "to");
             // Start takes its stamp in the first frame, so 4 of the 5 frames count: 0.5 s of the
             // 4 s delay. Subtracting on all three visits to the object would give 2.5 instead of
             // 3.5.
             Frames(5, 0.125);
             Tweener::PauseAll();
             EXPECT_EQ(Paused(a) + Paused(b), 4);
             for (const Ref<Tweener>& tween : TweensOn(a))
                 EXPECT_FLOAT_EQ(tween->delay, 3.5f) << "shortened once";
             Tweener::ResumeAll();
             EXPECT_EQ(Paused(a) + Paused(b), 0);
             Tweener::StopByKind("move"_s);
             EXPECT_EQ(Tweener::CountAll(), 0);
         }},
        {"StopAll stops every object's tweens and empties the registry", [] {
             Ref<GameObject> a = NewObject("A");
             Ref<GameObject> b = NewObject("B");
             Launched(a, "move", "to");
             Launched(b, "rotate", "to");
             // A table no component claims.
             Tweener::Statics().registry->Insert(0, Tweener::Hash("target"_s, NewObject("Unclaimed")));
             Tweener::StopAll();
             EXPECT_EQ(Tweener::CountAll(), 0);
             Frame(0.125);
             EXPECT_EQ(TweensOn(a).size() + TweensOn(b).size(), 0u);
         }},
        {"a host that is gone is skipped and its table dropped", [] {
             Ref<GameObject> a = NewObject("A");
             Ref<GameObject> b = NewObject("B");
             Launched(a, "move", "to");
             Launched(b, "move", "to");
             Ref<GameObject> gone = NewObject("Gone");
             KeltoEngine::Object::DestroyImmediate(gone);
             // Index 1 puts the dead host's table between those of a and b, so the walk has a live
             // host on both sides of it.
             Tweener::Statics().registry->Insert(1, Tweener::Hash("target"_s, gone, "kind"_s, "move"_s));
             ConsoleCapture console;
             Tweener::PauseAll();
             EXPECT_EQ(Paused(a) + Paused(b), 2) << "the hosts after it too";
             EXPECT_EQ(Tweener::CountAll(), 2);
             // Index 0 puts a dead host in front of the live ones. This table has no kind either,
             // so the resume by prefix also meets a table lacking that key.
             Tweener::Statics().registry->Insert(0, Tweener::Hash("target"_s, gone));
             Tweener::ResumeByKind("move"_s);
             EXPECT_EQ(Paused(a) + Paused(b), 0);
             Tweener::Statics().registry->Insert(0, Tweener::Hash("target"_s, gone));
             Tweener::StopAll();
             EXPECT_EQ(Tweener::CountAll(), 0);
             Frame(0.125);
             EXPECT_EQ(TweensOn(a).size() + TweensOn(b).size(), 0u);
             EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
         }},
        {"everywhere on an empty registry", [] {
             Tweener::PauseAll();
             Tweener::ResumeAll();
             Tweener::StopAll();
             Tweener::StopByKind(""_s);
             EXPECT_EQ(Tweener::CountAll(), 0);
             EXPECT_EQ(Tweener::CountByKind(""_s), 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Registered anew for each case because the TearDown and SetUp below come between them. A
        // case that launches another kind or mode through Launched needs it added here.
        for (const char* mode : {"to", "offset"})
            UseProbeKind("move", mode);
        UseProbeKind("rotate", "to");
        UseProbeKind("shake", "position");
        c.body();
        // TearDown comes first, since the framework has already run SetUp before the loop. The
        // closing SetUp leaves the fixture ready for the framework's own TearDown after the last
        // case.
        TearDown();
        SetUp();
    }
}

TEST_F(TweenControlTest, PerObjectOperationsRefuseAMissingObject)
{
    Ref<GameObject> gone = NewObject("Gone");
    KeltoEngine::Object::DestroyImmediate(gone);
    // Two forms of a missing target: a reference that is null, and one that still points to a
    // destroyed object. Both must raise the same exception instead of counting as an object
    // without tweens.
    for (const Ref<GameObject>& target : {Ref<GameObject>(), gone})
    {
        EXPECT_NE(Raised([&] { Tweener::PauseAll(target); }).find("NullReferenceException"), std::string::npos);
        EXPECT_NE(Raised([&] { Tweener::CountAll(target); }).find("NullReferenceException"), std::string::npos);
    }
}
} // namespace ControlTest
