// The animator passes as traces: time stopped, root motion taken over by a
// script, a character controller or a rigid body, IK callbacks per layer, a
// culled animator, scripts deactivating or destroying from callbacks, and
// the same results on any number of workers.
#include "Runtime/Animation/Tests/AnimatorTestFixture.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsScriptProbe.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstdio>
#include <functional>
#include <string>

namespace
{
// Two decimals hide small rounding errors in the compared strings. Adding 0.0 turns a negative
// zero into a positive one, which would otherwise print as "-0.00".
std::string Fixed(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value) + 0.0);
    return text;
}

// The names in methods select the messages the probe answers, so a test lists just the callbacks
// it wants recorded. The component belongs to the game object, and the returned reference ends
// with it.
PhysicsScriptProbe& AddScript(Kelto::GameObject& gameObject, std::set<std::string> methods)
{
    auto* probe = static_cast<PhysicsScriptProbe*>(Kelto::AddComponent(gameObject, "PhysicsScriptProbe", nullptr));
    probe->methods = std::move(methods);
    return *probe;
}

// Joins the recorded calls in order with single spaces, for example "OnAnimatorMove
// OnAnimatorIK(1)". The number is the layer index, carried in the call's pointer argument; other
// messages print without one. No calls give an empty string.
std::string Calls(const PhysicsScriptProbe& probe)
{
    std::string text;
    for (const PhysicsScriptProbe::Call& call : probe.calls)
        text += (text.empty() ? "" : " ") + call.message +
                (call.message == "OnAnimatorIK" ? "(" + std::to_string(intptr_t(call.argument)) + ")" : "");
    return text;
}

// Global because the delivery hook is a plain function that can carry no state of its own. A test
// using it must clear it first, or it sees the events of an earlier run.
std::vector<std::string> s_Events;
void RecordEvent(AnimationEvent& event, AnimationState*, Object& target)
{
    // The class check makes the trace show that the event was delivered to the Animator itself;
    // another target prints "?".
    s_Events.push_back(event.functionName + " on " + (target.GetClassID() == Animator::kClassID ? "animator" : "?"));
}
} // namespace

