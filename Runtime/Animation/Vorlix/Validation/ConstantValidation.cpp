/*
 * Checks animation records before they are used: that arrays with a count have data, that indices
 * stay in range and that parents come before children. Each check returns true, or reports the
 * first fault it meets through Refuse and returns false, and none of them changes the data. The
 * larger checks call the smaller ones: a controller leads to its state machines, states,
 * transitions and blend trees, a muscle clip to its clip, a human to its skeleton, pose and hands.
 * The order inside a function matters, because a count or pointer is tested before later steps
 * read through it.
 */
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"

#include "Runtime/Animation/Vorlix/BlendTree/BlendTree.h"
#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Clip/GenericBindingNames.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vorlix
{
namespace
{
// The stream's cursor is a 32-bit byte offset.
constexpr uint32_t kMaxStreamedWords = 0x1FFFFFFFu;

// The attribute lets the compiler check the arguments against the format string. It sits on a
// separate declaration because GCC does not accept it in this place on a definition.
bool Refuse(int instanceID, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The result is false in every case, so a caller can report and fail in one statement: return
// Refuse(...).
bool Refuse(int instanceID, const char* format, ...)
{
    char text[256] = "Invalid animation data: ";
    const size_t prefix = std::strlen(text);
    va_list args;
    va_start(args, format);
    // The prefix takes 24 of the 256 bytes, which leaves 231 characters and the terminator. A
    // longer message is cut off, not written past the end.
    std::vsnprintf(text + prefix, sizeof text - prefix, format, args);
    va_end(args);
    ErrorStringObject(text, instanceID);
    return false;
}

// Walks the frames of the stream as the sampler does and checks the curve index of each key in
// them. Words after the last complete frame are ignored and do not make the clip invalid.
bool ValidateStream(const StreamedClip& streamed, int instanceID)
{
    // At four bytes a word, the limit of 0x1FFFFFFF words is 0x7FFFFFFC bytes, so byte offsets
    // also fit a signed 32-bit integer. It keeps the word arithmetic below from wrapping too.
    if (streamed.dataSize > kMaxStreamedWords)
        return Refuse(instanceID, "the streamed data of %u words is larger than a clip can address.",
                      streamed.dataSize);
    if (streamed.dataSize != 0 && streamed.data.IsNull())
        return Refuse(instanceID, "the clip has %u streamed data words but no data.", streamed.dataSize);
    // The frames the sampler can reach: it stops at the first frame that does not fit.
    const uint32_t* words = streamed.data.Get();
    const uint32_t size = streamed.dataSize;
    uint32_t position = 0;
    // A frame starts with two words, the second of which is its key count. The position never
    // passes the size, so the unsigned subtraction cannot wrap.
    while (size - position >= 2)
    {
        const uint32_t keys = words[position + 1];
        // Dividing the words left avoids 5 * keys, which could wrap for a corrupt count. With 13
        // words, 2 keys fit, since (13 − 2) / 5 is 2, while a count of 3 ends the walk.
        if (keys > (size - position - 2) / 5)
            break;
        for (uint32_t k = 0; k < keys; ++k)
        {
            // A key is five words long and begins with its curve index. For a frame at word 0 the
            // indices are at words 2, 7, 12 and so on.
            const uint32_t word = position + 2 + 5 * k;
            if (words[word] >= streamed.curveCount)
                return Refuse(instanceID, "the streamed key at word %u animates curve %u, outside the %u streamed curves.",
                              word, words[word], streamed.curveCount);
        }
        // The step is at least two words, so frames without keys cannot stall the loop.
        position += 2 + 5 * keys;
    }
    return true;
}

bool ValidateDense(const DenseClip& dense, int instanceID)
{
    if (dense.m_SampleArraySize != 0 && dense.m_SampleArray.IsNull())
        return Refuse(instanceID, "the dense sample array of %u values has no data.", dense.m_SampleArraySize);
    // Without dense curves the frame count has no meaning and may be anything, so this must come
    // before the test for positive frames.
    if (dense.m_CurveCount == 0)
        return true;
    // Frame counts are signed. A negative one has to be refused here, because the cast below would
    // turn it into a huge number.
    if (dense.m_FrameCount <= 0)
        return Refuse(instanceID, "the clip's %u dense curves have %d frames.", dense.m_CurveCount, dense.m_FrameCount);
    // The product is taken in 64 bits: 70000 frames of 70000 curves need 4.9 billion values, which
    // would wrap in 32 bits and let a short array pass. More samples than needed are accepted.
    const uint64_t needed = uint64_t(dense.m_FrameCount) * dense.m_CurveCount;
    if (dense.m_SampleArraySize < needed)
        return Refuse(instanceID, "the dense samples hold %u values, fewer than %d frames of %u curves.",
                      dense.m_SampleArraySize, dense.m_FrameCount, dense.m_CurveCount);
    return true;
}

// The limb twist and the limb IK read the axes of these bones.
bool HumanBoneNeedsAxes(int32_t bone)
{
    // Both tests are closed ranges over the bone numbering, so a reordering of the bone enum would
    // change which bones they cover.
    return (bone >= kLeftUpperLeg && bone <= kRightFoot) || (bone >= kLeftUpperArm && bone <= kRightHand);
}

// A missing hand record is fine unless the human is flagged as having that hand. A record that is
// present is checked whatever the flag says.
bool ValidateHand(const Hand* hand, bool flagged, const char* side, uint32_t nodeCount, int instanceID)
{
    if (hand == nullptr)
        return !flagged || Refuse(instanceID, "the human has a %s hand but no hand record.", side);
    for (int32_t k = 0; k < HandBoneCount; ++k)
    {
        const int32_t node = hand->m_HandBoneIndex[k];
        // −1 marks a finger bone without a node. With 20 nodes, −1 and 0 to 19 pass, while 20 and
        // −2 are refused.
        if (node != -1 && (node < 0 || uint32_t(node) >= nodeCount))
            return Refuse(instanceID, "%s hand finger bone %d is mapped to node %d, outside the %u skeleton nodes.",
                          side, k, node, nodeCount);
    }
    return true;
}

bool ValidateBlendParameter(const ValueArrayConstant* parameters, uint32_t node, uint32_t id, int instanceID)
{
    // A null parameter constant also gives −1, so a tree that blends without any parameters is
    // refused here, before the entry is read below.
    const int32_t index = FindValueIndex(parameters, id);
    if (index < 0)
        return Refuse(instanceID, "blend tree node %u blends by parameter %u, which the controller does not have.", node,
                      id);
    if (parameters->m_ValueArray[uint32_t(index)].m_Type != uint32_t(ValueType::Float))
        return Refuse(instanceID, "blend tree node %u blends by parameter %u, which is not a float.", node, id);
    return true;
}

// Lists what each array must hold for the node's blend type, compares the counts in one loop, then
// checks the neighbour indices, which only the freeform types need.
bool ValidateBlend2dData(const BlendTreeNodeConstant& node, uint32_t index, int instanceID)
{
    const Blend2dDataConstant* data = node.m_Blend2dData.Get();
    const uint32_t n = node.m_ChildCount;
    if (data == nullptr)
        return Refuse(instanceID, "2D blend tree node %u has no blend data.", index);
    const bool freeform = node.m_BlendType == FreeformDirectional2D || node.m_BlendType == FreeformCartesian2D;
    // For three children, the directional freeform type needs 3 positions, 3 magnitudes, 9 pair
    // vectors, 9 pair inverses and 3 neighbour lists. The Cartesian one needs the same without the
    // magnitudes, and other types need only the positions.
    const struct
    {
        const char* name;
        uint32_t count;
        bool present;
        uint32_t needed;
    } arrays[] = {
        // The positions count the children of the weightings; the rest must cover them.
        {"positions", data->m_ChildPositionCount, !data->m_ChildPositionArray.IsNull(), n},
        {"magnitudes", data->m_ChildMagnitudeCount, !data->m_ChildMagnitudeArray.IsNull(),
         node.m_BlendType == FreeformDirectional2D ? n : 0},
        {"pair vectors", data->m_ChildPairVectorCount, !data->m_ChildPairVectorArray.IsNull(), freeform ? n * n : 0},
        {"pair magnitude inverses", data->m_ChildPairAvgMagInvCount, !data->m_ChildPairAvgMagInvArray.IsNull(),
         freeform ? n * n : 0},
        {"neighbour lists", data->m_ChildNeighborListCount, !data->m_ChildNeighborListArray.IsNull(), freeform ? n : 0},
    };
    // The entries must be taken by reference: the loop recognises the positions by their address,
    // and a copy would never match.
    for (const auto& array : arrays)
    {
        if (&array == &arrays[0] ? array.count != array.needed : array.count < array.needed)
            return Refuse(instanceID, "2D blend tree node %u has %u %s for %u children.", index, array.count, array.name,
                          n);
        // This also covers arrays the blend type does not need: once a count is given, there must
        // be data behind it.
        if (array.count != 0 && !array.present)
            return Refuse(instanceID, "2D blend tree node %u has %u %s but no data.", index, array.count, array.name);
    }
    if (!freeform)
        return true;
    for (uint32_t i = 0; i < n; ++i)
    {
        const MotionNeighborList& list = data->m_ChildNeighborListArray[i];
        if (list.m_NeighborCount != 0 && list.m_NeighborArray.IsNull())
            return Refuse(instanceID, "2D blend tree node %u: child %u has %u neighbours but no list.", index, i,
                          list.m_NeighborCount);
        // Neighbours are numbers of children of this same node, so they are held against its child
        // count and not against the node count of the tree.
        for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
            if (list.m_NeighborArray[k] >= n)
                return Refuse(instanceID, "2D blend tree node %u: child %u names neighbour %u of %u children.", index, i,
                              list.m_NeighborArray[k], n);
    }
    return true;
}
} // namespace

// Works in two passes: the first counts the entries of each stored type, the second checks that
// each index lies within that count. Entries of types that are not stored are skipped in both.
bool ValidateValueArrayConstant(const ValueArrayConstant& constant, int instanceID)
{
    if (constant.m_Count != 0 && constant.m_ValueArray.IsNull())
        return Refuse(instanceID, "the value constant has %u entries but no entry array.", constant.m_Count);
    // One counter per type number from 0 to 10. This relies on IsStoredValueType accepting no
    // number above 10; a new stored type beyond that needs a larger array.
    uint32_t counts[11] = {};
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
        if (IsStoredValueType(entries[i].m_Type))
            ++counts[entries[i].m_Type == uint32_t(ValueType::Trigger) ? uint32_t(ValueType::Bool) : entries[i].m_Type];
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const ValueConstant& entry = entries[i];
        if (!IsStoredValueType(entry.m_Type))
            continue;
        const uint32_t slot = entry.m_Type == uint32_t(ValueType::Trigger) ? uint32_t(ValueType::Bool) : entry.m_Type;
        // Triggers are measured against the joint count of bools and triggers. With one of each,
        // both may have index 0 or 1, and 2 is refused.
        if (entry.m_Index >= counts[slot])
            return Refuse(instanceID, "value %u (type %u) has index %u, outside the %u values of its type.", i,
                          entry.m_Type, entry.m_Index, counts[slot]);
    }
    return true;
}

bool ValidateSkeleton(const Skeleton& skeleton, int instanceID)
{
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return Refuse(instanceID, "the skeleton has %u nodes but no node or ID array.", skeleton.m_Count);
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return Refuse(instanceID, "the skeleton has %u axes but no axes array.", skeleton.m_AxesCount);
    const Node* nodes = skeleton.m_Node.Get();
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        if (i == 0 && parent != -1)
            return Refuse(instanceID, "skeleton node 0 must be the root, but its parent is %d.", parent);
        // A parent has to come earlier in the array, which rules out cycles and lets one forward
        // pass reach each parent before its children. As −1 is refused here too, node 0 is the
        // only root.
        if (i != 0 && (parent < 0 || uint32_t(parent) >= i))
            return Refuse(instanceID, "skeleton node %u has parent %d, which does not come before it.", i, parent);
        const int32_t axes = nodes[i].m_AxesId;
        // Axes are optional, with −1 for none. For human limb bones ValidateHuman is stricter.
        if (axes != -1 && (axes < 0 || uint32_t(axes) >= skeleton.m_AxesCount))
            return Refuse(instanceID, "skeleton node %u has axes %d, outside the %u axes.", i, axes,
                          skeleton.m_AxesCount);
    }
    return true;
}

