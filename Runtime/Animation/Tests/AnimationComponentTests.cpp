// The Animation component on the virtual clock: playing, cross-fading and
// queueing as traces, culling, the pose left by a stopped clip, the blend
// weights of the sampler, and the manager's passes.
#include "Runtime/Animation/Tests/LegacyAnimationTestFixture.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Rendering/RenderingClassList.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"

#include <cmath>

namespace
{
using Kelto::GameObject;

// Adds each test's bool as 0 or 1, so a clone that is waiting in the queue adds nothing: with a
// source and two waiting clones the component holds three states and this returns 0.
int EnabledClones(const Animation& animation)
{
    int count = 0;
    for (const AnimationState* state : animation.GetStates())
        count += state->IsClone() && state->GetEnabled();
    return count;
}

// Matches by substring, so a caller may pass just the stable start of a message. An empty log list
// gives false.
bool HasLog(const std::vector<std::string>& logs, const std::string& part)
{
    for (const std::string& log : logs)
        if (log.find(part) != std::string::npos)
            return true;
    return false;
}

// The clip lasts 1 s and each fade 0.25 s, so the first clone starts at 1 - 0.25 = 0.75. The
// second is timed from the first clone, not from the source: 0.75 + 1 - 0.25 = 1.5.
TEST_F(LegacyAnimationTest, TwoQueuedCrossFadesStartTheirFadeLengthBeforeTheEnds)
{
    Animation& animation = *MakeAnimation({MakeClip("attack", kWrapOnce, 1.0f)});
    animation.Play("attack", Animation::kStopLayer);
    AnimationState* first = animation.CrossFadeQueued("attack", 0.25f, Animation::kAfterOthers, Animation::kStopLayer);
    // Queued while the first entry is still waiting. Both clones exist from this moment, which is
    // why the first trace row already has three states and a queue of two although no clone plays.
    AnimationState* second = animation.CrossFadeQueued("attack", 0.25f, Animation::kAfterOthers, Animation::kStopLayer);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetName(), "attack - Queued Clone");
    // (clock, source playing, clones playing, states, queue length)
    struct Row
    {
        double time;
        bool source;
        int clones;
        size_t states;
        int queue;
    } trace[] = {
        {0.625, true, 0, 3, 2}, {0.75, true, 1, 3, 1},  {1.0, true, 1, 3, 1},   {1.125, false, 1, 3, 1},
        {1.375, false, 1, 3, 1}, {1.5, false, 2, 3, 0}, {1.875, false, 1, 2, 0}, {2.5, false, 0, 1, 0},
    };
    // Looked up once by the plain name. The clones carry the suffixed name, and the source state
    // outlives them, so the pointer holds for the whole trace; the last row's single state is this
    // one.
    AnimationState* source = animation.FindState("attack");
    for (const Row& row : trace)
    {
        // An eighth of a second is exact in binary, so the clock lands on each row's time without
        // rounding. The rows must stay in rising order, because the clock is only ever moved
        // forward.
        while (Now() < row.time)
            Advance(0.125);
        EXPECT_EQ(source->GetEnabled(), row.source) << row.time;
        EXPECT_EQ(EnabledClones(animation), row.clones) << row.time;
        // Finished clones leave the state list: three states shrink to two by 1.875 and to one by
        // 2.5, while the source stays listed after it is disabled at 1.125.
        EXPECT_EQ(animation.GetStates().size(), row.states) << row.time;
        EXPECT_EQ(animation.GetQueueLength(), row.queue) << row.time;
    }
}

