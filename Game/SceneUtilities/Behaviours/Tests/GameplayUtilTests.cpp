// The gameplay helpers and the target action, each as one table of cases
// over the managed API: time scale and fixed step, development-only logging,
// random draws, poses and children.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"
#include "Game/SceneUtilities/Behaviours/TargetAction.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/DelayedCallManager.h"

#include <cmath>
#include <functional>

namespace UtilTestClasses
{
using namespace Aotrun;

// A message object that counts its conversions to text.
class CountedText : public System::Object
{
    KELTO_MANAGED_CLASS(CountedText, System::Object)

    KELTO_FIELD(public, int32_t, conversions);

    // Counting here separates two things the log alone cannot: whether the message was written and
    // whether its text was built at all.
    Ref<System::String> ToString() override
    {
        ++conversions;
        return "counted text"_s;
    }
};
} // namespace UtilTestClasses

KELTO_REGISTER_CLASS(UtilTestClasses::CountedText, "Assembly-CSharp", "UtilTestClasses", "CountedText") {}

namespace SceneBehavioursTest
{
namespace
{
using Game::GameplayUtil;
using UtilTestClasses::CountedText;
using Game::TargetAction;
using Game::TargetActionKind;
using KeltoEngine::GameObject;
using KeltoEngine::Quaternion;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

// Each case packs all it observed into one text, so a single comparison covers it and a failure
// shows every observed value side by side.
struct Case
{
    const char* name;
    std::function<std::string()> run; // what the case observed
    std::string expected;
};

// Single characters, so that several flags can be joined into one pattern such as 1110, read from
// left to right in the order they were appended.
std::string Flag(bool value) { return value ? "1" : "0"; }

// name under parent at a local position and rotation.
Ref<Transform> Node(const char* name, const Ref<Transform>& parent, Vector3 position, Vector3 euler)
{
    // The parent is set before the pose, because the position and angles passed in are meant
    // relative to it. A null parent makes a root object.
    Ref<Transform> node = New<GameObject>(System::String::New(name))->get_transform();
    node->set_parent(parent);
    node->set_localPosition(position);
    node->set_localEulerAngles(euler);
    return node;
}

// Compares world position and world rotation within small tolerances. Rotations are compared by
// the angle between them, since a quaternion and its negative are the same rotation. Scale is left
// out, so a caller that cares about it must check it separately.
bool SamePose(const Ref<Transform>& a, const Ref<Transform>& b)
{
    const Vector3 p = a->get_position() - b->get_position();
    return p.get_magnitude() < 1e-4f && Quaternion::Angle(a->get_rotation(), b->get_rotation()) < 0.01f;
}

class GameplayUtilTest : public SceneBehavioursTest
{
protected:
    // Runs the cases in table order within one test, so time scale, log and scene objects carry
    // over from one to the next. Moving a case can change what a later one sees.
    static void Run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::string observed;
            // If the case raises, observed stays empty: the exception's text fails this check, the
            // next check usually fails too, and the remaining cases still run.
            EXPECT_EQ(ToolkitTest::Raised([&] { observed = c.run(); }), "");
            EXPECT_EQ(observed, c.expected);
        }
    }
};