bool ValidateSkeletonPose(const SkeletonPose& pose, const Skeleton& skeleton, int instanceID)
{
    if (pose.m_Count != 0 && pose.m_X.IsNull())
        return Refuse(instanceID, "the skeleton pose has %u transforms but no transform array.", pose.m_Count);
    // A pose may have more transforms than the skeleton has nodes, but not fewer, so that each
    // node index is also valid in the pose.
    if (pose.m_Count < skeleton.m_Count)
        return Refuse(instanceID, "the skeleton pose has %u transforms, fewer than the %u nodes of its skeleton.",
                      pose.m_Count, skeleton.m_Count);
    return true;
}

bool ValidateClip(const Clip& clip, int instanceID)
{
    if (!ValidateStream(clip.m_StreamedClip, instanceID) || !ValidateDense(clip.m_DenseClip, instanceID))
        return false;
    if (clip.m_ConstantClip.curveCount != 0 && clip.m_ConstantClip.data.IsNull())
        return Refuse(instanceID, "the clip has %u constant curves but no constant data.", clip.m_ConstantClip.curveCount);
    const ValueArrayConstant* binding = clip.m_Binding.Get();
    // The binding is optional; a clip without one passes.
    return binding == nullptr || ValidateValueArrayConstant(*binding, instanceID);
}

