// Controller records and evaluation on generic Animators: the clip set's
// leaf capacity, record shapes per avatar kind, each frame of a cross-fade
// against the two clips sampled and blended plainly (clip infos included),
// interruption, a synced layer, an additive layer (also of a clip without
// start values), pending defaults and integer tables.
#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerEvaluation.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Testing/GenericAnimator.h"
#include "Runtime/Animation/Vorlix/Testing/HumanoidFixture.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vorlix
{
namespace controller_tests
{
using builder::BlendTreeNodeDesc;
using builder::ControllerDesc;
using builder::LayerDesc;
using builder::MotionSetDesc;
using builder::StateDesc;
using builder::StateMachineDesc;
using builder::TransitionDesc;
using builder::ValueDesc;

// These IDs tie the parts together: a clip's curves, the controller's parameters and the
// animator's values are matched by them.
const uint32_t kGo = NameID("Go");
const uint32_t kAlt = NameID("Alt");
const uint32_t kWeight = NameID("Weight");
const uint32_t kHips = NameID("Hips.T");
const uint32_t kSpin = NameID("Hips.Q");
const uint32_t kIdle = NameID("Idle"); // animated by no clip
const uint32_t kAmmo = NameID("Ammo");

// A clip of the given length whose float, position and rotation curves are
// the plain functions below of clip time, phase-shifted by `phase`.
struct PlainClip
{
    float length;
    float phase;
    // Only passed on to the clip's settings. The functions below do not wrap or clamp, so whoever
    // calls them must first bring the time into the clip.
    bool loop;

    // The phase shifts both the wave and its offset, so the clips differ in value already at time
    // 0 and a mix-up between them is visible.
    float Float(float t) const { return 1.5f * std::sin(2.0f * t + phase) + phase; }
    float4 Position(float t) const { return float4(t + phase, std::cos(t * 3.0f) * phase, 0.5f * t * t, 0.0f); }
    float4 Rotation(float t) const { return AxisAngle(0.0f, 1.0f, 0.0f, 0.8f * t + phase); }
};

AnimationCurve Sampled(const std::function<float(float)>& f, float length)
{
    std::vector<float> times, values;
    // Running up to and including 40 places a sample on both ends of the clip. For a length of 2
    // the samples are 0.05 s apart.
    for (int k = 0; k <= 40; ++k)
    {
        const float t = length * float(k) / 40.0f;
        times.push_back(t);
        values.push_back(f(t));
    }
    return builder::SmoothCurve(times, values);
}

// Adds one float, three position lanes and four rotation lanes, eight curves in all. The caller
// owns the result and destroys it with DestroyClipMuscleConstant.
ClipMuscleConstant* BuildPlainClip(const PlainClip& c, memory::Allocator& allocator)
{
    builder::MuscleClipBuilder clip(0.0f, c.length);
    clip.Settings().m_LoopTime = c.loop;
    using builder::CurveEncoding;
    clip.AddGenericCurve(kWeight, Sampled([&](float t) { return c.Float(t); }, c.length), CurveEncoding::Streamed);
    // Lane 0 carries the ID of the value itself. The other lanes get kHips + 101 and kHips + 102,
    // which stand for no value of their own, so the lanes have to be added one after another in
    // this order.
    for (int lane = 0; lane < 3; ++lane)
        clip.AddGenericCurve(lane == 0 ? kHips : kHips + 100 + lane,
                             Sampled([&, lane](float t) { return c.Position(t)[lane]; }, c.length),
                             CurveEncoding::Streamed);
    // The four components are smoothed separately, so between samples the quaternion is only
    // nearly of unit length. This is one reason why the tests compare with a tolerance.
    for (int lane = 0; lane < 4; ++lane)
        clip.AddGenericCurve(lane == 0 ? kSpin : kSpin + 100 + lane,
                             Sampled([&, lane](float t) { return c.Rotation(t)[lane]; }, c.length),
                             CurveEncoding::Streamed);
    return clip.Build(allocator);
}

// The curves read back as the clip holds them (a smooth curve through 41
// samples): the reference samples the clip's own source curves.
struct Reference
{
    float value;
    float4 position;
    float4 rotation;
};

// Evaluates the source functions, not the clip, so an error in building or sampling cannot hide in
// the reference. For the looping clip 0 after 1.125 s the caller has to pass 0.125.
Reference Plain(const PlainClip& c, float clipTime)
{
    // The streamed curves interpolate the samples; at 41 samples over the
    // clip the plain functions stay within the tolerance used below.
    return {c.Float(clipTime), c.Position(clipTime), c.Rotation(clipTime)};
}

Reference Mix(const Reference& a, const Reference& b, float w)
{
    // q and -q are the same rotation. Turning b to a's side makes the blend take the shorter way
    // round.
    const float4 q = Dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation;
    float4 r = a.rotation * (1.0f - w) + q * w;
    // A weighted sum of unit quaternions is shorter than 1: two at right angles mixed half and
    // half have length 0.707. After the flip the dot product is not negative, so the length cannot
    // reach 0 and the division is defined for weights from 0 to 1.
    r = r * (1.0f / std::sqrt(Dot(r, r)));
    return {a.value * (1 - w) + b.value * w, a.position * (1 - w) + b.position * w, r};
}

::testing::AssertionResult Matches(const ValueArray& out, const Reference& r, float epsilon)
{
    // Index 0 of each type is the animated value, following the order of kDynamicValues. The float
    // at index 1 is left out because no clip drives it.
    if (std::fabs(out.m_FloatValues[0] - r.value) > epsilon)
        return ::testing::AssertionFailure() << "float " << out.m_FloatValues[0] << " vs " << r.value;
    if (auto near = Near4(out.m_PositionValues[0], r.position, epsilon, 3); !near)
        return near << " (position)";
    // Compared as rotations rather than lane by lane, since the sign of the quaternion may differ
    // between the two sides.
    if (auto same = SameRotation(out.m_QuaternionValues[0], r.rotation, epsilon); !same)
        return same << " (rotation)";
    return ::testing::AssertionSuccess();
}

// A state with a single leaf, hence one clip. The entry selects the clip and also goes into the
// state's name, so two calls with the same entry give the same name ID.
StateDesc Plays(uint32_t entry, std::vector<TransitionDesc> transitions = {})
{
    StateDesc state;
    state.nameID = NameID("S" + std::to_string(entry));
    state.pathID = state.nameID;
    state.motionSets = {MotionSetDesc{{BlendTreeNodeDesc::Leaf(100 + entry)}, entry}};
    state.transitions = std::move(transitions);
    return state;
}

// Fires once the bool is true. The duration counts in the source state's normalized time, not in
// seconds: 0.5 on clip 0, which lasts 1 s, is half a second. With atomic false the running
// transition can be interrupted.
TransitionDesc OnBool(uint32_t destination, uint32_t parameter, float duration, bool atomic = true)
{
    TransitionDesc t;
    t.destination = destination;
    t.conditions = {{kConditionIfTrue, parameter, 0.0f, 0.0f}};
    t.duration = duration;
    t.atomic = atomic;
    return t;
}

// The order here fixes the indices used throughout: float 0 is kWeight and float 1 is kIdle, while
// position, quaternion and int each have index 0.
const ValueDesc kDynamicValues[] = {{kWeight, ValueType::Float},
                                    {kIdle, ValueType::Float},
                                    {kHips, ValueType::Position},
                                    {kSpin, ValueType::Quaternion},
                                    {kAmmo, ValueType::Int}};

// Owns three clips, and for tests that call Make also a controller and an animator on top of them.
// Tests of single records use just the allocator and leave the animator empty.
class ControllerTest : public VorlixTest
{
protected:
    // Clips 0 (length 1, looping), 1 (length 2), 2 (length 1.5, looping).
    void SetUp() override
    {
        // Length, phase and looping all vary, so playing the wrong clip or wrapping one that
        // should stop gives a different value.
        m_Plain = {{1.0f, 0.0f, true}, {2.0f, 0.7f, false}, {1.5f, -0.4f, true}};
        for (const PlainClip& c : m_Plain)
            m_Clips.push_back(BuildPlainClip(c, m_Allocator));
    }
    void TearDown() override
    {
        // The animator was constructed from the controller and the clips, so it goes first.
        m_Animator.reset();
        // Tests that do not call Make arrive here with a null controller, so this call has to
        // accept null.
        DestroyControllerConstant(m_Controller, m_Allocator);
        for (ClipMuscleConstant* clip : m_Clips)
            DestroyClipMuscleConstant(clip, m_Allocator);
        VorlixTest::TearDown();
    }

    // Overwrites m_Controller without destroying the old one. A test that calls this repeatedly
    // must reset the animator, destroy the controller and clear the pointer in between.
    testing::GenericAnimator& Make(const ControllerDesc& desc)
    {
        m_Controller = builder::BuildController(desc, m_Allocator);
        // A vector of pointers does not convert to a vector of pointers to const, so the list is
        // copied.
        std::vector<const ClipMuscleConstant*> clips(m_Clips.begin(), m_Clips.end());
        m_Animator = std::make_unique<testing::GenericAnimator>(*m_Controller, clips, kDynamicValues, m_Allocator);
        return *m_Animator;
    }
    void SetBool(uint32_t id, bool value)
    {
        const ValueArrayConstant& p = *m_Controller->m_Values;
        // Two lookups: the ID gives the entry in the parameter list, and the entry gives the place
        // in the bool array. The ID must belong to the controller, because the result of the
        // search is used as an index directly. The change takes effect in the next Step.
        m_Animator->Parameters().m_BoolValues[p.m_ValueArray[FindValueIndex(&p, id)].m_Index] = value;
    }

    std::vector<PlainClip> m_Plain;
    std::vector<ClipMuscleConstant*> m_Clips;
    ControllerConstant* m_Controller = nullptr;
    std::unique_ptr<testing::GenericAnimator> m_Animator;
};

// Describes one machine: state 0 goes to state 1 on kGo, and any state goes to state 2 on kAlt.
// The argument applies to the first transition alone and decides whether the second may break into
// it.
ControllerDesc CrossFade(bool atomic = true)
{
    ControllerDesc desc;
    desc.parameters = {{kGo, ValueType::Bool}, {kAlt, ValueType::Bool}};
    StateMachineDesc machine;
    machine.states = {Plays(0, {OnBool(1, kGo, 0.5f, atomic)}), Plays(1), Plays(2)};
    machine.anyStateTransitions = {OnBool(2, kAlt, 0.5f)};
    desc.stateMachines = {machine};
    desc.layers = {LayerDesc{0}};
    return desc;
}

TEST_F(ControllerTest, CrossFadeEqualsThePlainBlendOfBothClipsEachFrame)
{
    testing::GenericAnimator& animator = Make(CrossFade());
    // Float 1 is animated by no clip. A default other than 0 tells a value that was filled in from
    // one that was merely zeroed.
    animator.Defaults().m_FloatValues[1] = 7.0f;
    // An eighth is exact in binary, so the times computed below carry no accumulated rounding of
    // their own.
    const float dt = 0.125f;
    const int start = 6; // the frame in which the transition fires
    // Noted after Make, so that building the animator is not counted and the final comparison
    // covers the stepping alone.
    const size_t allocations = m_Allocator.TotalAllocations();
    for (int frame = 1; frame <= 16; ++frame)
    {
        SCOPED_TRACE(frame);
        // Set before Step, so the transition already fires within this frame and k = 0 belongs to
        // it.
        if (frame == start)
            SetBool(kGo, true);
        animator.Step(dt);
        // Clip 0 plays from 0 at one normalized unit a second; from the
        // firing frame clip 1 runs from 0 over 2 s while the blend rises 0.25
        // a frame (0.125 of clip 0's time over a duration of 0.5).
        const int k = frame - start;
        const float timeA = std::fmod(dt * float(frame), 1.0f);
        const float timeB = std::min(dt * float(k), 2.0f);
        const float blend = k < 0 ? 0.0f : std::min(0.25f * float(k), 1.0f);
        Reference expected = Plain(m_Plain[0], timeA);
        // From k = 4 the blend stays at 1 and the mix equals clip 1, so the same formula also
        // covers the frames after the transition.
        if (k >= 0)
            expected = Mix(expected, Plain(m_Plain[1], timeB), blend);
        EXPECT_TRUE(Matches(animator.Output(), expected, 2e-4f));
        EXPECT_EQ(animator.Output().m_FloatValues[1], 7.0f) << "a value no clip animates takes its default";

        const ControllerWorkspace& workspace = animator.Workspace();
        // Both states are sampled from the firing frame to the one that ends
        // the transition (k = 4, clip 0 then at weight 0).
        const int expectedInfos = k < 0 || k > 4 ? 1 : 2;
        ASSERT_EQ(workspace.m_ClipInfoCount, expectedInfos);
        const ClipInfo& first = workspace.m_ClipInfos[0];
        // Once the transition is over, clip 1 is the sole entry and moves to the front of the
        // list. The checks below expect clip 0 there, hence the continue.
        if (k > 4)
        {
            EXPECT_EQ(first.m_ClipIndex, 1);
            EXPECT_NEAR(first.m_Time, timeB, 1e-5f);
            EXPECT_EQ(first.m_Weight, 1.0f);
            continue;
        }
        EXPECT_EQ(first.m_ClipIndex, 0);
        EXPECT_NEAR(first.m_Time, timeA, 1e-5f);
        // Both times are wrapped on their own: at frame 8 the previous time is 0.875 and the
        // current one 0. The previous time may therefore be the larger.
        EXPECT_NEAR(first.m_PreviousTime, std::fmod(dt * float(frame - 1), 1.0f), 1e-5f);
        EXPECT_NEAR(first.m_Weight, 1.0f - blend, 1e-6f);
        if (expectedInfos == 2)
        {
            const ClipInfo& second = workspace.m_ClipInfos[1];
            EXPECT_EQ(second.m_ClipIndex, 1);
            EXPECT_EQ(second.m_LayerIndex, 0);
            EXPECT_NEAR(second.m_Time, timeB, 1e-5f);
            EXPECT_NEAR(second.m_Weight, blend, 1e-6f);
        }
    }
    EXPECT_EQ(m_Allocator.TotalAllocations(), allocations) << "evaluation allocates nothing";
}

TEST_F(ControllerTest, InterruptionBlendsTheFrozenResultWithTheNewDestination)
{
    // The non-atomic cross-fade is needed here, as the running transition must let the any-state
    // transition in.
    testing::GenericAnimator& animator = Make(CrossFade(false));
    const float dt = 0.125f;
    SetBool(kGo, true);
    animator.Step(dt); // fires toward state 1
    // The second step raises the blend to 0.25, so the result about to be frozen is a real mixture
    // of clips 0 and 1.
    animator.Step(dt);
    ASSERT_TRUE(animator.Controller().m_StateMachineMemory[0]->m_InTransition);
    // Copied by value, because the next Step writes new results to the same output.
    Reference previous{animator.Output().m_FloatValues[0], animator.Output().m_PositionValues[0],
                       animator.Output().m_QuaternionValues[0]};
    SetBool(kAlt, true); // the any-state transition to state 2 interrupts
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        animator.Step(dt);
        const StateMachineMemory& machine = *animator.Controller().m_StateMachineMemory[0];
        ASSERT_TRUE(machine.m_InInterruptedTransition);
        // The machine still names state 0 as current, although what is blended is the stored
        // result and not that state's clip.
        EXPECT_EQ(machine.m_CurrentStateIndex, 0u);
        EXPECT_EQ(machine.m_NextStateIndex, 2u);
        // Clip 2 starts at 0 and runs 0.125 s a frame over its 1.5 s; the new
        // blend rises 0.25 a frame; the frozen part is last frame's result.
        const float blend = 0.25f * float(k);
        // At k = 0 the blend is 0 and the output must stay as it was, so the interruption causes
        // no jump. Later frames mix with the result of the frame before: k = 2 takes half of k =
        // 1's output and half of clip 2 at 0.25 s.
        const Reference expected = Mix(previous, Plain(m_Plain[2], dt * float(k)), blend);
        EXPECT_TRUE(Matches(animator.Output(), expected, 2e-4f));
        ASSERT_EQ(animator.Workspace().m_ClipInfoCount, 1) << "the current state is not sampled";
        EXPECT_EQ(animator.Workspace().m_ClipInfos[0].m_ClipIndex, 2);
        // The reference moves along with the output, since each frame's result is the starting
        // point of the next mix.
        previous = {animator.Output().m_FloatValues[0], animator.Output().m_PositionValues[0],
                    animator.Output().m_QuaternionValues[0]};
    }
}

TEST_F(ControllerTest, AdditiveLayerAddsItsClipRelativeToItsStart)
{
    ControllerDesc desc = CrossFade();
    StateMachineDesc additive;
    additive.states = {Plays(2)};
    desc.stateMachines.push_back(additive);
    // Second state machine, its motion set 0, added on top at half weight.
    desc.layers.push_back(LayerDesc{1, 0, kLayerAdditive, 0.5f});
    testing::GenericAnimator& animator = Make(desc);
    // Five frames reach 0.625 s, which is inside both clips, so neither time needs wrapping.
    for (int frame = 1; frame <= 5; ++frame)
    {
        SCOPED_TRACE(frame);
        animator.Step(0.125f);
        const float t = 0.125f * float(frame);
        const Reference base = Plain(m_Plain[0], t);
        const Reference clip = Plain(m_Plain[2], t), start = Plain(m_Plain[2], 0.0f);
        // In the first frame (t = 0.125) the base is about 0.371. Clip 2 has risen from -0.984 to
        // -0.624, a difference of 0.360, and half of that gives 0.551 in total. Adding the clip's
        // plain value instead would pull the result down.
        EXPECT_NEAR(animator.Output().m_FloatValues[0], base.value + 0.5f * (clip.value - start.value), 2e-4f);
        EXPECT_TRUE(Near4(animator.Output().m_PositionValues[0],
                          base.position + (clip.position - start.position) * 0.5f, 2e-4f, 3));
    }
}

TEST_F(ControllerTest, AdditiveClipWithoutStartValuesAddsNothing)
{
    // Files may leave a clip's value deltas out; the additive layer then has
    // no reference to subtract and must not add the clip whole.
    const uint32_t deltaCount = m_Clips[2]->m_ValueArrayDeltaCount;
    ValueDelta* deltas = m_Clips[2]->m_ValueArrayDelta.Get();
    m_Clips[2]->m_ValueArrayDeltaCount = 0;
    m_Clips[2]->m_ValueArrayDelta = nullptr;
    ControllerDesc desc = CrossFade();
    StateMachineDesc additive;
    additive.states = {Plays(2)};
    desc.stateMachines.push_back(additive);
    // Full weight makes a clip that is wrongly added whole show at full size.
    desc.layers.push_back(LayerDesc{1, 0, kLayerAdditive, 1.0f});
    testing::GenericAnimator& animator = Make(desc);
    for (int frame = 1; frame <= 3; ++frame)
    {
        animator.Step(0.125f);
        EXPECT_TRUE(Matches(animator.Output(), Plain(m_Plain[0], 0.125f * float(frame)), 2e-4f));
    }
    // Put back before TearDown destroys the clip, so the array is released along with it.
    m_Clips[2]->m_ValueArrayDeltaCount = deltaCount;
    m_Clips[2]->m_ValueArrayDelta = deltas;
}

TEST_F(ControllerTest, SyncedLayerTimingFollowsItsWeightOnlyWhenAsked)
{
    // The weight changes the timing just when affectsTiming is set. With full weight the shared
    // state lasts as long as clip 1, 2 s, so half a second is 0.25 in normalized time and clip 0
    // stands at 0.25 s. In the other two cases clip 0's own length of 1 s sets the pace.
    const struct
    {
        bool affectsTiming;
        float weight;
        float expectedTime; // clip 0's time after one frame of 0.5 s
    } cases[] = {{true, 0.0f, 0.5f}, {false, 1.0f, 0.5f}, {true, 1.0f, 0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.affectsTiming);
        ControllerDesc desc;
        StateMachineDesc machine;
        machine.motionSetCount = 2;
        machine.states = {Plays(0)};
        // Both layers run the same state of the same machine: layer 0 plays motion set 0 with clip
        // 0, layer 1 plays motion set 1 with clip 1.
        machine.states[0].motionSets.push_back(MotionSetDesc{{BlendTreeNodeDesc::Leaf(101)}, 1});
        desc.stateMachines = {machine};
        desc.layers = {LayerDesc{0}, LayerDesc{0, 1, kLayerOverride, c.weight, c.affectsTiming}};
        testing::GenericAnimator& animator = Make(desc);
        animator.Step(0.5f);
        // The synced layer's state lasts 2 s; with its full weight in the timing
        // the shared normalized time runs at half speed.
        ASSERT_EQ(animator.Workspace().m_ClipInfoCount, 2);
        EXPECT_NEAR(animator.Workspace().m_ClipInfos[0].m_Time, c.expectedTime, 1e-5f);
        const Reference layer0 = Plain(m_Plain[0], c.expectedTime);
        // At weight 1 the override layer replaces the output with clip 1, so layer 0 alone is no
        // reference there.
        if (c.weight == 0.0f)
        {
            EXPECT_TRUE(Matches(animator.Output(), layer0, 2e-4f)) << "a synced layer at weight 0 adds nothing";
        }
        // The animator goes before the controller it was built on. Clearing the pointer afterwards
        // keeps TearDown from destroying the last controller a second time.
        m_Animator.reset();
        DestroyControllerConstant(m_Controller, m_Allocator);
        m_Controller = nullptr;
    }
}

TEST_F(ControllerTest, IntegerValuesReadTheirTableWithinItsLength)
{
    // An integer curve's sampled value picks a table entry; past the table the
    // default stays.
    const int32_t table[] = {10, 20, 30};
    ClipSetEntry entry;
    // Maps int value 0 to curve 0, so the single sampled float passed below is what picks the
    // table entry.
    uint16_t intMap[] = {0};
    entry.m_IntIndices = intMap;
    entry.m_IntegerValueTable = reinterpret_cast<const uint8_t*>(table);
    // The size is in bytes, 12 here. With the entry size of 4 passed to ValuesFromClip this makes
    // three entries, indices 0 to 2.
    entry.m_IntegerValueTableSize = sizeof table;
    const ValueDesc ints[] = {{kAmmo, ValueType::Int}};
    ValueArrayConstant* constant = builder::BuildValueArrayConstant(ints, m_Allocator);
    ValueArray* defaults = CreateValueArray(*constant, m_Allocator);
    ValueArray* target = CreateValueArray(*constant, m_Allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, m_Allocator);
    // A negative default cannot be confused with a table entry or with a zeroed target.
    defaults->m_IntValues[0] = -5;
    const struct
    {
        float sampled;
        int32_t expected;
    } cases[] = {{0.0f, 10}, {2.0f, 30}, {2.9f, 30}, {3.0f, -5}, {70000.0f, -5}, {-1.0f, 10}};
    for (const auto& c : cases)
    {
        ValuesFromClip(*defaults, &c.sampled, entry, 4, *target, *mask);
        EXPECT_EQ(target->m_IntValues[0], c.expected) << c.sampled;
        // The mask is set even where the default was kept: the value counts as written by the clip
        // in both cases.
        EXPECT_TRUE(mask->m_IntValues[0]);
    }
    DestroyValueArrayMask(mask, m_Allocator);
    DestroyValueArray(target, m_Allocator);
    DestroyValueArray(defaults, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
}

TEST_F(ControllerTest, ClipSetLeafCapacityCountsWhatOneLayerBlends)
{
    auto leaves = [](uint32_t n) {
        std::vector<BlendTreeNodeDesc> nodes;
        for (uint32_t i = 0; i < n; ++i)
            nodes.push_back(BlendTreeNodeDesc::Leaf(100 + i));
        return nodes;
    };
    // Trees are flat lists in which children are named by index. The root sits at 0 and its n
    // leaves at 1 to n.
    auto oneD = [&](uint32_t n) {
        BlendTreeNodeDesc root;
        for (uint32_t i = 0; i < n; ++i)
        {
            root.children.push_back(1 + i);
            root.thresholds.push_back(float(i));
        }
        std::vector<BlendTreeNodeDesc> nodes = {root};
        for (const BlendTreeNodeDesc& leaf : leaves(n))
            nodes.push_back(leaf);
        return nodes;
    };
    auto twoD = [&](uint32_t n) {
        // Takes over the child indices of the 1D root and replaces its thresholds by positions.
        // The points (i, i * i) are distinct and no three of them lie on one line.
        BlendTreeNodeDesc root = oneD(n)[0];
        root.type = FreeformCartesian2D;
        root.thresholds.clear();
        for (uint32_t i = 0; i < n; ++i)
            root.positions.push_back(Vector2f(float(i), float(i * i)));
        std::vector<BlendTreeNodeDesc> nodes = {root};
        for (const BlendTreeNodeDesc& leaf : leaves(n))
            nodes.push_back(leaf);
        return nodes;
    };
    // A 1D tree of two 2D trees of three leaves each: two neighbours, 6 leaves.
    std::vector<BlendTreeNodeDesc> nested;
    {
        BlendTreeNodeDesc root;
        // Indices follow from the layout built below: the first inner tree is node 1 with leaves 2
        // to 4, the second is node 5 with leaves 6 to 8.
        root.children = {1, 5};
        root.thresholds = {0, 1};
        nested.push_back(root);
        for (int sub = 0; sub < 2; ++sub)
        {
            BlendTreeNodeDesc inner = twoD(3)[0];
            // Read before the push, so it is the index the inner node is about to get, and its
            // leaves follow directly behind it.
            const uint32_t base = uint32_t(nested.size());
            inner.children = {base + 1, base + 2, base + 3};
            nested.push_back(inner);
            for (const BlendTreeNodeDesc& leaf : leaves(3))
                nested.push_back(leaf);
        }
    }
    // The capacity is the largest number of leaves one state can blend, doubled because a
    // transition plays two states. A 1D tree blends two neighbours however many children it has,
    // so four leaves give 2 * 2 = 4. A 2D tree may use all of its leaves: 5 * 2 = 10. The nested
    // tree has two neighbours of three leaves each, giving 6 * 2 = 12.
    const struct
    {
        const char* name;
        std::vector<BlendTreeNodeDesc> tree;
        uint32_t capacity;
    } cases[] = {{"single clips", leaves(1), 2}, {"1D of leaves", oneD(4), 4}, {"2D of five leaves", twoD(5), 10},
                 {"1D of two 2D trees", nested, 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerDesc desc;
        StateMachineDesc machine;
        StateDesc state;
        state.motionSets = {MotionSetDesc{c.tree, 0}};
        // The other state has a single leaf. The capacity must follow the larger state and neither
        // the first one nor the sum of both.
        machine.states = {Plays(0), state};
        desc.stateMachines = {machine};
        desc.layers = {LayerDesc{}, LayerDesc{0}}; // the first layer has no state machine
        ControllerConstant* controller = builder::BuildController(desc, m_Allocator);
        ControllerClipSet* set = CreateControllerClipSet(*controller, 3, m_Allocator);
        EXPECT_EQ(set->m_LeafCapacity, c.capacity);
        // The layer without a state machine is still counted as a layer, though it adds no leaves.
        EXPECT_EQ(set->m_LayerCount, 2u);
        // A new set starts out unbound: -1 marks an entry without a clip, and likewise an index or
        // stride that is not known yet.
        EXPECT_EQ(set->m_Entries[2].m_ClipIndex, -1);
        EXPECT_EQ(set->m_GravityWeightIndex, -1);
        EXPECT_EQ(set->m_IntegerValueStride, -1);
        DestroyControllerClipSet(set, m_Allocator);
        DestroyControllerConstant(controller, m_Allocator);
    }
}

TEST_F(ControllerTest, RecordShapesFollowTheAvatarKind)
{
    builder::HumanDesc humanDesc = testing::MakeHumanoidDesc();
    Human* human = builder::BuildHuman(humanDesc, m_Allocator);
    Skeleton* skeleton = builder::BuildSkeleton(humanDesc.nodes, humanDesc.axes, m_Allocator);
    SkeletonPose* pose = builder::BuildSkeletonPose(humanDesc.referencePose, m_Allocator);
    // The second node takes its ID from node 1 of the full skeleton. Nodes are matched by ID, so
    // its index in the map checked below must be 1.
    const builder::NodeDesc chainNodes[] = {{-1, 0}, {0, humanDesc.nodes[1].id}};
    Skeleton* chain = builder::BuildSkeleton(chainNodes, {}, m_Allocator);

    // The last three columns say which records must exist. A human has all of them. A generic
    // avatar gets a skeleton pose when it has no hierarchy to write to, and motion when it has a
    // root bone.
    const struct
    {
        const char* name;
        Human* human;
        int32_t rootBone;
        bool hierarchy;
        bool skeletonPose, motion, humanPoses;
    } cases[] = {
        {"generic, no root bone, no hierarchy", nullptr, -1, false, true, false, false},
        {"generic with hierarchy", nullptr, -1, true, false, false, false},
        {"generic with root bone", nullptr, 1, true, false, true, false},
        {"human with hierarchy", human, -1, true, true, true, true},
    };
    ControllerConstant* controller = builder::BuildController(CrossFade(), m_Allocator);
    const ValueDesc values[] = {{kWeight, ValueType::Float}};
    ValueArrayConstant* dynamic = builder::BuildValueArrayConstant(values, m_Allocator);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Skeleton, pose, chain and human are shared by all cases and destroyed after the loop.
        // Destroying the avatar must therefore leave them alone.
        AvatarConstant* avatar =
            CreateAvatarConstant(skeleton, pose, pose, c.human, c.rootBone != -1 ? chain : nullptr, nullptr,
                                 c.rootBone, xform(), m_Allocator);
        const bool isHuman = c.human != nullptr;
        EXPECT_EQ(AvatarHasHuman(*avatar), isHuman);
        EXPECT_EQ(avatar->m_HumanSkeletonIndexCount, isHuman ? human->m_Skeleton->m_Count : 0u);
        // Two entries, one per node of the chain; without a root bone there is no map.
        EXPECT_EQ(avatar->m_RootMotionSkeletonIndexCount, c.rootBone != -1 ? 2u : 0u);
        if (c.rootBone != -1)
        {
            EXPECT_EQ(avatar->m_RootMotionSkeletonIndexArray[1], 1);
        }
        AvatarOutput* output = CreateAvatarOutput(*avatar, c.hierarchy, m_Allocator);
        EXPECT_EQ(output->m_SkeletonPose != nullptr, c.skeletonPose);
        EXPECT_EQ(output->m_MotionOutput != nullptr, c.motion);
        EXPECT_EQ(output->m_HumanPose != nullptr, c.humanPoses);
        EXPECT_EQ(output->m_RootHumanPose != nullptr, c.humanPoses);
        AvatarWorkspace* workspace = CreateAvatarWorkspace(*avatar, m_Allocator);
        EXPECT_EQ(workspace->m_HumanPoses[0] != nullptr, isHuman);
        EXPECT_EQ(workspace->m_RootMotionPoseA != nullptr, c.rootBone != -1);

        ControllerClipSet* set = CreateControllerClipSet(*controller, 3, m_Allocator);
        ControllerMemory* memory = CreateControllerMemory(*controller, *avatar, *dynamic, m_Allocator);
        ControllerWorkspace* controllerWorkspace =
            CreateControllerWorkspace(*controller, *avatar, *set, *dynamic, m_Allocator);
        // The state kept for interrupted transitions has the same shape as the output: motion for
        // a human or a root bone, human poses for a human alone.
        EXPECT_EQ(memory->m_InteruptedTransitionsBlendingStateArray[0].m_MotionBlending.IsNull(), !c.motion);
        EXPECT_EQ(memory->m_InteruptedTransitionsBlendingStateArray[0].m_HumanPoseBlending.IsNull(), !isHuman);
        EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
        EXPECT_EQ(memory->m_StateMachineMemory[0]->m_CurrentStateIndex, 0u);
        // Three states with one clip each still need just two slots, because at most two states
        // are blended at a time.
        EXPECT_EQ(controllerWorkspace->m_LeafSlots->m_Count, 2u);
        EXPECT_EQ(controllerWorkspace->m_LeafSlots->m_Motions != nullptr, c.motion);
        EXPECT_EQ(controllerWorkspace->m_LeafSlots->m_HumanPoses != nullptr, isHuman);
        EXPECT_EQ(controllerWorkspace->m_LayerResult.m_Motion != nullptr, c.motion);
        EXPECT_EQ(controllerWorkspace->m_ClipInfoCapacity, 2u);
        EXPECT_EQ(controllerWorkspace->m_TriggerFlagCount, 2u);
        EXPECT_FALSE(controllerWorkspace->m_HumanPassDue);
        // Taken down in the reverse order of creation, so the records built from others go first.
        DestroyControllerWorkspace(controllerWorkspace, m_Allocator);
        DestroyControllerMemory(memory, m_Allocator);
        DestroyControllerClipSet(set, m_Allocator);
        DestroyAvatarWorkspace(workspace, m_Allocator);
        DestroyAvatarOutput(output, m_Allocator);
        DestroyAvatarConstant(avatar, m_Allocator);
    }
    DestroyValueArrayConstant(dynamic, m_Allocator);
    DestroyControllerConstant(controller, m_Allocator);
    DestroySkeleton(chain, m_Allocator);
    DestroySkeletonPose(pose, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
    DestroyHuman(human, m_Allocator);
}

TEST_F(ControllerTest, ParametersDefaultsCopyOnlyTheCommonPrefix)
{
    ControllerDesc desc = CrossFade();
    ControllerConstant* controller = builder::BuildController(desc, m_Allocator);
    // Defaults made for one bool only: the second keeps false.
    const ValueDesc shorter[] = {{kGo, ValueType::Bool}};
    ValueArrayConstant* shortConstant = builder::BuildValueArrayConstant(shorter, m_Allocator);
    ValueArray* shortDefaults = CreateValueArray(*shortConstant, m_Allocator);
    shortDefaults->m_BoolValues[0] = true;
    ValueArray* original = controller->m_DefaultValues.Get();
    // The controller now has defaults that are shorter than its parameter list, as if they had
    // been made for one parameter fewer.
    controller->m_DefaultValues = shortDefaults;
    // Neither skeleton nor human is needed, since this test looks at parameter values alone.
    AvatarConstant* avatar = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(),
                                                  m_Allocator);
    ControllerMemory* memory = CreateControllerMemory(*controller, *avatar, *shortConstant, m_Allocator);
    // The count comes from the controller's two parameters. Copying that many from the defaults
    // would read past their single bool, so the copy has to stop at the shorter of the two.
    ASSERT_EQ(memory->m_Values->m_BoolCount, 2u);
    EXPECT_TRUE(memory->m_Values->m_BoolValues[0]);
    EXPECT_FALSE(memory->m_Values->m_BoolValues[1]);
    // Restored before anything is destroyed. The controller then releases its own defaults, and
    // shortDefaults is destroyed once, further down.
    controller->m_DefaultValues = original;
    DestroyControllerMemory(memory, m_Allocator);
    DestroyAvatarConstant(avatar, m_Allocator);
    DestroyValueArray(shortDefaults, m_Allocator);
    DestroyValueArrayConstant(shortConstant, m_Allocator);
    DestroyControllerConstant(controller, m_Allocator);
}
TEST_F(ControllerTest, ValidatorRefusesLayersOutsideTheirStateMachines)
{
    // A null message means the controller must pass. A layer without a state machine is allowed,
    // while index 3 with one machine, motion set 1 with one set and a destination of 7 among three
    // states are each out of range. The last case shows that faults inside a state machine are
    // found through the controller's check too.
    const struct
    {
        const char* name;
        std::function<void(ControllerDesc&)> spoil;
        const char* message;
    } cases[] = {
        {"sound", [](ControllerDesc&) {}, nullptr},
        {"no state machine", [](ControllerDesc& d) { d.layers.push_back(LayerDesc{}); }, nullptr},
        {"state machine", [](ControllerDesc& d) { d.layers.push_back(LayerDesc{3}); }, "state machine 3, outside the 1"},
        {"motion set", [](ControllerDesc& d) { d.layers.push_back(LayerDesc{0, 1}); }, "motion set 1 of a state machine with 1"},
        {"state machine's own faults",
         [](ControllerDesc& d) { d.stateMachines[0].states[0].transitions[0].destination = 7; },
         "leads to state 7"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerDesc desc = CrossFade();
        // The description is changed before building, so the builder has to carry the bad index
        // over into the record for the validator to meet it.
        c.spoil(desc);
        ControllerConstant* controller = builder::BuildController(desc, m_Allocator);
        // Opened after the build, so the text searched below comes from the validator alone.
        ConsoleCapture capture;
        EXPECT_EQ(ValidateController(*controller, 3), c.message == nullptr);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        }
        DestroyControllerConstant(controller, m_Allocator);
    }
}
} // namespace controller_tests
} // namespace vorlix