// A queued state waits for the others to end, and a looping state has no end, so the entry neither
// starts nor expires until Stop clears the queue.
TEST_F(LegacyAnimationTest, ALoopHoldsTheQueueAndStopEmptiesIt)
{
    Animation& animation = *MakeAnimation({MakeClip("idle", kWrapLoop, 1.0f), MakeClip("wave", kWrapOnce, 1.0f)});
    animation.Play("idle", Animation::kStopLayer);
    animation.CrossFadeQueued("wave", 0.0f, Animation::kAfterOthers, Animation::kStopLayer);
    // Forty steps of 0.125 s make 5 s, five whole passes of the 1 s loop, so a start at any loop
    // end would show here.
    for (int i = 0; i < 40; ++i)
        Advance(0.125);
    EXPECT_TRUE(animation.IsPlaying("idle"));
    EXPECT_FALSE(animation.IsPlaying("wave"));
    EXPECT_EQ(animation.GetQueueLength(), 1);

    animation.Stop();
    EXPECT_EQ(animation.GetQueueLength(), 0);
    // Stop drops the queue entry but not the clone state made for it: idle, wave and the clone
    // remain, with the clone disabled.
    ASSERT_EQ(animation.GetStates().size(), 3u);
    const AnimationState* clone = nullptr;
    for (const AnimationState* state : animation.GetStates())
        clone = state->IsClone() ? state : clone;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "wave - Queued Clone");
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_FALSE(animation.IsAnyStatePlaying());
}

TEST_F(LegacyAnimationTest, PlayingQueuedAndFadingCases)
{
    Animation& animation = *MakeAnimation({MakeClip("run", kWrapLoop, 1.0f), MakeClip("jump", kWrapOnce, 1.0f)});

    // Unknown names log and Play still answers true.
    EXPECT_TRUE(animation.Play("swim", Animation::kStopLayer));
    EXPECT_TRUE(HasLog(logs, "The animation state swim could not be played because it couldn't be found!"));

    // Cross-fading to the state already playing keeps its time.
    animation.Play("run", Animation::kStopLayer);
    Advance(0.25);
    // With 0.25 s already played and 0.125 s to come, the time must read 0.375. A restart would
    // give 0.125, and a fade from zero would leave the weight below 1.
    animation.CrossFade("run", 0.3f, Animation::kStopLayer);
    Advance(0.125);
    EXPECT_NEAR(animation.FindState("run")->GetTime(), 0.375, 1e-6);
    EXPECT_EQ(animation.FindState("run")->GetWeight(), 1.0f);

    // A queued play of a Once clip: the source's name plays while only its
    // clone does.
    animation.Play("jump", Animation::kStopLayer);
    // Queued while the source still plays, so the request is served by a clone instead of
    // rewinding the source.
    animation.Play("jump", Animation::kQueuedPlay);
    // Ends because the clip is wrapped Once: the source disables itself after its last frame. With
    // a looping clip this would never finish.
    while (animation.FindState("jump")->GetEnabled())
        Advance(0.125);
    EXPECT_EQ(EnabledClones(animation), 1);
    EXPECT_TRUE(animation.IsPlaying("jump"));
    // The run state was stopped by the earlier unqueued Play of jump, which clears the layer both
    // states share.
    EXPECT_FALSE(animation.IsPlaying("run"));
}

// Stopping and posing are separate: the state rewinds to time 0, but the transform keeps the value
// sampled at the clip's end. Six steps of 0.25 s reach 1.5 s, well past the 1 s clip.
TEST_F(LegacyAnimationTest, AStoppedOnceClipLeavesItsLastPose)
{
    Animation& animation = *MakeAnimation({MakeClip("reach", kWrapOnce, 1.0f)});
    animation.Play("reach", Animation::kStopLayer);
    for (int i = 0; i < 6; ++i)
        Advance(0.25);
    AnimationState& state = *animation.FindState("reach");
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_FLOAT_EQ(PositionX(animation), 1.0f);
}

// With renderer culling, visibility comes from renderers below the component. Here there are none,
// so it stays out of the manager's lists and Play alone moves nothing.
TEST_F(LegacyAnimationTest, CullingByRenderersWithoutAnyNeverAnimates)
{
    Animation& animation = *MakeAnimation({MakeClip("walk", kWrapLoop, 1.0f)});
    animation.SetCullingType(Animation::kCullBasedOnRenderers);
    animation.AwakeAfterLoad(kAwakeActivated);
    animation.Play("walk", Animation::kStopLayer);
    for (int i = 0; i < 4; ++i)
        Advance(0.125);
    EXPECT_FALSE(animation.GetManagerNode().IsLinked());
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_EQ(PositionX(animation), 0.0f);

    // The same component starts moving once the culling type no longer needs a renderer and it is
    // added to the manager. One step is enough to leave x = 0.
    animation.SetCullingType(Animation::kCullAlwaysAnimate);
    animation.AddToManager();
    Advance(0.125);
    EXPECT_GT(PositionX(animation), 0.0f);
}