bool ValidateHuman(const Human& human, int instanceID)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    // A human without skeleton nodes is accepted as it is; the reference pose and the bone map are
    // only demanded once there are nodes to refer to.
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return true;
    // The skeleton comes first, because the bone loop below reads its node array and relies on it
    // being present.
    if (!ValidateSkeleton(*skeleton, instanceID))
        return false;
    const SkeletonPose* reference = human.m_SkeletonPose.Get();
    if (reference == nullptr)
        return Refuse(instanceID, "the human has a skeleton of %u nodes but no reference pose.", skeleton->m_Count);
    if (!ValidateSkeletonPose(*reference, *skeleton, instanceID))
        return false;
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node == -1)
        {
            // An unmapped bone is an error only if it is required; an optional one is skipped
            // before its −1 could be used as an index.
            if (HumanBoneIsRequired(bone))
                return Refuse(instanceID, "the human does not map its required bone %s.", HumanBoneName(bone));
            continue;
        }
        if (node < 0 || uint32_t(node) >= skeleton->m_Count)
            return Refuse(instanceID, "human bone %s is mapped to node %d, outside the %u skeleton nodes.",
                          HumanBoneName(bone), node, skeleton->m_Count);
        // The node is known to be in range by now, so it can be looked up. ValidateSkeleton has
        // already checked axes other than −1, which leaves only the missing ones to refuse.
        if (HumanBoneNeedsAxes(bone) && skeleton->m_Node[node].m_AxesId == -1)
            return Refuse(instanceID, "human bone %s (node %d) has no axes.", HumanBoneName(bone), node);
    }
    if (!ValidateHand(human.m_LeftHand.Get(), human.m_HasLeftHand, "left", skeleton->m_Count, instanceID) ||
        !ValidateHand(human.m_RightHand.Get(), human.m_HasRightHand, "right", skeleton->m_Count, instanceID))
        return false;
    if (human.m_HandlesCount != 0 && human.m_Handles.IsNull())
        return Refuse(instanceID, "the human has %u handles but no handle array.", human.m_HandlesCount);
    if (human.m_ColliderCount != 0 && human.m_ColliderArray.IsNull())
        return Refuse(instanceID, "the human has %u colliders but no collider array.", human.m_ColliderCount);
    return true;
}

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, int instanceID)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip != nullptr && !ValidateClip(*clip, instanceID))
        return false;
    // The clip is validated before its curves are counted; both the slots and the delta table
    // below are measured against this number.
    const uint32_t curves = ClipCurveCount(constant);
    for (uint32_t slot = 0; slot < kClipCurveIndexCount; ++slot)
    {
        const int32_t curve = constant.m_IndexArray[slot];
        // −1 marks a slot that the clip does not animate. With 10 curves, the others must name 0
        // to 9.
        if (curve != -1 && (curve < 0 || uint32_t(curve) >= curves))
            return Refuse(instanceID, "muscle clip slot %u (%s) names curve %d, outside the clip's %u curves.", slot,
                          GetGenericBindingName(slot), curve, curves);
    }
    // Files may leave the delta table out; the evaluation then reads each
    // curve's sampled value for its start and stop.
    if (constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDeltaCount < curves)
        return Refuse(instanceID, "the muscle clip's value delta table holds %u entries, fewer than its %u curves.",
                      constant.m_ValueArrayDeltaCount, curves);
    if (constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDelta.IsNull())
        return Refuse(instanceID, "the muscle clip has %u value deltas but no delta table.",
                      constant.m_ValueArrayDeltaCount);
    return true;
}