TEST_F(GameplayUtilTest, HelpersAsTheirCallersRelyOnThem)
{
    using KeltoEngine::Time;
    const std::vector<Case> cases = {
        {"time scale 0 stops time; the fixed step asked, 0, is raised to the minimum",
         [] {
             // The expected steps are 0.02 x the scale. Here that is 0, which the engine lifts to
             // its minimum of 0.0001.
             GameplayUtil::SetTimeScale(0);
             return std::to_string(Time::get_timeScale()) + " " + std::to_string(Time::get_fixedDeltaTime());
         },
         "0.000000 0.000100"},
        {"time scale 0.5 halves the fixed step",
         [] {
             // 0.02 x 0.5 = 0.01. The next case relies on this scale still being in force.
             GameplayUtil::SetTimeScale(0.5f);
             return std::to_string(Time::get_timeScale()) + " " + std::to_string(Time::get_fixedDeltaTime());
         },
         "0.500000 0.010000"},
        {"time scale 150 is refused and the step follows the scale still in force",
         [this] {
             // The step must come from the scale read back after the refusal: 0.02 x 0.5 = 0.01.
             // Taken from the requested 150 it would be 3 seconds.
             GameplayUtil::SetTimeScale(150);
             return std::to_string(Time::get_timeScale()) + " " + std::to_string(Time::get_fixedDeltaTime()) + " " +
                    Flag(Log().Contains("Time.timeScale is out of range"));
         },
         "0.500000 0.010000 1"},
        {"a development build logs the message's text",
         [this] {
             Ref<CountedText> text = New<CountedText>();
             GameplayUtil::DebugLog(text);
             // One conversion exactly: building the text twice would show as 2.
             return std::to_string(text->conversions) + " " + Flag(Log().Contains("counted text"));
         },
         "1 1"},
        {"a release build neither logs nor converts the message",
         [this] {
             // Switched back to a development build before the result is returned, so the later
             // cases do not run as a release build.
             SetDebugBuild(false);
             // The case before has already logged this very text, so only the difference says
             // anything about this call.
             const int before = Log().Count("counted text");
             Ref<CountedText> text = New<CountedText>();
             GameplayUtil::DebugLog(text);
             SetDebugBuild(true);
             return std::to_string(text->conversions) + " " + std::to_string(Log().Count("counted text") - before);
         },
         "0 0"},
        {"RandomRangeInt (3, 3) is 3; (0, 10) reaches 0 and 9, never 10",
         [] {
             bool sawZero = false, sawNine = false, outside = false;
             // With ten equally likely values, 2000 draws miss a given one with a chance of 0.9 to
             // the power 2000, which is practically never.
             for (int i = 0; i < 2000; ++i)
             {
                 const int32_t n = GameplayUtil::RandomRangeInt(0, 10);
                 sawZero |= n == 0;
                 sawNine |= n == 9;
                 outside |= n < 0 || n >= 10;
             }
             // An empty range gives its lower bound instead of raising. The flags after it read: 0
             // seen, 9 seen, nothing outside.
             return std::to_string(GameplayUtil::RandomRangeInt(3, 3)) + " " + Flag(sawZero) + Flag(sawNine) +
                    Flag(outside);
         },
         "3 110"},
        {"RandomRange (2, 5) stays within [2, 5]",
         [] {
             bool outside = false;
             for (int i = 0; i < 1000; ++i)
             {
                 const float x = GameplayUtil::RandomRange(2, 5);
                 // Unlike the integer draw, the upper bound itself is allowed here, so exactly 5
                 // is not counted as outside.
                 outside |= x < 2 || x > 5;
             }
             return Flag(outside);
         },
         "0"},
        {"RandomInCircle (2) stays within radius 2, a quarter of it within radius 1",
         [] {
             int inner = 0;
             bool outside = false;
             // Draws spread evenly over the area put 1² / 2² = a quarter inside radius 1, about
             // 1000 of 4000. The accepted 800 to 1200 lies some seven standard deviations to
             // either side, while a radius drawn evenly from 0 to 2 would give a half and fail.
             const int draws = 4000;
             for (int i = 0; i < draws; ++i)
             {
                 const float length = GameplayUtil::RandomInCircle(2).get_magnitude();
                 // The small excess allows for rounding in the computed length of a point on the
                 // rim.
                 outside |= length > 2.0001f;
                 inner += length <= 1;
             }
             const float share = float(inner) / draws;
             return Flag(outside) + " " + Flag(share > 0.2f && share < 0.3f);
         },
         "0 1"},
        {"CopyPoseRecursive copies namesakes, skips a child without one and its subtree",
         [] {
             // The source has A with a nested A1, and B, each with a position and rotation of its
             // own, so a pose that was not copied or came from the wrong node shows up.
             Ref<Transform> source = Node("Source", nullptr, Vector3(1, 2, 3), Vector3(0, 30, 0));
             Ref<Transform> sourceA = Node("A", source, Vector3(1, 0, 0), Vector3(10, 0, 0));
             Ref<Transform> sourceA1 = Node("A1", sourceA, Vector3(0, 1, 0), Vector3(0, 0, 20));
             Ref<Transform> sourceB = Node("B", source, Vector3(0, 0, 2), Vector3(0, 45, 0));
             Node("C", source, Vector3(5, 5, 5), Vector3(0, 0, 0)); // would match nothing anyway

             Ref<Transform> target = Node("Target", nullptr, Vector3(-4, 0, 0), Vector3(0, 0, 0));
             // The scale of 2 tells world poses from local ones. A sits 1 from the source; the
             // same local offset under the target would put it 2 away, and SamePose would fail.
             // The copy must leave this scale as it is, which the end of the expected text checks.
             target->set_localScale(Vector3(2, 2, 2));
             Ref<Transform> targetA = Node("A", target, Vector3(0, 3, 0), Vector3(0, 0, 0));
             Ref<Transform> targetA1 = Node("A1", targetA, Vector3(0, 0, 0), Vector3(0, 0, 0));
             // Stray has no namesake in the source, yet holds a B of its own. That B must stay put
             // although the source has a B, since names are matched only among the children of an
             // already matched pair. The target's own B follows Stray, so skipping one child must
             // not end the walk over its siblings.
             Ref<Transform> stray = Node("Stray", target, Vector3(0, 0, 7), Vector3(0, 90, 0));
             Ref<Transform> strayB = Node("B", stray, Vector3(1, 1, 1), Vector3(0, 0, 0));
             Ref<Transform> targetB = Node("B", target, Vector3(0, 0, 0), Vector3(0, 0, 0));
             // Local positions are recorded because the target itself moves and carries Stray
             // along: its world position changes even when nobody touches it.
             const Vector3 strayAt = stray->get_localPosition(), strayBAt = strayB->get_localPosition();

             // Poses have to be applied from the top down. A child placed before its parent would
             // be carried off when the parent moves.
             GameplayUtil::CopyPoseRecursive(source, target);
             return Flag(SamePose(target, source)) + Flag(SamePose(targetA, sourceA)) +
                    Flag(SamePose(targetA1, sourceA1)) + Flag(SamePose(targetB, sourceB)) + " stray " +
                    Flag((stray->get_localPosition() - strayAt).get_magnitude() < 1e-4f) +
                    Flag((strayB->get_localPosition() - strayBAt).get_magnitude() < 1e-4f) + " scale " +
                    Show(target->get_localScale());
         },
         "1111 stray 11 scale (2.00, 2.00, 2.00)"},
        {"DestroyChildren on a childless transform does nothing",
         [] {
             Ref<GameObject> lone = New<GameObject>("Lone"_s);
             GameplayUtil::DestroyChildren(lone->get_transform());
             // Runs the pending destructions. Without it the object would still be there even if
             // the call had wrongly queued it.
             GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
             return Flag(bool(lone));
         },
         "1"},
        {"DestroyChildren takes every direct child after the call, the parent stays",
         [] {
             Ref<Transform> parent = Node("Parent", nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));
             Ref<Transform> a = Node("A", parent, Vector3(0, 0, 0), Vector3(0, 0, 0));
             Ref<Transform> b = Node("B", parent, Vector3(0, 0, 0), Vector3(0, 0, 0));
             Ref<Transform> c = Node("C", parent, Vector3(0, 0, 0), Vector3(0, 0, 0));
             GameplayUtil::DestroyChildren(parent);
             // Still 3 right after the call: the children are only queued for destruction, so code
             // running in the same frame keeps finding them.
             const std::string during = std::to_string(parent->get_childCount());
             // Now the queued destructions happen, and the three references turn false while the
             // parent's stays true.
             GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
             return during + " " + Flag(bool(a)) + Flag(bool(b)) + Flag(bool(c)) + Flag(bool(parent));
         },
         "3 0001"},
        {"DeactivateDescendants clears every descendant's own flag, not the parent's",
         [] {
             Ref<Transform> parent = Node("Parent", nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));
             Ref<Transform> child = Node("Child", parent, Vector3(0, 0, 0), Vector3(0, 0, 0));
             Ref<Transform> grandchild = Node("Grandchild", child, Vector3(0, 0, 0), Vector3(0, 0, 0));
             Ref<Transform> second = Node("Second", parent, Vector3(0, 0, 0), Vector3(0, 0, 0));
             GameplayUtil::DeactivateDescendants(parent);
             // The parent's own flag comes first and is the only one still set.
             std::string flags = Flag(parent->get_gameObject()->get_activeSelf()) +
                                 Flag(child->get_gameObject()->get_activeSelf()) +
                                 Flag(grandchild->get_gameObject()->get_activeSelf()) +
                                 Flag(second->get_gameObject()->get_activeSelf());
             // Switching the child back on must not bring the grandchild back. It would if only
             // the direct children had been cleared, because the grandchild's own flag would still
             // be set.
             child->get_gameObject()->SetActive(true);
             return flags + " " + Flag(grandchild->get_gameObject()->get_activeInHierarchy());
         },
         "1000 0"},
    };
    Run(cases);
}