TEST(AnimatorManagerTest, TimeRunsWhileDeltaTimeIsPositiveOrTimeIsStoppedWithRealTimeMoving)
{
    // With a zero delta the scale decides: at scale 0 time runs if the unscaled delta moves, at
    // scale 1 it does not. The rows with 1e-7 and -1e-7 show that a scale very near zero counts as
    // stopped, so an exact comparison with 0 would fail them.
    struct Row
    {
        float deltaTime, timeScale, unscaled;
        bool running;
    } rows[] = {
        {0.02f, 1.0f, 0.02f, true}, {0.0f, 0.0f, 0.02f, true}, {0.0f, 0.0f, 0.0f, false},
        {0.0f, 1.0f, 0.02f, false}, {0.0f, 1e-7f, 0.02f, true}, {0.0f, -1e-7f, 0.02f, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AnimatorManager::IsTimeRunning(row.deltaTime, row.timeScale, row.unscaled), row.running)
            << row.deltaTime << " " << row.timeScale << " " << row.unscaled;
}

// Each of the two frames has a scaled delta of 0 and an unscaled one of 0.25 s. The unscaled
// animator's bone reaches 2 * 0.25 = 0.50, while the normal one stays at 0.00. Both probes read
// 1.00, which shows that a pose was written even where time stood still.
TEST_F(AnimatorTest, StoppedTimeWritesPosesAndMovesOnlyUnscaledAnimators)
{
    AnimatorTestScene normal = MakeScene("Normal", &TwoStateController());
    AnimatorTestScene unscaled = MakeScene("Unscaled", &TwoStateController());
    unscaled.animator->SetUpdateMode(Animator::kUpdateUnscaledTime);
    for (int frame = 0; frame < 2; ++frame)
        Frame({normal.animator, unscaled.animator}, 0.0f, 0.25f);
    EXPECT_EQ(Fixed(BoneX(normal)) + " " + Fixed(normal.probe->value), "0.00 1.00");
    EXPECT_EQ(Fixed(BoneX(unscaled)) + " " + Fixed(unscaled.probe->value), "0.50 1.00");
}

TEST_F(AnimatorTest, RootMotionGoesToWhoeverTakesIt)
{
    // A humanoid walking 2 units per second along z, five frames of 0.1 s;
    // where the scene has a wall, it stands at z 0.5 .. 1.5 across the path.
    struct Row
    {
        const char* what;
        std::function<std::string(AnimatorTestScene&)> setUp;
        bool wall;
        const char* expected; // calls, then the root's z (and more)
    };
    // The first row has the wall and still ends at z 1.00 (5 * 0.1 s * 2 units), so moving the
    // transform directly ignores colliders. That makes it the counterpart of the character
    // controller row, which meets the same wall.
    const Row rows[] = {
        {"nobody: the animator moves the transform", [](AnimatorTestScene&) { return std::string(); }, true,
         "z 1.00"},
        {"no root motion applied: the transform stays",
         [](AnimatorTestScene& scene) {
             scene.animator->SetApplyRootMotion(false);
             return std::string();
         },
         false, "z 0.00"},
        {"a script's OnAnimatorMove takes over: no built-in move reaches the controller",
         [](AnimatorTestScene& scene) {
             AddScript(*scene.root, {"OnAnimatorMove"});
             Kelto::AddComponent(*scene.root, "CharacterController", nullptr);
             return std::string();
         },
         false, "OnAnimatorMove OnAnimatorMove OnAnimatorMove OnAnimatorMove OnAnimatorMove z 0.00"},
        {"a character controller moves itself and stops at the wall the animator would cross",
         [](AnimatorTestScene& scene) {
             Kelto::AddComponent(*scene.root, "CharacterController", nullptr);
             return std::string();
         },
         true, "z below wall"},
        {"a dynamic rigid body takes the motion as velocity; the transform waits for the step",
         [](AnimatorTestScene& scene) {
             auto* body = static_cast<Rigidbody*>(Kelto::AddComponent(*scene.root, "Rigidbody", nullptr));
             body->SetUseGravity(false);
             return std::string();
         },
         false, "z 0.00 moving"},
    };
    for (const Row& row : rows)
    {
        // Restarts the fixture so that no wall, body or script is left from the row before. The
        // framework's own SetUp precedes the first of these calls and its TearDown follows the
        // last, so the pairs stay balanced.
        TearDown();
        SetUp();
        if (row.wall)
            NewPhysicsTestObject("Wall", Vector3f(0, 0, 1), {"BoxCollider"});
        AnimatorTestScene scene = MakeScene("Walker", &WalkController(2.0f));
        scene.animator->SetAvatar(&HumanoidAvatar());
        row.setUp(scene);
        for (int frame = 0; frame < 5; ++frame)
            Frame({scene.animator}, 0.1f);
        std::string trace;
        // Rows without a script find no probe, and their trace then starts directly with the z
        // part.
        if (auto* probe = static_cast<PhysicsScriptProbe*>(scene.root->QueryComponentDerivedFrom(PhysicsScriptProbe::kClassID)))
            trace = Calls(*probe) + " ";
        const float z = scene.root->GetTransform()->GetPosition().z;
        // The exact stopping point depends on the controller's shape, so this row checks a bound
        // well short of the wall's face at 0.5. If the walker gets further, the trace holds the
        // real z and the failure message shows it.
        if (std::string(row.expected) == "z below wall")
            trace += z < 0.1f ? "z below wall" : "z " + Fixed(z);
        else
            trace += "z " + Fixed(z);
        // The walk's 2 units per second should arrive as velocity; the threshold of 1 tells that
        // from a body at rest without relying on an exact value. Rows without a body add nothing.
        if (auto* body = scene.root->QueryComponent<Rigidbody>())
            trace += body->GetVelocity().z > 1.0f ? " moving" : " still";
        EXPECT_EQ(trace, row.expected) << row.what;
    }
}

TEST_F(AnimatorTest, OneIKCallbackPerIKLayerOfHumanoids)
{
    // Three layers, the IK pass on layer 1 only: one call per frame, with 1.
    AnimatorTestScene human = MakeScene("Human", &WalkController(1.0f, 3, {1}));
    // The avatar is the one difference in set-up between the two animators, so it alone accounts
    // for the generic one's empty trace.
    human.animator->SetAvatar(&HumanoidAvatar());
    PhysicsScriptProbe& humanScript = AddScript(*human.root, {"OnAnimatorIK"});
    // A generic animator with the same controller gets none.
    AnimatorTestScene generic = MakeScene("Generic", &WalkController(1.0f, 3, {1}));
    PhysicsScriptProbe& genericScript = AddScript(*generic.root, {"OnAnimatorIK"});
    for (int frame = 0; frame < 2; ++frame)
        Frame({human.animator, generic.animator}, 0.1f);
    EXPECT_EQ(Calls(humanScript), "OnAnimatorIK(1) OnAnimatorIK(1)");
    EXPECT_EQ(Calls(genericScript), "");
}

TEST_F(AnimatorTest, CulledAnimatorFiresEventsAndMovesButWritesNoPose)
{
    s_Events.clear();
    // The delivery hook is global, so the old one is kept and put back at the end. The checks in
    // between are EXPECTs, which do not leave the test early and skip that.
    const AnimationEventDelivery previous = GetAnimationEventDelivery();
    SetAnimationEventDelivery(&RecordEvent);
    // Both rows share this controller and its clip. The event is therefore added once, before the
    // loop; adding it per row would put two events on the clip in the second row.
    AnimatorController& controller = WalkController(2.0f);
    AnimationClip* walk = controller.GetClipList()[0];
    AnimationEvent step;
    // 0.15 s lies inside the second frame, between 0.1 and 0.2, so the event is crossed once in
    // the 0.3 s played. In the same time the walker covers 2 * 0.3 = 0.60.
    step.time = 0.15f;
    step.functionName = "Step";
    walk->GetEvents().push_back(step);
    struct Row
    {
        int cullingMode;
        const char* expected;
    } rows[] = {
        {Animator::kCullAlwaysAnimate, "Step on animator, z 0.60, value 7.00"},
        {Animator::kCullBasedOnRenderers, "Step on animator, z 0.60, value 0.00"},
    };
    for (const Row& row : rows)
    {
        s_Events.clear();
        AnimatorTestScene scene = MakeScene("Walker", &controller);
        scene.animator->SetAvatar(&HumanoidAvatar());
        scene.animator->SetCullingMode(row.cullingMode);
        scene.animator->AwakeAfterLoad(kAwakePlain);
        for (int frame = 0; frame < 3; ++frame)
            Frame({scene.animator}, 0.1f);
        std::string trace;
        for (const std::string& event : s_Events)
            trace += event + ", ";
        // The value is what separates the rows: 7.00 comes from a written pose, 0.00 means the
        // probe was left untouched.
        trace += "z " + Fixed(scene.root->GetTransform()->GetPosition().z) + ", value " + Fixed(scene.probe->value);
        EXPECT_EQ(trace, row.expected) << "culling mode " << row.cullingMode;
        // The engine is not restarted between rows here, so the walker is removed by hand before
        // the next one is made.
        Kelto::DestroyObjectChecked(scene.root, false);
    }
    SetAnimationEventDelivery(previous);
}

TEST_F(AnimatorTest, DeactivationInsideOnAnimatorIKEndsThePassForThatAnimator)
{
    // IK on layers 1 and 2: the handler of layer 1 deactivates the object.
    AnimatorTestScene first = MakeScene("First", &WalkController(1.0f, 3, {1, 2}));
    first.animator->SetAvatar(&HumanoidAvatar());
    PhysicsScriptProbe& script = AddScript(*first.root, {"OnAnimatorIK"});
    // Runs inside the animator pass, while the pass still has layer 2 of this animator and the
    // whole second animator to handle.
    script.action = [&](PhysicsScriptProbe&, const PhysicsScriptProbe::Call&) { first.root->SetActive(false); };
    // Another humanoid in the same pass carries on.
    AnimatorTestScene second = MakeScene("Second", &WalkController(1.0f, 3, {1, 2}));
    second.animator->SetAvatar(&HumanoidAvatar());
    PhysicsScriptProbe& other = AddScript(*second.root, {"OnAnimatorIK"});
    Frame({first.animator, second.animator}, 0.1f);
    EXPECT_EQ(Calls(script), "OnAnimatorIK(1)");
    // Deactivation has already dropped the animator's memories, so the rest of the pass must not
    // touch them: there is no call for layer 2, and the probe's value stays 0 because no pose is
    // written.
    EXPECT_FALSE(first.animator->HasMemories());
    EXPECT_EQ(first.probe->value, 0.0f);
    EXPECT_EQ(Calls(other), "OnAnimatorIK(1) OnAnimatorIK(2)");
    EXPECT_EQ(second.probe->value, 7.0f);
}

TEST_F(AnimatorTest, ImmediateDestructionIsRefusedForTheWholePass)
{
    AnimatorTestScene scene = MakeScene("Doomed", &WalkController(1.0f, 3, {1}));
    scene.animator->SetAvatar(&HumanoidAvatar());
    PhysicsScriptProbe& script = AddScript(*scene.root, {"OnAnimatorMove", "OnAnimatorIK"});
    // Taken up front because the root pointer cannot be used once the object is destroyed, while a
    // lookup by id can still tell whether it exists.
    const int32_t id = scene.root->GetInstanceID();
    // The same handler serves both callbacks, so destruction is attempted once from OnAnimatorMove
    // and once from OnAnimatorIK, which gives the two console messages expected below.
    script.action = [&](PhysicsScriptProbe&, const PhysicsScriptProbe::Call&) {
        Kelto::DestroyObjectChecked(scene.root, false);
    };
    ConsoleCapture console;
    Frame({scene.animator}, 0.1f);
    EXPECT_EQ(Calls(script), "OnAnimatorMove OnAnimatorIK(1)");
    EXPECT_EQ(console.Count("Destroying GameObjects immediately is not permitted"), 2);
    // An ASSERT, because the lines after it use the root again and must not run if it is gone.
    ASSERT_NE(Object::FindByInstanceID(id), nullptr);
    // The ban has to end with the pass; the same destroy call that was refused inside it succeeds
    // below.
    EXPECT_FALSE(IsImmediateDestroyForbidden());
    script.action = nullptr;
    Kelto::DestroyObjectChecked(scene.root, false);
    EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
}

TEST_F(AnimatorTest, ZeroAndEightWorkersGiveTheSameFrames)
{
    // Builds the whole scene from nothing for a given worker count and returns a hash of its
    // results, so the two runs differ in the worker count alone.
    auto run = [&](int workers) {
        TearDown();
        SetUp();
        CreateJobScheduler(workers);
        AnimatorController& generic = TwoStateController();
        AnimatorController& walker = WalkController(1.5f, 2, {1});
        std::vector<AnimatorTestScene> scenes;
        std::vector<Animator*> animators;
        for (int i = 0; i < 40; ++i)
        {
            // Indices 3, 7, 11 and so on walk, giving 10 humanoid walkers among 30 generic
            // animators, so both kinds are updated in one batch.
            scenes.push_back(MakeScene("Member", i % 4 == 3 ? &walker : &generic));
            if (i % 4 == 3)
                scenes.back().animator->SetAvatar(&HumanoidAvatar());
            animators.push_back(scenes.back().animator);
        }
        uint64_t hash = 1469598103934665603ull;
        // Hashes the float's bits, so a difference in the last bit, or between 0.0 and -0.0,
        // changes the result. The multiplication after each XOR makes the order of the values
        // count too.
        auto mix = [&hash](float value) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        };
        for (int frame = 0; frame < 12; ++frame)
        {
            // Triggers indices 0, 3, 6 .. 39, 14 scenes in all, so animators that were triggered
            // run beside others that were not.
            if (frame == 4)
                for (size_t i = 0; i < scenes.size(); i += 3)
                    scenes[i].animator->SetTrigger(int32_t(Crc32("Go")));
            Frame(animators, 1.0f / 30.0f);
            // Values are mixed in scene order after the frame has returned, so the order in which
            // workers finish cannot affect the hash by itself.
            for (const AnimatorTestScene& scene : scenes)
            {
                mix(BoneX(scene));
                mix(scene.probe->value);
                mix(scene.root->GetTransform()->GetPosition().z);
            }
        }
        DestroyJobScheduler();
        return hash;
    };
    // The run without workers is the reference. No fixed hash is stored, so changed test clips
    // need no new constant here.
    const uint64_t inline0 = run(0);
    EXPECT_EQ(run(8), inline0);
}