// Checks the shape of the tree and, for nodes that blend, their data and parameters in one pass
// over the node array. It needs the children in any order as long as they come after their parent.
bool ValidateBlendTree(const BlendTreeConstant& tree, const ValueArrayConstant* parameters, int instanceID)
{
    const uint32_t count = tree.m_NodeCount;
    if (count != 0 && tree.m_NodeArray.IsNull())
        return Refuse(instanceID, "the blend tree has %u nodes but no node array.", count);
    // Remembers which nodes already have a parent. If node 0 lists 1 and 2 and node 1 lists 2
    // again, node 2 is refused.
    std::vector<bool> parented(count, false);
    for (uint32_t n = 0; n < count; ++n)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
        if (node == nullptr)
            return Refuse(instanceID, "blend tree node %u is missing.", n);
        if (node->m_ChildCount != 0 && node->m_ChildIndices.IsNull())
            return Refuse(instanceID, "blend tree node %u has %u children but no child list.", n, node->m_ChildCount);
        for (uint32_t c = 0; c < node->m_ChildCount; ++c)
        {
            const uint32_t child = node->m_ChildIndices[c];
            // Children must have higher numbers than their parent, so a node can be neither its
            // own child nor its own ancestor, and a descent through the tree must end.
            if (child <= n || child >= count)
                return Refuse(instanceID, "blend tree node %u has child %u, which is not a later node of the %u.", n,
                              child, count);
            if (parented[child])
                return Refuse(instanceID, "blend tree node %u is a child of two parents.", child);
            parented[child] = true;
        }
        // Nodes that play a clip and nodes without children do not blend, so their blend data and
        // parameters are not looked at.
        if (node->m_ClipID != kBlendTreeNoClip || node->m_ChildCount == 0)
            continue;
        if (node->m_BlendType == Simple1D)
        {
            // The thresholds must match the children exactly, one for each. If the array is null,
            // the message reports 0 thresholds whatever the stored count says.
            const Blend1dDataConstant* data = node->m_Blend1dData.Get();
            if (data == nullptr || data->m_ChildThresholdCount != node->m_ChildCount ||
                data->m_ChildThresholdArray.IsNull())
                return Refuse(instanceID, "1D blend tree node %u has %u thresholds for %u children.", n,
                              data == nullptr || data->m_ChildThresholdArray.IsNull() ? 0u : data->m_ChildThresholdCount,
                              node->m_ChildCount);
        }
        else if (node->m_BlendType <= FreeformCartesian2D && !ValidateBlend2dData(*node, n, instanceID))
            return false;
        if (!ValidateBlendParameter(parameters, n, node->m_BlendEventID, instanceID))
            return false;
        // The 1D type blends by a single parameter, so its second parameter ID is not looked up
        // and may hold anything.
        if (node->m_BlendType != Simple1D && !ValidateBlendParameter(parameters, n, node->m_BlendEventYID, instanceID))
            return false;
    }
    return true;
}

