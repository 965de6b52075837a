// State machines: creation and lookups, the evaluation's transition cases as
// one table (exit times, duration 0, self transitions, priorities and
// interruption, triggers, condition types, speed), the motion-set weights of
// a synced layer, and the validator's refusals.
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/StateMachineBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlix
{
namespace state_machine_tests
{
using builder::BlendTreeNodeDesc;
using builder::ConditionDesc;
using builder::MotionSetDesc;
using builder::StateDesc;
using builder::StateMachineDesc;
using builder::TransitionDesc;

// The Rig constructor declares these IDs with the types Trigger, Bool, Int, Float and three more
// Bools. Its setters find a value through the same IDs, so an ID added here must be declared there
// too.
const uint32_t kTrigger = NameID("Fire");
const uint32_t kFlag = NameID("Grounded");
const uint32_t kCount = NameID("Ammo");
const uint32_t kSpeed = NameID("Speed");
const uint32_t kFlagB = NameID("Crouch");
const uint32_t kFlagC = NameID("Aim");
const uint32_t kFlagD = NameID("Reload");

// Entries 0 to 5 cover the five states of Chain and the six leaves with IDs 100 to 105 of the
// larger tree in the workspace test.
constexpr uint32_t kClipCount = 6;

// A state playing clip set entry `entry` alone (clip ID 100 + entry).
StateDesc ClipState(uint32_t entry, std::vector<TransitionDesc> transitions = {})
{
    StateDesc state;
    // The two IDs hash different texts, so a lookup can match a state by either one. The request
    // case finds state 3 through its path text "Base.3".
    state.nameID = NameID("State " + std::to_string(entry));
    state.pathID = NameID("Base." + std::to_string(entry));
    // A tree of one leaf and no inner nodes, followed by the clip set index that evaluation
    // reports: entry 4 comes back as clip index 4 in the cross-fade test.
    state.motionSets = {MotionSetDesc{{BlendTreeNodeDesc::Leaf(100 + entry)}, entry}};
    state.transitions = std::move(transitions);
    return state;
}

// The duration is a share of the source state's time. With clips of length 1 it equals seconds, so
// the default 0.25 with 0.05 already elapsed gives a blend of 0.2.
TransitionDesc To(uint32_t destination, std::vector<ConditionDesc> conditions, float duration = 0.25f)
{
    TransitionDesc transition;
    transition.destination = destination;
    transition.conditions = std::move(conditions);
    transition.duration = duration;
    return transition;
}

// With the defaults the condition holds while a Bool or Trigger is set; the threshold matters for
// comparing modes such as Greater.
ConditionDesc If(uint32_t parameter, uint32_t mode = kConditionIfTrue, float threshold = 0.0f)
{
    return {mode, parameter, threshold, 0.0f};
}

// One state machine with its per-Animator records, over clips of length 1
// (so normalized time runs at one per second) and the parameters above.
class Rig
{
public:
    // The records are built in dependency order: the values need the parameter constant, and
    // memory, workspace and output are sized from the built machine. Nothing is validated here,
    // which lets the validator test build unsound machines as long as it does not step them.
    Rig(const StateMachineDesc& desc, memory::Allocator& allocator) : m_Allocator(allocator)
    {
        const builder::ValueDesc parameters[] = {{kTrigger, ValueType::Trigger}, {kFlag, ValueType::Bool},
                                                 {kCount, ValueType::Int},       {kSpeed, ValueType::Float},
                                                 {kFlagB, ValueType::Bool},      {kFlagC, ValueType::Bool},
                                                 {kFlagD, ValueType::Bool}};
        m_Parameters = builder::BuildValueArrayConstant(parameters, allocator);
        m_Values = CreateValueArray(*m_Parameters, allocator);
        // The entries point into this object's own m_Clips, and the clip set refers to its own
        // m_Entries, so a Rig has to stay where it was constructed.
        for (uint32_t e = 0; e < kClipCount; ++e)
            m_Entries[e].m_Clip = &m_Clips[e];
        m_ClipSet.m_ClipCount = kClipCount;
        m_ClipSet.m_Entries = m_Entries;
        m_Constant = builder::BuildStateMachine(desc, allocator);
        m_Memory = CreateStateMachineMemory(*m_Constant, allocator);
        // The 2 is a capacity, not a node count: the workspace test reads it back as m_Capacity
        // even for machines whose trees have no nodes.
        m_Workspace = CreateStateMachineWorkspace(*m_Constant, 2, allocator);
        m_Output = CreateStateMachineOutput(*m_Constant, 2, allocator);
        // The workspace borrows the parameter constant and the flag array. The Rig keeps
        // ownership, so both must outlive the last Step.
        m_Workspace->m_Parameters = m_Parameters;
        m_Workspace->m_TriggerResetFlags = m_TriggerFlags;
        // Each motion set starts at full weight. A test that replaces this vector must keep one
        // weight per motion set, because Step passes a bare pointer without a length.
        m_MotionSetWeights.assign(desc.motionSetCount, 1.0f);
    }
    ~Rig()
    {
        // Teardown reverses the construction order, so each record goes before the constant it was
        // created from.
        DestroyStateMachineOutput(m_Output, m_Allocator);
        DestroyStateMachineWorkspace(m_Workspace, m_Allocator);
        DestroyStateMachineMemory(m_Memory, m_Allocator);
        DestroyStateMachineConstant(m_Constant, m_Allocator);
        DestroyValueArray(m_Values, m_Allocator);
        DestroyValueArrayConstant(m_Parameters, m_Allocator);
    }

    // The input is rebuilt for each frame. What carries over between frames lives in m_Memory,
    // m_Values and m_Request, which is why a test can edit those between two steps.
    void Step(float deltaTime)
    {
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Values = m_Values;
        input.m_MotionSetWeights = m_MotionSetWeights.data();
        input.m_Request = &m_Request;
        EvaluateStateMachine(*m_Constant, input, *m_Output, *m_Memory, *m_Workspace, m_ClipSet);
    }

    // Triggers are set through this as well, since their values share the Bool storage:
    // SetBool(kTrigger, true) fires the trigger.
    void SetBool(uint32_t id, bool value) { m_Values->m_BoolValues[Slot(id)] = value; }
    void SetInt(uint32_t id, int32_t value) { m_Values->m_IntValues[Slot(id)] = value; }
    // Turns a parameter ID into its index within the array of its own type, not its place in the
    // declaration list. The ID must be one the constructor declared, because the lookup result is
    // used as an index without a check.
    uint32_t Slot(uint32_t id) const { return m_Parameters->m_ValueArray[uint32_t(FindValueIndex(m_Parameters, id))].m_Index; }
    // Evaluation reports a used trigger in the flag with the same slot as the trigger's value. The
    // flags are not cleared between steps, so a flag once set remains visible.
    bool TriggerFlagged() const { return m_TriggerFlags[Slot(kTrigger)]; }

    memory::Allocator& m_Allocator;
    ValueArrayConstant* m_Parameters = nullptr;
    ValueArray* m_Values = nullptr;
    ClipMuscleConstant m_Clips[kClipCount];
    ClipSetEntry m_Entries[kClipCount];
    ControllerClipSet m_ClipSet;
    StateMachineConstant* m_Constant = nullptr;
    StateMachineMemory* m_Memory = nullptr;
    StateMachineWorkspace* m_Workspace = nullptr;
    StateMachineOutput* m_Output = nullptr;
    // Passed by pointer on each Step, so whatever evaluation leaves in it is seen by the next
    // frame.
    StateRequest m_Request;
    // One flag per Bool or Trigger slot; the seven declared parameters need at most five of the
    // eight.
    bool m_TriggerFlags[8] = {};
    std::vector<float> m_MotionSetWeights;
};

class StateMachineTest : public VorlixTest
{
};

TEST_F(StateMachineTest, CreationStartsInTheDefaultStateWithNothingRunning)
{
    StateMachineDesc desc;
    for (uint32_t s = 0; s < 4; ++s)
        desc.states.push_back(ClipState(s));
    // A default other than 0 tells a state index that was really set from one that is merely
    // zeroed.
    desc.defaultState = 3;
    desc.motionSetCount = 1;
    Rig rig(desc, m_Allocator);
    const StateMachineMemory& memory = *rig.m_Memory;
    EXPECT_EQ(memory.m_CurrentStateIndex, 3u);
    EXPECT_FALSE(memory.m_InTransition);
    EXPECT_FALSE(memory.m_InInterruptedTransition);
    EXPECT_FALSE(memory.m_ActiveGotoState);
    EXPECT_EQ(memory.m_MotionSetCount, 1u);
    // The automatic weight starts at 0 and becomes 1 after a frame in which the motion set plays a
    // clip, as the speed -1 case checks.
    EXPECT_EQ(memory.m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(rig.m_Output->m_Current.m_ClipLists[0].m_Count, 0u);
    // Both the current and the next state's clip lists get their arrays at creation, before any
    // transition needs them.
    ASSERT_NE(rig.m_Output->m_Next.m_ClipLists[0].m_Weight, nullptr);
}

TEST_F(StateMachineTest, WorkspacesFitTheLargestBlendTree)
{
    // A 1D tree of 3 leaves (4 nodes) in one state and one of 7 nodes in another.
    BlendTreeNodeDesc small;
    // Children are node indices within the same tree, with the root at 0, so the leaves must
    // follow the root in this order.
    small.children = {1, 2, 3};
    small.thresholds = {0, 1, 2};
    BlendTreeNodeDesc big;
    big.children = {1, 2, 3, 4, 5, 6};
    big.thresholds = {0, 1, 2, 3, 4, 5};
    StateDesc a = ClipState(0), b = ClipState(0), empty;
    a.motionSets = {MotionSetDesc{{small, BlendTreeNodeDesc::Leaf(100), BlendTreeNodeDesc::Leaf(101),
                                   BlendTreeNodeDesc::Leaf(102)},
                                  0}};
    std::vector<BlendTreeNodeDesc> nodes = {big};
    for (uint32_t i = 0; i < 6; ++i)
        nodes.push_back(BlendTreeNodeDesc::Leaf(100 + i));
    b.motionSets = {MotionSetDesc{nodes, 0}};
    // A motion set without nodes is legal: the state plays nothing there, and the tree counts as 0
    // nodes.
    empty.motionSets = {MotionSetDesc{}};

    const struct
    {
        std::vector<StateDesc> states;
        // The expected size is the largest tree, not the sum: 4 and 7 nodes give 7, since the
        // trees share one workspace per motion set. The last row has no states at all and must
        // still create a workspace.
        uint32_t nodes;
    } cases[] = {{{a, b}, 7}, {{empty, empty}, 0}, {{}, 0}};
    for (const auto& c : cases)
    {
        StateMachineDesc desc;
        desc.states = c.states;
        Rig rig(desc, m_Allocator);
        EXPECT_EQ(rig.m_Workspace->m_BlendTreeNodeCount, c.nodes);
        ASSERT_EQ(rig.m_Workspace->m_BlendTrees->m_Count, 1u);
        EXPECT_EQ(rig.m_Workspace->m_BlendTrees->m_Workspaces[0]->m_Count, c.nodes);
        EXPECT_EQ(rig.m_Workspace->m_BlendTrees->m_Outputs[0]->m_Capacity, 2);
    }
}

TEST_F(StateMachineTest, LookupsFollowTheirOrder)
{
    StateMachineDesc desc;
    desc.states = {ClipState(0, {To(1, {If(kFlag)}), To(2, {If(kFlagB)})}), ClipState(1), ClipState(2)};
    desc.anyStateTransitions = {To(2, {If(kFlagC)})};
    // State 1's name ID is state 0's path ID: the earlier state wins.
    desc.states[1].nameID = desc.states[0].pathID;
    Rig rig(desc, m_Allocator);
    const StateMachineConstant& constant = *rig.m_Constant;
    const StateConstant& first = *constant.m_StateConstantArray[0];
    // A transition started by a request has no constant behind it, so callers must be ready for a
    // null result.
    EXPECT_EQ(StateMachineGetTransition(constant, first, kRequestedTransition), nullptr);
    // IDs from 20000 count the any-state transitions, so 20000 is the first of them. Small IDs
    // index the state's own transitions.
    EXPECT_EQ(StateMachineGetTransition(constant, first, 20000), constant.m_AnyStateTransitionConstantArray[0].Get());
    EXPECT_EQ(StateMachineGetTransition(constant, first, 0), first.m_TransitionConstantArray[0].Get());
    EXPECT_EQ(StateMachineGetTransition(constant, first, 1), first.m_TransitionConstantArray[1].Get());

    EXPECT_EQ(StateMachineFindState(constant, desc.states[0].pathID), 0);
    EXPECT_EQ(StateMachineFindState(constant, desc.states[2].nameID), 2);
    EXPECT_EQ(StateMachineFindState(constant, desc.states[2].pathID), 2);
    // An ID that matches no state gives -1, so the result must be tested before it is used as an
    // index.
    EXPECT_EQ(StateMachineFindState(constant, NameID("Nowhere")), -1);
}

// --- The evaluation cases. Every state plays one clip of length 1; each row
// builds its machine, runs its frames and checks the records.
struct EvaluationCase
{
    const char* name;
    // A factory instead of a finished description: the static table holds just callables, and each
    // machine is built when its row runs.
    std::function<StateMachineDesc()> machine;
    // A failed ASSERT inside this function returns from it alone, so the loop over the table goes
    // on with the next row.
    std::function<void(Rig&)> run;
};

// Builds five states, of which state 0 alone has transitions of its own. Destinations 0 to 4
// exist, so 5 is the smallest invalid index, which the validator cases use.
StateMachineDesc Chain(std::vector<TransitionDesc> own, std::vector<TransitionDesc> any = {})
{
    StateMachineDesc desc;
    desc.states = {ClipState(0, std::move(own))};
    for (uint32_t s = 1; s < 5; ++s)
        desc.states.push_back(ClipState(s));
    desc.anyStateTransitions = std::move(any);
    return desc;
}

// From current time `previous`, one frame of dt.
void Frame(Rig& rig, float previous, float dt)
{
    // Overwriting the stored time puts the state at any point, even loops ahead, without stepping
    // there. At speed 1 and length 1, Frame(rig, 0.7f, 0.1f) covers 0.7 to 0.8.
    rig.m_Memory->m_CurrentStatePreviousTime = previous;
    rig.Step(dt);
}

const EvaluationCase kEvaluationCases[] = {
    {"exit time 0.75 passed from 0.7 to 0.8 fires with excess 0.05",
     [] { return Chain({To(1, {ConditionDesc::ExitTime(0.75f)})}); },
     [](Rig& rig) {
         Frame(rig, 0.7f, 0.1f);
         const StateMachineMemory& m = *rig.m_Memory;
         ASSERT_TRUE(m.m_InTransition);
         EXPECT_EQ(m.m_TransitionId, 0u);
         EXPECT_EQ(m.m_NextStateIndex, 1u);
         // The excess starts both the blend (0.05 / 0.25) and the destination's time.
         EXPECT_NEAR(m.m_TransitionTime, 0.2f, 1e-5f);
         EXPECT_NEAR(rig.m_Output->m_Blend, 0.2f, 1e-5f);
         EXPECT_NEAR(rig.m_Output->m_Next.m_Time, 0.05f, 1e-5f);
         EXPECT_NEAR(rig.m_Output->m_Current.m_Time, 0.8f, 1e-5f);
         // The excess given to the destination must not stay behind in the request, because the
         // same request is passed to the next Step.
         EXPECT_EQ(rig.m_Request.m_StartTimeOffset, 0.0f);
         EXPECT_EQ(rig.m_Output->m_Next.m_ClipLists[0].m_ClipIndex[0], 1u);
     }},
    {"exit time 0.05 across a wrap from 0.9 to 1.1 fires with excess 0.05",
     [] { return Chain({To(1, {ConditionDesc::ExitTime(0.05f)})}); },
     [](Rig& rig) {
         // An exit time below 1 recurs in each loop. Here it falls at 1.05, inside 0.9 to 1.1,
         // which leaves 1.1 - 1.05 = 0.05.
         Frame(rig, 0.9f, 0.2f);
         ASSERT_TRUE(rig.m_Memory->m_InTransition);
         EXPECT_NEAR(rig.m_Output->m_Next.m_Time, 0.05f, 1e-5f);
     }},
    {"exit time 0.75 does not fire while the time stays at 0.7",
     [] { return Chain({To(1, {ConditionDesc::ExitTime(0.75f)})}); },
     [](Rig& rig) {
         // A frame of length 0 crosses nothing, so an exit time ahead of the current time stays
         // pending.
         Frame(rig, 0.7f, 0.0f);
         EXPECT_FALSE(rig.m_Memory->m_InTransition);
         EXPECT_EQ(rig.m_Output->m_Blend, 0.0f);
     }},
    {"exit time 2.5 fires when passed and never in a later loop",
     [] { return Chain({To(1, {ConditionDesc::ExitTime(2.5f)})}); },
     [](Rig& rig) {
         // An exit time above 1 counts whole loops and does not repeat: 3.4 to 3.6 passes 3.5 but
         // not 2.5. The second frame moves the time back and crosses 2.5 itself, with 0.1 left
         // over.
         Frame(rig, 3.4f, 0.2f);
         EXPECT_FALSE(rig.m_Memory->m_InTransition);
         Frame(rig, 2.4f, 0.2f);
         ASSERT_TRUE(rig.m_Memory->m_InTransition);
         EXPECT_NEAR(rig.m_Output->m_Next.m_Time, 0.1f, 1e-5f);
     }},
    {"duration 0 ends in the frame it starts",
     [] { return Chain({To(2, {If(kFlag)}, 0.0f)}); },
     [](Rig& rig) {
         rig.SetBool(kFlag, true);
         rig.Step(0.1f);
         // The whole transition happens within one Step: the destination is already current, the
         // blend reads 1 and the ID of the finished transition is still there to read.
         EXPECT_FALSE(rig.m_Memory->m_InTransition);
         EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 2u);
         EXPECT_EQ(rig.m_Output->m_Blend, 1.0f);
         EXPECT_EQ(rig.m_Memory->m_TransitionId, 0u);
     }},
    {"a transition to the current state needs can-transition-to-self",
     [] { return Chain({To(0, {If(kFlag)})}); },
     [](Rig& rig) {
         // The condition holds, so the refusal comes from the destination being the current state.
         rig.SetBool(kFlag, true);
         rig.Step(0.1f);
         EXPECT_FALSE(rig.m_Memory->m_InTransition);
     }},
    {"a transition to self fires when allowed",
     [] {
         StateMachineDesc desc = Chain({To(0, {If(kFlag)})});
         desc.states[0].transitions[0].canTransitionToSelf = true;
         return desc;
     },
     [](Rig& rig) {
         rig.SetBool(kFlag, true);
         rig.Step(0.1f);
         ASSERT_TRUE(rig.m_Memory->m_InTransition);
         EXPECT_EQ(rig.m_Memory->m_NextStateIndex, 0u);
     }},
    {"an any-state transition goes before an own one",
     [] { return Chain({To(1, {If(kFlag)})}, {To(3, {If(kFlag)})}); },
     [](Rig& rig) {
         // One flag satisfies both transitions, so the resulting ID shows which list is searched
         // first.
         rig.SetBool(kFlag, true);
         rig.Step(0.1f);
         EXPECT_EQ(rig.m_Memory->m_TransitionId, 20000u);
         EXPECT_EQ(rig.m_Memory->m_NextStateIndex, 3u);
     }},
    {"own transition 2 running is interrupted by 0, 1 and any-state, not by 3",
     [] {
         StateMachineDesc desc = Chain({To(1, {If(kFlagB)}, 0.5f), To(2, {If(kFlagC)}, 0.5f),
                                        To(3, {If(kFlag)}, 0.5f), To(4, {If(kFlagD)}, 0.5f)},
                                       {To(4, {If(kTrigger)}, 0.5f)});
         // Transitions made by To are atomic unless told otherwise, as the next case relies on.
         // Clearing the flag opens transition 2 to any-state transitions and to own ones with a
         // lower index.
         desc.states[0].transitions[2].atomic = false;
         return desc;
     },
     [](Rig& rig) {
         const uint32_t interrupters[] = {kFlagB, kFlagC, kTrigger};
         const uint32_t expected[] = {0, 1, 20000};
         for (int i = 0; i < 3; ++i)
         {
             SCOPED_TRACE(i);
             // Reset to idle in state 0, start own transition 2, then offer both.
             *rig.m_Memory = StateMachineMemory{rig.m_Memory->m_MotionSetCount, rig.m_Memory->m_MotionSetAutoWeightArray};
             for (uint32_t id : {kFlag, kFlagB, kFlagC, kFlagD, kTrigger})
                 rig.SetBool(id, false);
             rig.SetBool(kFlag, true);
             // This step starts the transition. The two that follow use 0.2 of its 0.5 duration,
             // so it cannot end by itself before the interruption is checked.
             rig.Step(0.1f);
             ASSERT_EQ(rig.m_Memory->m_TransitionId, 2u);
             rig.SetBool(kFlagD, true); // own transition 3: may not interrupt
             rig.Step(0.1f);
             EXPECT_EQ(rig.m_Memory->m_TransitionId, 2u);
             EXPECT_FALSE(rig.m_Memory->m_InInterruptedTransition);
             rig.SetBool(interrupters[i], true);
             rig.Step(0.1f);
             // The flag of transition 3 is still set here, so a correct ID also shows that the
             // higher index did not get in first.
             EXPECT_EQ(rig.m_Memory->m_TransitionId, expected[i]);
             EXPECT_TRUE(rig.m_Memory->m_InInterruptedTransition);
             // An interruption replaces the destination; the source state remains current until a
             // transition completes.
             EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 0u);
         }
     }},
    {"an atomic transition is not interrupted",
     [] { return Chain({To(1, {If(kFlagB)}), To(2, {If(kFlag)})}, {To(4, {If(kFlagC)})}); },
     [](Rig& rig) {
         rig.SetBool(kFlag, true);
         rig.Step(0.1f);
         // Both a lower own transition and an any-state one now hold. At 0.1 of 0.25 the running
         // transition is unfinished, so its ID can survive only by refusing them.
         rig.SetBool(kFlagB, true);
         rig.SetBool(kFlagC, true);
         rig.Step(0.1f);
         EXPECT_EQ(rig.m_Memory->m_TransitionId, 1u);
     }},
    {"a consumed trigger is flagged when the transition completes, not when it starts",
     [] { return Chain({To(1, {If(kTrigger)}, 0.5f)}); },
     [](Rig& rig) {
         rig.SetBool(kTrigger, true);
         // 0.125 is exact in binary, so four steps add up to exactly 0.5 and the frame count below
         // does not depend on rounding.
         rig.Step(0.125f);
         ASSERT_TRUE(rig.m_Memory->m_InTransition);
         EXPECT_FALSE(rig.TriggerFlagged());
         int frames = 1;
         // The limit of 20 frames ends the loop if the transition does not complete, so the test
         // fails instead of hanging.
         while (rig.m_Memory->m_InTransition && frames < 20)
         {
             EXPECT_FALSE(rig.TriggerFlagged());
             rig.Step(0.125f);
             ++frames;
         }
         EXPECT_EQ(frames, 5); // 0.5 of normalized time at 0.125 a frame, after the start
         EXPECT_TRUE(rig.TriggerFlagged());
         EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 1u);
     }},
    {"Greater 0.5 passes for an Int of 1",
     [] { return Chain({To(1, {If(kCount, kConditionGreater, 0.5f)})}); },
     [](Rig& rig) {
         // An Int is compared with the float threshold as a number: 1 > 0.5.
         rig.SetInt(kCount, 1);
         rig.Step(0.1f);
         EXPECT_TRUE(rig.m_Memory->m_InTransition);
     }},
    {"Greater 0.5 fails for a Bool that is true",
     [] { return Chain({To(1, {If(kFlag, kConditionGreater, 0.5f)})}); },
     [](Rig& rig) {
         // A Bool is not read as the number 1 here, otherwise 1 > 0.5 would let the transition
         // start.
         rig.SetBool(kFlag, true);
         rig.Step(0.1f);
         EXPECT_FALSE(rig.m_Memory->m_InTransition);
     }},
    {"modes 0 and 8 and a transition without conditions never fire",
     [] { return Chain({To(1, {If(kFlag, 0)}), To(2, {If(kFlag, 8)}), To(3, {})}); },
     [](Rig& rig) {
         // The one flag is true for the first two transitions, so their modes alone hold them
         // back. The third shows that an empty condition list does not count as fulfilled.
         rig.SetBool(kFlag, true);
         rig.Step(0.1f);
         EXPECT_FALSE(rig.m_Memory->m_InTransition);
     }},
    {"speed -1 inverts the reverse flags and keeps the duration",
     [] {
         StateMachineDesc desc = Chain({});
         desc.states[0].speed = -1.0f;
         return desc;
     },
     [](Rig& rig) {
         // The state's time still runs forward, from 0 to 0.25, with a positive duration of 1. The
         // negative speed shows up as the clip's reverse flag.
         rig.Step(0.25f);
         const StateClipList& list = rig.m_Output->m_Current.m_ClipLists[0];
         ASSERT_EQ(list.m_Count, 1u);
         EXPECT_TRUE(list.m_Reverse[0]);
         EXPECT_EQ(list.m_Weight[0], 1.0f);
         EXPECT_FLOAT_EQ(rig.m_Memory->m_CurrentStateDuration, 1.0f);
         EXPECT_FLOAT_EQ(rig.m_Output->m_Current.m_Time, 0.25f);
         EXPECT_EQ(rig.m_Memory->m_MotionSetAutoWeightArray[0], 1.0f);
     }},
    {"a requested state cross-fades from the requested times",
     [] { return Chain({}); },
     [](Rig& rig) {
         // The destination starts at 0.5 and the blend lasts 0.25. The requesting frame already
         // advances both by 0.1, giving time 0.6 and blend 0.1 / 0.25 = 0.4.
         rig.m_Request = {NameID("Base.3"), 0.5f, 0.25f, 0.0f, 0.0f};
         // The request is taken up through this flag, and evaluation clears it, so one request
         // starts one transition.
         rig.m_Memory->m_ActiveGotoState = true;
         rig.Step(0.1f);
         ASSERT_TRUE(rig.m_Memory->m_InTransition);
         EXPECT_EQ(rig.m_Memory->m_TransitionId, kRequestedTransition);
         EXPECT_EQ(rig.m_Memory->m_NextStateIndex, 3u);
         EXPECT_NEAR(rig.m_Output->m_Next.m_Time, 0.6f, 1e-5f);
         EXPECT_NEAR(rig.m_Output->m_Blend, 0.4f, 1e-5f);
         EXPECT_FALSE(rig.m_Memory->m_ActiveGotoState);
     }},
};