class LegacyAnimationCullingTest : public LegacyAnimationTest
{
protected:
    // The culling test adds MeshRenderer by class name, so the rendering classes have to be
    // registered as well as those the base fixture sets up.
    void RegisterExtraClasses() override
    {
        RegisterRenderingClasses();
        RegisterMeshRenderingClasses();
    }
};

// A renderer anywhere below the animation decides: the animation runs (and
// samples at once) when one becomes visible, stops when the last one goes,
// and forgets a destroyed one.
TEST_F(LegacyAnimationCullingTest, RenderersBecomingVisibleStartAndStopTheAnimation)
{
    // Four seconds keep the whole test inside the first pass, so x, which follows the clip time at
    // one unit per second, can be compared without wrapping.
    Animation& animation = *MakeAnimation({MakeClip("walk", kWrapLoop, 4.0f)});
    GameObject& owner = *animation.GetGameObjectPtr();
    GameObject* body = AddChild(owner, "Body");
    // Placed two levels below the animation, so its renderer shows that visibility is gathered
    // from the whole hierarchy and not just from direct children.
    GameObject* hand = AddChild(*body, "Hand");
    auto* near = static_cast<Renderer*>(Kelto::AddComponent(*body, "MeshRenderer", nullptr));
    auto* far = static_cast<Renderer*>(Kelto::AddComponent(*hand, "MeshRenderer", nullptr));
    ASSERT_TRUE(near && far);
    animation.SetCullingType(Animation::kCullBasedOnRenderers);
    animation.AwakeAfterLoad(kAwakeActivated);
    animation.Play("walk", Animation::kStopLayer);
    Advance(0.5);
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_EQ(PositionX(animation), 0.0f) << "nothing seen, nothing animated";

    // No Advance follows before the checks, so x = 0.5 must come from a sample taken inside this
    // call. It also shows that the state covers the half second spent hidden.
    far->BecameVisible();
    EXPECT_TRUE(animation.IsVisible());
    EXPECT_TRUE(animation.GetManagerNode().IsLinked());
    EXPECT_FLOAT_EQ(PositionX(animation), 0.5f) << "sampled when it came into view";
    Advance(0.5);
    EXPECT_FLOAT_EQ(PositionX(animation), 1.0f);

    // The second renderer is reported visible before the first goes, so the number of visible ones
    // never falls to zero in between and the animation keeps running.
    near->BecameVisible();
    far->BecameInvisible();
    EXPECT_TRUE(animation.IsVisible()) << "one renderer still seen";
    near->BecameInvisible();
    EXPECT_FALSE(animation.IsVisible());
    Advance(0.5);
    EXPECT_FLOAT_EQ(PositionX(animation), 1.0f) << "stopped with the last renderer";

    // Destroyed while still visible and with no BecameInvisible call of its own from the test. If
    // its visibility were kept, the animation would stay visible with nothing on screen.
    far->BecameVisible();
    Kelto::DestroyObjectChecked(far, false);
    EXPECT_FALSE(animation.IsVisible()) << "a destroyed renderer no longer counts";
    near->BecameVisible();
    EXPECT_TRUE(animation.IsVisible());
}

TEST_F(LegacyAnimationTest, NonLegacyClipsGetNoStateAndWarnOnEveryLookup)
{
    AnimationClip* generic = MakeClip("humanoid", kWrapLoop, 1.0f);
    // Set before the component is built, so the clip is already non-legacy when states are made
    // and the state count stays 0.
    generic->SetAnimationType(AnimationClip::kGeneric);
    Animation& animation = *MakeAnimation({generic});
    EXPECT_EQ(animation.GetStateCount(), 0);
    // Drops what building the component logged, so the warning found below can only come from the
    // lookup itself.
    logs.clear();
    EXPECT_EQ(animation.FindState("humanoid"), nullptr);
    EXPECT_TRUE(HasLog(logs, "The AnimationClip 'humanoid' used by the Animation component"));
    EXPECT_FALSE(animation.GetManagerNode().IsLinked());
}