// −1 stands for an entry that is not mapped. With 4 targets the map {2, −1, 0} passes, and a 4 or
// a −2 in it is refused. An empty map may be null.
bool ValidateIndexMap(const int32_t* map, uint32_t count, uint32_t targetCount, const char* what, int instanceID)
{
    if (count != 0 && map == nullptr)
        return Refuse(instanceID, "an index map of %u entries has no data.", count);
    for (uint32_t i = 0; i < count; ++i)
        if (map[i] != -1 && (map[i] < 0 || uint32_t(map[i]) >= targetCount))
            return Refuse(instanceID, "index map entry %u is %d, outside the %u %s.", i, map[i], targetCount, what);
    return true;
}

namespace
{
// Serves both the transitions of a state and the any-state list; owner and ownerIndex only word
// the messages.
bool ValidateTransitions(const OffsetPtr<OffsetPtr<TransitionConstant>>& array, uint32_t count, uint32_t limit,
                         uint32_t stateCount, const char* owner, uint32_t ownerIndex, int instanceID)
{
    // The limit itself is already too many: a limit of 100 would allow 99 transitions, which is
    // the number the message gives.
    if (count >= limit)
        return Refuse(instanceID, "%s %u has %u transitions, more than the %u a state machine can number.", owner,
                      ownerIndex, count, limit - 1);
    if (count != 0 && array.IsNull())
        return Refuse(instanceID, "%s %u has %u transitions but no transition array.", owner, ownerIndex, count);
    for (uint32_t t = 0; t < count; ++t)
    {
        const TransitionConstant* transition = array[t].Get();
        if (transition == nullptr)
            return Refuse(instanceID, "transition %u of %s %u is missing.", t, owner, ownerIndex);
        if (transition->m_DestinationState >= stateCount)
            return Refuse(instanceID, "transition %u of %s %u leads to state %u, outside the %u states.", t, owner,
                          ownerIndex, transition->m_DestinationState, stateCount);
        const uint32_t conditions = transition->m_ConditionConstantCount;
        if (conditions != 0 && transition->m_ConditionConstantArray.IsNull())
            return Refuse(instanceID, "transition %u of %s %u has %u conditions but no condition array.", t, owner,
                          ownerIndex, conditions);
        for (uint32_t c = 0; c < conditions; ++c)
            if (transition->m_ConditionConstantArray[c].IsNull())
                return Refuse(instanceID, "condition %u of transition %u of %s %u is missing.", c, t, owner,
                              ownerIndex);
    }
    return true;
}

bool ValidateState(const StateConstant& state, uint32_t index, uint32_t stateCount, uint32_t motionSets,
                   const ValueArrayConstant* parameters, uint32_t clipCount, int instanceID)
{
    // The limit keeps the numbers of a state's own transitions below kAnyStateTransitionBase,
    // where those of the any-state list begin.
    if (!ValidateTransitions(state.m_TransitionConstantArray, state.m_TransitionConstantCount,
                             kAnyStateTransitionBase, stateCount, "state", index, instanceID))
        return false;
    // The index and leaf info arrays are read below with one entry per motion set of the state
    // machine, so the state has to agree on that number.
    if (state.m_MotionSetCount != motionSets)
        return Refuse(instanceID, "state %u has %u motion sets, the state machine %u.", index, state.m_MotionSetCount,
                      motionSets);
    if (motionSets != 0 && (state.m_BlendTreeConstantIndexArray.IsNull() || state.m_LeafInfoArray.IsNull()))
        return Refuse(instanceID, "state %u has no blend tree index or leaf info array.", index);
    if (state.m_BlendTreeCount != 0 && state.m_BlendTreeConstantArray.IsNull())
        return Refuse(instanceID, "state %u has %u blend trees but no blend tree array.", index,
                      state.m_BlendTreeCount);
    // A null tree in the array is allowed and skipped, unlike a null state or transition.
    for (uint32_t b = 0; b < state.m_BlendTreeCount; ++b)
        if (const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[b].Get();
            tree != nullptr && !ValidateBlendTree(*tree, parameters, instanceID))
            return false;
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        const int32_t k = state.m_BlendTreeConstantIndexArray[m];
        // −1 means that the state has no tree in this motion set; other values index the state's
        // own trees.
        if (k != -1 && (k < 0 || uint32_t(k) >= state.m_BlendTreeCount))
            return Refuse(instanceID, "state %u plays blend tree %d in motion set %u, outside its %u trees.", index, k,
                          m, state.m_BlendTreeCount);
        const LeafInfoConstant& leaves = state.m_LeafInfoArray[m];
        if (leaves.m_IDCount != 0 && leaves.m_IDArray.IsNull())
            return Refuse(instanceID, "the leaf info of state %u, motion set %u, has %u clips but no ID array.", index,
                          m, leaves.m_IDCount);
        // The sum is taken in 64 bits, since an offset near the 32-bit limit would wrap to a small
        // number and pass. An offset of 4 with 3 clips uses clips 4 to 6 and needs at least 7.
        if (uint64_t(leaves.m_IndexOffset) + leaves.m_IDCount > clipCount)
            return Refuse(instanceID,
                          "the leaves of state %u, motion set %u, play clips %u to %u, outside the %u clips.", index, m,
                          leaves.m_IndexOffset, leaves.m_IndexOffset + leaves.m_IDCount, clipCount);
    }
    return true;
}
} // namespace