TEST_F(StateMachineTest, EvaluationCases)
{
    for (const EvaluationCase& c : kEvaluationCases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh rig, so no parameter, flag or running transition carries over to
        // the next.
        Rig rig(c.machine(), m_Allocator);
        c.run(rig);
    }
}

TEST_F(StateMachineTest, CrossFadeWeightsMotionSetsByTheirClips)
{
    // Motion set 1 (a synced layer) plays only in the destination.
    StateMachineDesc desc;
    desc.motionSetCount = 2;
    desc.states = {ClipState(0, {To(1, {If(kFlag)}, 0.5f)}), ClipState(1)};
    // Each state needs as many motion sets as the machine declares, so the silent layer of state 0
    // is an empty set rather than a missing one.
    desc.states[0].motionSets.push_back(MotionSetDesc{});
    desc.states[1].motionSets.push_back(MotionSetDesc{{BlendTreeNodeDesc::Leaf(104)}, 4});
    Rig rig(desc, m_Allocator);
    // The layer's input weight is 0, yet its automatic weight reaches 0.2 below: the automatic
    // weight follows the clips, not this input.
    rig.m_MotionSetWeights = {1.0f, 0.0f};
    rig.Step(0.1f);
    EXPECT_EQ(rig.m_Memory->m_MotionSetAutoWeightArray[0], 1.0f);
    EXPECT_EQ(rig.m_Memory->m_MotionSetAutoWeightArray[1], 0.0f);
    rig.SetBool(kFlag, true);
    // The first step starts the transition at blend 0 and the second moves it to 0.1 / 0.5 = 0.2.
    // Set 0 plays on both sides, 0.8 + 0.2 = 1; set 1 plays in the destination alone and gets 0.2.
    rig.Step(0.1f);
    rig.Step(0.1f);
    EXPECT_NEAR(rig.m_Output->m_Blend, 0.2f, 1e-5f);
    EXPECT_EQ(rig.m_Memory->m_MotionSetAutoWeightArray[0], 1.0f);
    EXPECT_NEAR(rig.m_Memory->m_MotionSetAutoWeightArray[1], 0.2f, 1e-5f);
    ASSERT_EQ(rig.m_Output->m_Next.m_ClipLists[1].m_Count, 1u);
    EXPECT_EQ(rig.m_Output->m_Next.m_ClipLists[1].m_ClipIndex[0], 4u);
}