// Weights are normalised within the lowest layer, and a higher layer takes its share first. For
// example, 0.3 on layer 1 over 1 on layer 0 gives 0.3 * 1 + 0.7 * 0 = 0.3, while two equal weights
// on one layer give (1 + 0) / 2 = 0.5.
TEST_F(LegacyAnimationTest, LayerWeightsBlendAndNormalise)
{
    const float s = std::sqrt(0.5f);
    // A 90 degree turn about y: sine and cosine of the half angle, 45 degrees, are both sqrt(0.5).
    // Negating all four components names the same orientation.
    const Quaternionf quarter(0.0f, s, 0.0f, s);
    const Quaternionf negated(0.0f, -s, 0.0f, -s);
    struct StateSetup
    {
        bool enabled;
        float weight;
        int32_t layer;
    };
    // Clip "a" holds x = 1 turned a quarter; clip "b" x = 0 with the same
    // turn written with the opposite sign.
    struct Row
    {
        const char* what;
        StateSetup a, b;
        float x;
    } rows[] = {
        {"one state at 0.3 takes full weight", {true, 0.3f, 0}, {false, 0.0f, 0}, 1.0f},
        {"two at 1 on one layer share", {true, 1.0f, 0}, {true, 1.0f, 0}, 0.5f},
        {"0.3 on layer 1 over 1 on layer 0", {true, 0.3f, 1}, {true, 1.0f, 0}, 0.3f},
        {"layer 1 at full weight hides layer 0", {true, 1.0f, 1}, {true, 1.0f, 0}, 1.0f},
    };
    for (const Row& row : rows)
    {
        // Each row gets a fresh component, so no weight, layer or pose carries over from the row
        // before.
        Animation& animation =
            *MakeAnimation({MakePoseClip("a", 1.0f, quarter), MakePoseClip("b", 0.0f, negated)}, row.what);
        const auto setUp = [&](const char* name, const StateSetup& setup) {
            AnimationState& state = *animation.FindState(name);
            state.SetEnabled(setup.enabled);
            state.SetWeightImmediate(setup.weight);
            state.SetLayer(setup.layer);
        };
        setUp("a", row.a);
        setUp("b", row.b);
        // Sampled directly, without moving the clock, so the result depends only on the weights
        // and layers just set and both clips are read at their start.
        animation.Sample();
        const Transform& transform = *animation.GetGameObjectPtr()->GetTransform();
        EXPECT_NEAR(transform.GetLocalPosition().x, row.x, 1e-5f) << row.what;
        // Opposite-sign rotations blend to the same orientation.
        const Quaternionf q = transform.GetLocalRotation();
        // The dot product with the quarter turn, whose x and z are zero. It is 1 or -1 for the
        // same orientation, hence the fabs. Adding the two inputs without aligning their signs
        // would cancel them to zero.
        EXPECT_NEAR(std::fabs(q.y * s + q.w * s), 1.0f, 1e-5f) << row.what;
    }
}