bool ValidateStateMachine(const StateMachineConstant& constant, const ValueArrayConstant* parameters,
                          uint32_t clipCount, int instanceID)
{
    const uint32_t states = constant.m_StateConstantCount;
    if (states != 0 && constant.m_StateConstantArray.IsNull())
        return Refuse(instanceID, "the state machine has %u states but no state array.", states);
    // The default state is only tested if there are states, so an empty state machine passes with
    // any value here.
    if (states != 0 && constant.m_DefaultState >= states)
        return Refuse(instanceID, "the state machine starts in state %u, outside its %u states.",
                      constant.m_DefaultState, states);
    // The limit leaves room for the base to be added to a transition's number without reaching
    // kRequestedTransition. If there are no states, no destination is in range and any transition
    // in this list is refused.
    if (!ValidateTransitions(constant.m_AnyStateTransitionConstantArray, constant.m_AnyStateTransitionConstantCount,
                             kRequestedTransition - kAnyStateTransitionBase, states, "any-state list", 0, instanceID))
        return false;
    for (uint32_t s = 0; s < states; ++s)
    {
        const StateConstant* state = constant.m_StateConstantArray[s].Get();
        if (state == nullptr)
            return Refuse(instanceID, "state %u is missing.", s);
        if (!ValidateState(*state, s, states, constant.m_MotionSetCount, parameters, clipCount, instanceID))
            return false;
    }
    return true;
}