TEST_F(StateMachineTest, ValidatorRefusesIndicesOutsideTheirArrays)
{
    const struct
    {
        const char* name;
        // Changes a sound description before it is built. The first row changes nothing and must
        // pass, so each later refusal comes from its own row's change.
        std::function<void(StateMachineDesc&)> spoil;
        // Given to the validator alone; the rig keeps its six clips. With 4, entry 4 of the last
        // state is the first one outside.
        uint32_t clipCount;
        // A piece of the expected console text; null means that validation must succeed.
        const char* message;
    } cases[] = {
        {"sound", [](StateMachineDesc&) {}, kClipCount, nullptr},
        {"default state", [](StateMachineDesc& d) { d.defaultState = 5; }, kClipCount, "starts in state 5"},
        {"destination", [](StateMachineDesc& d) { d.states[0].transitions[0].destination = 9; }, kClipCount,
         "leads to state 9"},
        {"any-state destination", [](StateMachineDesc& d) { d.anyStateTransitions = {To(5, {If(kFlag)})}; },
         kClipCount, "leads to state 5"},
        {"motion sets", [](StateMachineDesc& d) { d.states[1].motionSets.push_back(MotionSetDesc{}); }, kClipCount,
         "has 2 motion sets"},
        {"leaf beyond the clip set", [](StateMachineDesc&) {}, 4, "outside the 4 clips"},
        {"unsound blend tree",
         [](StateMachineDesc& d) {
             BlendTreeNodeDesc root;
             // Both child slots name node 1, so that leaf has two parents although every index is
             // inside the tree.
             root.children = {1, 1};
             root.thresholds = {0, 1};
             d.states[2].motionSets[0].tree = {root, BlendTreeNodeDesc::Leaf(102)};
         },
         kClipCount, "child of two parents"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StateMachineDesc desc = Chain({To(1, {If(kFlag)})});
        c.spoil(desc);
        Rig rig(desc, m_Allocator);
        // Capturing starts after the rig is built, so the text searched below comes from the
        // validation.
        ConsoleCapture capture;
        EXPECT_EQ(ValidateStateMachine(*rig.m_Constant, rig.m_Parameters, c.clipCount), c.message == nullptr);
        if (c.message != nullptr)
        {
            EXPECT_NE(capture.Text().find(c.message), std::string::npos) << capture.Text();
        }
    }

    // A blend tree index outside the state's trees, set after building.
    Rig rig(Chain({}), m_Allocator);
    // A description keeps each tree inside its motion set and has no index to spoil, so the built
    // record is changed instead. State 1 has a single tree, which leaves 0 as the one valid index.
    rig.m_Constant->m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[0] = 3;
    ConsoleCapture capture;
    EXPECT_FALSE(ValidateStateMachine(*rig.m_Constant, rig.m_Parameters, kClipCount));
    EXPECT_NE(capture.Text().find("blend tree 3"), std::string::npos);
    // The valid index is put back before the rig destroys the constant at the end of the scope.
    rig.m_Constant->m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[0] = 0;
}
} // namespace state_machine_tests
} // namespace vorlix