TEST_F(LegacyAnimationTest, SortedStatesPutHigherLayersFirstThenNamesDescending)
{
    Animation& animation = *MakeAnimation({MakeClip("a", kWrapLoop, 1.0f), MakeClip("ab", kWrapLoop, 1.0f),
                                           MakeClip("b", kWrapLoop, 1.0f), MakeClip("c", kWrapLoop, 1.0f)});
    animation.FindState("a")->SetLayer(2);
    // Playing b does not move it forward: it still sorts between c and ab on layer 0. Only a,
    // raised to layer 2, goes ahead of its name order.
    animation.Play("b", Animation::kStopAllLayers);
    Advance(0.125);
    std::vector<std::string> order;
    for (int32_t i = 0; i < animation.GetStateCount(); ++i)
        order.push_back(animation.GetStateAtIndex(i)->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b", "ab"}));
}

// --- The manager --------------------------------------------------------

TEST_F(LegacyAnimationTest, ManagerPassCases)
{
    // Animate-physics components run in the fixed list only.
    Animation& physics = *MakeAnimation({MakeClip("p", kWrapLoop, 4.0f)}, "Physics");
    // Set before the component is added, since the flag decides which of the manager's lists it
    // joins.
    physics.SetAnimatePhysics(true);
    physics.AddToManager();
    Animation& first = *MakeAnimation({MakeClip("f", kWrapLoop, 4.0f)}, "First");
    Animation& second = *MakeAnimation({MakeClip("s", kWrapLoop, 4.0f)}, "Second");
    AnimationManager& manager = *GetAnimationManager();
    EXPECT_TRUE(physics.GetManagerNode().IsLinked());
    EXPECT_EQ(manager.GetFixedUpdateList().First(), &physics.GetManagerNode());
    physics.Play("p", Animation::kStopLayer);
    first.Play("f", Animation::kStopLayer);
    second.Play("s", Animation::kStopLayer);
    // Advance here runs the normal pass and not the fixed one, so the physics component stays at 0
    // although it is playing.
    Advance(0.5);
    EXPECT_EQ(PositionX(physics), 0.0f);
    EXPECT_FLOAT_EQ(PositionX(first), 0.5f);

    // An event of the first component disables the second during the pass:
    // the second is not advanced; enabling it again from the next event
    // links it at the end, advanced from the next pass on.
    AddEvent(*first.FindState("f")->GetClip(), 1.0f, "DisableSecond");
    AddEvent(*first.FindState("f")->GetClip(), 2.0f, "EnableSecond");
    first.FindState("f")->ClipChanged(first.FindState("f")->GetClip());
    hooks["DisableSecond"] = [&](AnimationEvent&, AnimationState*) { second.SetEnabled(false); };
    hooks["EnableSecond"] = [&](AnimationEvent&, AnimationState*) { second.SetEnabled(true); };
    // The clock reaches 1.0 exactly and the event fires in this pass. The first component comes
    // before the second in the list, so the second is unlinked before its turn and stays at x =
    // 0.5.
    Advance(0.5);
    EXPECT_FALSE(second.GetManagerNode().IsLinked());
    EXPECT_FLOAT_EQ(PositionX(second), 0.5f);
    Advance(1.0);
    EXPECT_TRUE(second.GetManagerNode().IsLinked());
    // End is the list's sentinel, so its previous node is the last member.
    EXPECT_EQ(manager.GetUpdateList().End()->previous, &second.GetManagerNode());
    EXPECT_FLOAT_EQ(PositionX(second), 0.5f);
    // The second was last advanced at 0.5 and the clock is now 2.5, so this single step adds 2.0
    // to its time.
    Advance(0.5);
    EXPECT_FLOAT_EQ(PositionX(second), 2.5f) << "the state covers all the time since it was last advanced";
}

TEST_F(LegacyAnimationTest, NetworkProviderBuildsStatesBeforePacking)
{
    // Built by hand, with the clips added straight to the list, so that no state exists before the
    // provider is called.
    GameObject* gameObject = Kelto::CreateGameObject("Networked", {"Transform", "Animation"});
    Animation& animation = *gameObject->QueryComponent<Animation>();
    animation.SetPlayAutomatically(false);
    animation.GetClips().push_back(PPtr<AnimationClip>(MakeClip("a", kWrapLoop, 1.0f)));
    animation.GetClips().push_back(PPtr<AnimationClip>(MakeClip("b", kWrapLoop, 1.0f)));
    IAnimationStateNetworkProvider& provider = *GetAnimationStateNetworkProvider();
    ASSERT_TRUE(animation.GetStates().empty());
    NetworkAnimationState records[2];
    provider.PackNetworkStates(animation, records, 2);
    EXPECT_EQ(animation.GetStates().size(), 2u);
    // The fields are enabled, weight and time, and records match states by index, so this one
    // belongs to clip b.
    records[1] = NetworkAnimationState{true, 0.5f, 0.75f};
    provider.UnpackNetworkStates(animation, records, 2);
    EXPECT_TRUE(animation.GetStates()[1]->GetEnabled());
    EXPECT_EQ(animation.GetStates()[1]->GetWeight(), 0.5f);
    EXPECT_FLOAT_EQ(float(animation.GetStates()[1]->GetTime()), 0.75f);
}
} // namespace