TEST_F(AnimatorTest, AnimatePhysicsAnimatorsRunInTheFixedStepHooksOnly)
{
    AnimatorTestScene physics = MakeScene("Physics", &TwoStateController());
    physics.animator->SetUpdateMode(Animator::kUpdateAnimatePhysics);
    // Follows the change of update mode; the assertion after it confirms that the animator is now
    // in the physics list, without which the hooks below would prove nothing.
    physics.animator->AwakeAfterLoad(kAwakePlain);
    ASSERT_EQ(GetAnimatorManager()->GetPhysicsList().size(), 1u);
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    // The ordinary frame hooks run first, while the probe still holds 0, so any pose they wrote
    // would show as a changed value.
    hooks.AnimatorUpdateFirstPass();
    hooks.AnimatorUpdateSecondPass();
    EXPECT_EQ(physics.probe->value, 0.0f) << "the frame's passes leave it alone";
    const float step = GetTimeManager()->GetFixedDeltaTime();
    for (int i = 0; i < 3; ++i)
    {
        hooks.AnimatorFixedUpdateFirstPass();
        hooks.AnimatorFixedUpdateSecondPass();
    }
    // The bone moves one unit per second, so three steps of, say, 0.02 s would give 0.06. The step
    // is read from the time manager, and the tolerance allows for rounding as the steps add up.
    EXPECT_NEAR(BoneX(physics), 3 * step, 1e-5f);
    EXPECT_EQ(physics.probe->value, 1.0f);
}