// An inactive subject, a switch object carrying the action, and the action.
struct ActionScene
{
    Ref<GameObject> subject;
    Ref<GameObject> holder;
    Ref<TargetAction> action;
};

ActionScene MakeActionScene()
{
    ActionScene scene;
    scene.subject = New<GameObject>("Subject"_s);
    // Starts inactive so that an activation is visible in Signal's result.
    scene.subject->SetActive(false);
    scene.holder = New<GameObject>("Switch"_s);
    scene.action = scene.holder->AddComponent<TargetAction>();
    // Kind and counter keep their defaults; a case changes only what it is about. The action is on
    // another object than the subject, so a subject that is switched off or removed does not take
    // the action with it.
    scene.action->subject = scene.subject;
    return scene;
}

// The message the engine delivers: true when the subject was active after it.
bool Signal(const ActionScene& scene)
{
    scene.holder->SendMessage("OnSignal"_s, BoxValue(int32_t(1)), KeltoEngine::SendMessageOptions::RequireReceiver);
    // This is the state after the message, not proof that the message changed it. A case that
    // sends several messages has to switch the subject off in between, or one activation would be
    // counted again. The subject must also still exist here.
    return scene.subject->get_activeSelf();
}

// Each message lowers usesLeft by one, and the action runs when that brings it to exactly 0. Later
// messages push it below 0 and do nothing, unless everyTime is set.
TEST_F(GameplayUtilTest, TargetActionRunsOnTheMessageItsCounterAllows)
{
    const std::vector<Case> cases = {
        {"defaults activate an inactive subject once",
         [] {
             ActionScene scene = MakeActionScene();
             std::string seen = Flag(Signal(scene));
             scene.subject->SetActive(false);
             seen += Flag(Signal(scene));
             // The counter went from 1 to 0, which acted, and then to -1, which did not. The
             // leading 2 is the numeric value of the default kind.
             return std::to_string(int(scene.action->kind)) + " " + seen + " " +
                    std::to_string(scene.action->usesLeft);
         },
         "2 10 -1"},
        {"usesLeft 3 acts on the third message only",
         [] {
             ActionScene scene = MakeActionScene();
             // 3, 2, 1, 0: the third message brings it to 0 and acts, the fourth leads to -1.
             scene.action->usesLeft = 3;
             std::string seen;
             for (int i = 0; i < 4; ++i)
             {
                 seen += Flag(Signal(scene));
                 scene.subject->SetActive(false);
             }
             return seen;
         },
         "0010"},
        {"usesLeft 0 never acts",
         [] {
             ActionScene scene = MakeActionScene();
             // The first message already takes it to -1, past the value that acts, and the next
             // two to -2 and -3.
             scene.action->usesLeft = 0;
             std::string seen;
             for (int i = 0; i < 3; ++i)
                 seen += Flag(Signal(scene));
             return seen + " " + std::to_string(scene.action->usesLeft);
         },
         "000 -3"},
        {"everyTime acts on every message",
         [] {
             ActionScene scene = MakeActionScene();
             scene.action->everyTime = true;
             // With 5 uses left, three messages could not reach 0, so the three activations come
             // from everyTime alone.
             scene.action->usesLeft = 5;
             std::string seen;
             for (int i = 0; i < 3; ++i)
             {
                 seen += Flag(Signal(scene));
                 scene.subject->SetActive(false);
             }
             return seen;
         },
         "111"},
        {"a behaviour as subject activates its object",
         [] {
             ActionScene scene = MakeActionScene();
             // The subject is now a component instead of a game object; the action has to find the
             // object it sits on.
             scene.action->subject = scene.subject->AddComponent("Camera"_s);
             return Flag(Signal(scene));
         },
         "1"},
        {"a destroyed subject means the own object",
         [] {
             ActionScene scene = MakeActionScene();
             scene.action->kind = TargetActionKind::ClearSubjectActive;
             KeltoEngine::Object::DestroyImmediate(scene.subject);
             // Sent directly instead of through Signal, which would read the destroyed subject
             // afterwards.
             scene.holder->SendMessage("OnSignal"_s, BoxValue(int32_t(1)),
                                       KeltoEngine::SendMessageOptions::RequireReceiver);
             // The holder has switched itself off, and the message used up the one use: 1 became
             // 0.
             return Flag(scene.holder->get_activeSelf()) + " " + std::to_string(scene.action->usesLeft);
         },
         "0 0"},
        {"EnableSubjectBehaviour enables a behaviour subject",
         [] {
             ActionScene scene = MakeActionScene();
             Ref<KeltoEngine::Camera> camera = scene.subject->AddComponent<KeltoEngine::Camera>();
             // Disabled first, so the enabled flag can only come from the action. The object stays
             // inactive throughout, which the second flag checks: enabling a behaviour does not
             // activate its object.
             camera->set_enabled(false);
             scene.action->kind = TargetActionKind::EnableSubjectBehaviour;
             scene.action->subject = camera;
             Signal(scene);
             return Flag(camera->get_enabled()) + Flag(scene.subject->get_activeSelf());
         },
         "10"},
        {"SwapForClone without a source creates and destroys nothing",
         [] {
             ActionScene scene = MakeActionScene();
             scene.action->kind = TargetActionKind::SwapForClone;
             Signal(scene);
             // Lets a queued destruction happen, so the subject's survival means that none was
             // queued.
             GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
             // Find searches the whole scene, so this case has to stay ahead of the next one,
             // which leaves a clone of that name behind.
             return Flag(bool(scene.subject)) + Flag(bool(GameObject::Find("Crate(Clone)"_s)));
         },
         "10"},
        {"SwapForClone puts a clone of the source where the subject was and removes the subject",
         [] {
             ActionScene scene = MakeActionScene();
             scene.subject->SetActive(true);
             // Away from the origin, where the crate stands, so the clone's position must have
             // been taken from the subject.
             scene.subject->get_transform()->set_position(Vector3(3, 4, 5));
             Ref<GameObject> crate = New<GameObject>("Crate"_s);
             scene.action->kind = TargetActionKind::SwapForClone;
             scene.action->cloneSource = crate;
             Signal(scene);
             // Signal could still read the subject because it is only queued for destruction; it
             // goes here.
             GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
             Ref<GameObject> clone = GameObject::Find("Crate(Clone)"_s);
             return Flag(bool(scene.subject)) + " " + (clone ? Show(clone->get_transform()->get_position()) : "none");
         },
         "0 (3.00, 4.00, 5.00)"},
        {"a transform as subject raises after the counter fell",
         [] {
             ActionScene scene = MakeActionScene();
             scene.action->subject = scene.subject->get_transform();
             // Called directly, so the exception reaches Raised instead of ending in the engine's
             // message delivery.
             const std::string raised = ToolkitTest::Raised([&] { scene.action->OnSignal(nullptr); });
             // Keeps the exception's type, the part before the first colon. The counter at 0 shows
             // that it was lowered before the failure, so the use is spent and a second message
             // would not try again.
             return raised.substr(0, raised.find(':')) + " " + std::to_string(scene.action->usesLeft) + " " +
                    Flag(scene.subject->get_activeSelf());
         },
         "System.NullReferenceException 0 0"},
    };
    Run(cases);
}
} // namespace
} // namespace SceneBehavioursTest