bool ValidateController(const ControllerConstant& controller, uint32_t clipCount, int instanceID)
{
    const uint32_t machines = controller.m_StateMachineCount;
    if (machines != 0 && controller.m_StateMachineArray.IsNull())
        return Refuse(instanceID, "the controller has %u state machines but no state machine array.", machines);
    // Missing state machines are refused before the layers are checked, because the layer loop
    // reads the motion set count through these pointers.
    for (uint32_t s = 0; s < machines; ++s)
        if (controller.m_StateMachineArray[s].IsNull())
            return Refuse(instanceID, "state machine %u is missing.", s);
    if (controller.m_LayerCount != 0 && controller.m_LayerArray.IsNull())
        return Refuse(instanceID, "the controller has %u layers but no layer array.", controller.m_LayerCount);
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const LayerConstant* layer = controller.m_LayerArray[l].Get();
        if (layer == nullptr)
            return Refuse(instanceID, "layer %u is missing.", l);
        // A layer without a state machine is valid, and its motion set index is not checked.
        if (layer->m_StateMachineIndex == kNoStateMachine)
            continue;
        if (layer->m_StateMachineIndex >= machines)
            return Refuse(instanceID, "layer %u plays state machine %u, outside the %u.", l, layer->m_StateMachineIndex,
                          machines);
        const uint32_t motionSets = controller.m_StateMachineArray[layer->m_StateMachineIndex]->m_MotionSetCount;
        if (layer->m_StateMachineMotionSetIndex >= motionSets)
            return Refuse(instanceID, "layer %u plays motion set %u of a state machine with %u.", l,
                          layer->m_StateMachineMotionSetIndex, motionSets);
    }
    const ValueArrayConstant* parameters = controller.m_Values.Get();
    // The parameters must be checked before the state machines, whose blend trees search them by
    // ID and read the types. A controller without parameters passes as long as no blend tree needs
    // one.
    if (parameters != nullptr && !ValidateValueArrayConstant(*parameters, instanceID))
        return false;
    // The machines are checked from their own array and not by layer, so one shared by several
    // layers is checked once and one that no layer plays is checked too.
    for (uint32_t s = 0; s < machines; ++s)
        if (!ValidateStateMachine(*controller.m_StateMachineArray[s], parameters, clipCount, instanceID))
            return false;
    return true;
}
} // namespace vorlix
