/*
 * Turns a blend tree and the current float parameters into a list of weighted clips and a blended
 * duration. EvaluateBlendTree resets the output, then one forward pass hands weight down from the
 * root: each inner node reads its parameters, asks the weighting for its blend type to split 1
 * among its children, and multiplies those shares by its own weight. Leaves reached with positive
 * weight become output records. The workspace carries the intermediate weights and is overwritten
 * by every evaluation, so one workspace cannot serve two evaluations at once. The remaining
 * functions create and free the workspace, parameter memory, output and tree.
 */
#include "Runtime/Animation/Vorlix/BlendTree/BlendTree.h"

#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vorlix
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// An exact test, so a tiny nonzero vector still counts as a direction. The weightings use it to
// keep zero lengths out of their divisions.
bool IsOrigin(const Vector2f& v) { return v.x == 0.0f && v.y == 0.0f; }
float Length(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The float value of parameter id, or false when the constant or the
// values lack it.
bool ReadParameter(const BlendTreeMemory& memory, uint32_t id, float& value)
{
    const int32_t index = FindValueIndex(memory.m_Parameters, id);
    if (index < 0 || memory.m_Values == nullptr)
        return false;
    // The position found in the constant is not the position of the value: m_Index gives the slot
    // within the float values, and it is checked against their count before the read.
    const uint32_t slot = memory.m_Parameters->m_ValueArray[uint32_t(index)].m_Index;
    if (slot >= memory.m_Values->m_FloatCount)
        return false;
    value = memory.m_Values->m_FloatValues[slot];
    return true;
}

// The weighting both freeform types share: each child starts at start(i)
// and is lowered to the weight of each pair with its neighbours; a pair
// weight below 0 (or at 0, when zeroEnds) drops the child. The weights are
// then scaled to sum 1; weights summing to 0 (no sound tree gives it) share
// evenly. A child listed as its own neighbour is skipped unless zeroEnds
// (the directional pairs read it as they are).
template<class Start, class PairWeight>
void BandWeights(const MotionNeighborList* neighbours, uint32_t n, float* weights, const Start& start,
                 const PairWeight& pairWeight, bool zeroEnds)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The start value is also the ceiling, since pairs can only lower it. Only listed
        // neighbours are tested, so a child missing from the list does not limit this one.
        float w = start(i);
        const MotionNeighborList& list = neighbours[i];
        for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
        {
            const uint32_t j = list.m_NeighborArray[k];
            if (j == i && !zeroEnds)
                continue;
            const float pair = pairWeight(i, j);
            if (pair < 0.0f || (zeroEnds && pair == 0.0f))
            {
                w = 0.0f;
                break;
            }
            // The argument order matters. A pair that works out as 0/0 is NaN, fails both tests
            // above, and as the second argument of std::min leaves w unchanged; swapped, the NaN
            // would become the weight.
            w = std::min(w, pair);
        }
        weights[i] = w;
        sum += w;
    }
    // Callers return early for n == 0, so the even share 1/n is finite. Example: raw weights 0.5,
    // 0.5 and 0.25 sum to 1.25 and become 0.4, 0.4 and 0.2.
    if (sum > 0.0f)
    {
        const float scale = 1.0f / sum;
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= scale;
    }
    else
        std::fill(weights, weights + n, 1.0f / float(n));
}

// Walks the nodes once in index order and returns the number of records written. This works
// without recursion because a parent comes before its children, so a node's weight is final when
// the loop reaches it. A child index lower than its parent's would receive its weight after it had
// been read.
int32_t EvaluateBlendTreeNodes(const BlendTreeConstant& tree, const BlendTreeMemory& memory, BlendTreeOutput& output,
                               BlendTreeWorkspace& workspace, const ControllerClipSet& clipSet, uint32_t leafOffset)
{
    float* nodeWeights = workspace.m_NodeWeightArray.Get();
    float* childWeights = workspace.m_ChildWeightArray.Get();
    std::fill(nodeWeights, nodeWeights + tree.m_NodeCount, 0.0f);
    // The root holds the whole weight, so a tree made of a single leaf yields that clip at weight
    // 1. Nodes that no parent names stay at 0.
    nodeWeights[0] = 1.0f;

    int32_t count = 0;
    uint32_t leaf = 0;
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        const float weight = nodeWeights[n];
        if (node.m_ClipID != kBlendTreeNoClip)
        {
            // The leaf number advances before the weight is tested, because clip set entries are
            // laid out by leaf order in the tree and not by output order. With leafOffset 4 and a
            // first leaf of weight 0, the second leaf must still read entry 5.
            const uint32_t entry = leafOffset + leaf++;
            // Written as a negated comparison so that a NaN weight is skipped too. Leaves beyond
            // the capacity are dropped along with their share of the duration.
            if (!(weight > 0.0f) || count >= output.m_Capacity)
                continue;
            // A missing entry or clip gives length 0: the leaf is still recorded with its weight
            // and clip ID, but adds nothing to the duration.
            const ClipMuscleConstant* clip = entry < clipSet.m_ClipCount ? clipSet.m_Entries[entry].m_Clip : nullptr;
            const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
            const float scaled = length * node.m_Duration;
            BlendTreeLeaf& record = output.m_LeafArray[count++];
            record.m_Weight = weight;
            record.m_ClipID = int32_t(node.m_ClipID);
            record.m_Reverse = scaled < 0.0f;
            record.m_CycleOffset = node.m_CycleOffset;
            record.m_Mirror = node.m_Mirror;
            // The sign went into m_Reverse, so the duration sums absolute lengths. Clips of 2 s at
            // weight 0.25 and 1 s at weight 0.75 give 0.5 + 0.75 = 1.25 s.
            output.m_Duration += std::fabs(scaled) * weight;
            continue;
        }
        if (node.m_ChildCount == 0)
            continue;

        float x = 0.0f, y = 0.0f;
        // The y parameter is looked up only for the 2D types. If a needed parameter cannot be
        // read, the children all get 0 and the whole subtree drops out.
        const bool found = ReadParameter(memory, node.m_BlendEventID, x) &&
                           (node.m_BlendType == Simple1D || ReadParameter(memory, node.m_BlendEventYID, y));
        if (found)
            GetBlendTreeWeights(node, workspace, childWeights, x, y);
        // childWeights is shared by all inner nodes, so the shares are consumed here before the
        // next node overwrites them. The weight is assigned, not added: a node listed under two
        // parents would keep only the later one's share.
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            nodeWeights[node.m_ChildIndices[c]] = found ? childWeights[c] * weight : 0.0f;
    }
    return count;
}
} // namespace

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = memory::Construct<BlendTreeWorkspace>(allocator);
    workspace->m_Count = nodeCount;
    // A node cannot have more distinct children than the tree has nodes, so sizing the child
    // arrays by nodeCount makes them long enough for any node.
    workspace->m_NodeWeightArray = memory::ConstructArray<float>(allocator, nodeCount);
    workspace->m_ChildWeightArray = memory::ConstructArray<float>(allocator, nodeCount);
    workspace->m_ChildIndexArray = memory::ConstructArray<int32_t>(allocator, nodeCount);
    workspace->m_ChildInputVectorArray = memory::ConstructArray<Vector2f>(allocator, nodeCount);
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The arrays go first because their pointers live inside the workspace.
    memory::Free(allocator, workspace->m_NodeWeightArray.Get());
    memory::Free(allocator, workspace->m_ChildWeightArray.Get());
    memory::Free(allocator, workspace->m_ChildIndexArray.Get());
    memory::Free(allocator, workspace->m_ChildInputVectorArray.Get());
    memory::Free(allocator, workspace);
}

BlendTreeMemory* CreateBlendTreeMemory(const ValueArrayConstant* parameters, memory::Allocator& allocator)
{
    BlendTreeMemory* memory = memory::Construct<BlendTreeMemory>(allocator);
    // The parameters are borrowed, not copied, and must outlive this object. m_Values stays null
    // until it is set, and until then parameter reads fail.
    memory->m_Parameters = parameters;
    return memory;
}

void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator)
{
    memory::Free(allocator, memory);
}

BlendTreeOutput* CreateBlendTreeOutput(int32_t leafCapacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = memory::Construct<BlendTreeOutput>(allocator);
    // A negative capacity becomes 0 before the cast to size_t, which would otherwise turn -1 into
    // an enormous count.
    const int32_t capacity = std::max(leafCapacity, 0);
    output->m_LeafArray = memory::ConstructArray<BlendTreeLeaf>(allocator, size_t(capacity));
    output->m_Capacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    memory::Free(allocator, output->m_LeafArray.Get());
    memory::Free(allocator, output);
}

// Frees from the inside out, since each block holds the only pointers to the blocks below it.
// Every array and struct is released on its own, so a tree laid out in one single block must not
// be passed here.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator)
{
    if (tree == nullptr)
        return;
    // The null test on the array and the one on each node let a partly built tree, whose count is
    // set before its contents, be freed as well.
    for (uint32_t n = 0; n < tree->m_NodeCount && !tree->m_NodeArray.IsNull(); ++n)
    {
        BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        if (node == nullptr)
            continue;
        memory::Free(allocator, node->m_ChildIndices.Get());
        if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
        {
            memory::Free(allocator, data->m_ChildThresholdArray.Get());
            memory::Free(allocator, data);
        }
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
        {
            memory::Free(allocator, data->m_ChildPositionArray.Get());
            memory::Free(allocator, data->m_ChildMagnitudeArray.Get());
            memory::Free(allocator, data->m_ChildPairVectorArray.Get());
            memory::Free(allocator, data->m_ChildPairAvgMagInvArray.Get());
            // The list structs sit inside one array, but each has its own index array, which must
            // be freed before the array of structs.
            for (uint32_t i = 0; i < data->m_ChildNeighborListCount && !data->m_ChildNeighborListArray.IsNull(); ++i)
                memory::Free(allocator, data->m_ChildNeighborListArray[i].m_NeighborArray.Get());
            memory::Free(allocator, data->m_ChildNeighborListArray.Get());
            memory::Free(allocator, data);
        }
        memory::Free(allocator, node);
    }
    memory::Free(allocator, tree->m_NodeArray.Get());
    memory::Free(allocator, tree);
}

int32_t EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeMemory& memory, BlendTreeOutput& output,
                          BlendTreeWorkspace& workspace, const ControllerClipSet& clipSet, uint32_t leafOffset)
{
    // Clears the whole capacity, so records past the returned count read as empty instead of
    // showing leaves of an earlier evaluation.
    for (int32_t i = 0; i < output.m_Capacity; ++i)
        output.m_LeafArray[i].m_ClipID = -1;
    output.m_Duration = 0.0f;
    // A workspace made for a smaller tree is the caller's error: no leaves.
    assert(workspace.m_Count >= tree.m_NodeCount);
    // Repeats the asserted condition because assert disappears when NDEBUG is defined; the pass
    // would then write past the workspace arrays.
    if (tree.m_NodeCount > 0 && workspace.m_Count >= tree.m_NodeCount)
    {
        const int32_t count = EvaluateBlendTreeNodes(tree, memory, output, workspace, clipSet, leafOffset);
        if (count > 0)
            return count;
    }
    // Applies only when no leaf was written. With a positive count the summed duration is returned
    // as it is, even if it is 0 because the clips have no length.
    output.m_Duration = 1.0f;
    return 0;
}

void GetBlendTreeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x,
                         float y)
{
    // The blend type decides which data pointer is followed, so that block must be present on the
    // node. Only the freeform types need the workspace, for one scratch vector per child.
    switch (node.m_BlendType)
    {
    case Simple1D:
        GetWeightsSimple1D(*node.m_Blend1dData, weights, x);
        break;
    case SimpleDirectional2D:
        GetWeightsSimpleDirectional2D(*node.m_Blend2dData, weights, x, y);
        break;
    case FreeformDirectional2D:
        GetWeightsFreeformDirectional2D(*node.m_Blend2dData, weights, workspace.m_ChildInputVectorArray.Get(), x, y);
        break;
    case FreeformCartesian2D:
        GetWeightsFreeformCartesian2D(*node.m_Blend2dData, weights, workspace.m_ChildInputVectorArray.Get(), x, y);
        break;
    default:
        break;
    }
}

// Each child's weight is a tent: 1 at its own threshold, falling in a straight line to 0 at the
// thresholds next to it. With thresholds 0, 1, 3 and x = 1.5, child 0 gets 0, child 1 gets (1.5 -
// 3) / (1 - 3) = 0.75 and child 2 gets (1.5 - 1) / (3 - 1) = 0.25.
void GetWeightsSimple1D(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildThresholdCount;
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    // Beyond either end the outermost child takes over fully. std::clamp requires t[0] <= t[n -
    // 1], which ascending thresholds guarantee.
    x = std::clamp(x, t[0], t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
    {
        float w;
        if (x >= t[i])
        {
            if (i + 1 == n)
                w = 1.0f;
            else if (x > t[i + 1])
                w = 0.0f;
            else // equal thresholds: a zero span gives the earlier child nothing
                w = t[i] == t[i + 1] ? 0.0f : (x - t[i + 1]) / (t[i] - t[i + 1]);
        }
        else
        {
            if (i == 0)
                w = 1.0f;
            else if (x < t[i - 1])
                w = 0.0f;
            else
                w = t[i] == t[i - 1] ? 0.0f : (x - t[i - 1]) / (t[i] - t[i - 1]);
        }
        weights[i] = w;
    }
}

// Finds the child nearest in direction on each side of the input, writes the input as a mix of
// those two positions, and gives what is left to the child at the origin, or evenly to all
// children if there is none.
void GetWeightsSimpleDirectional2D(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    if (n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f v(x, y);
    // An input at the origin has no direction to compare: a child placed there takes everything,
    // otherwise all children share evenly.
    if (IsOrigin(v))
    {
        for (uint32_t i = 0; i < n; ++i)
            if (IsOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        std::fill(weights, weights + n, 1.0f / float(n));
        return;
    }

    int32_t centre = -1, right = -1, left = -1;
    float bestRight = -100000.0f, bestLeft = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (IsOrigin(p[i]))
        {
            if (centre >= 0)
            {
                std::fill(weights, weights + n, 0.0f);
                return;
            }
            centre = int32_t(i);
            continue;
        }
        const Vector2f d = p[i] / Length(p[i]);
        // Child directions are normalised but v is not: its length scales every candidate alike,
        // so the largest value still marks the smallest angle.
        const float along = Dot(d, v);
        const float side = d.x * y - d.y * x;
        // A positive cross product means the input lies counterclockwise from the child, which
        // makes the child a right-hand candidate. A child exactly in line with the input counts as
        // left.
        if (side > 0.0f)
        {
            if (along > bestRight)
            {
                bestRight = along;
                right = int32_t(i);
            }
        }
        else if (along > bestLeft)
        {
            bestLeft = along;
            left = int32_t(i);
        }
    }

    // The share not taken by the two side children. It stays 1 when one side has no child.
    float g = 1.0f;
    if (right >= 0 && left >= 0)
    {
        const Vector2f& r = p[right];
        const Vector2f& l = p[left];
        const float det = r.x * l.y - r.y * l.x;
        // Two opposite children span no area: the input is not between them.
        float t = 0.0f, u = 0.0f;
        if (det != 0.0f)
        {
            // Solves input = t * r + u * l by Cramer's rule. With r = (1, 0), l = (0, 1) and input
            // (0.25, 0.5), det is 1, t = 0.25, u = 0.5 and g = 0.25.
            t = (l.y * x - l.x * y) / det;
            u = (r.x * y - r.y * x) / det;
        }
        g = 1.0f - t - u;
        // The input lies beyond the line joining the two children, so nothing is left over and t
        // and u are scaled to sum 1. For the same two children, input (1, 3) gives g = -3, then t
        // = 0.25 and u = 0.75.
        if (g < 0.0f)
        {
            g = 0.0f;
            const float sum = t + u;
            t /= sum;
            u /= sum;
        }
        else if (g > 1.0f)
        {
            g = 1.0f;
            t = u = 0.0f;
        }
        weights[right] = t;
        weights[left] = u;
    }
    // Without a centre child the rest is spread over all children, the two chosen ones included,
    // which keeps the sum at 1.
    if (centre < 0)
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += g / float(n);
    else
        weights[centre] = g;
}

// Compares children by angle and magnitude instead of by position. The scratch entries must all be
// filled before the weighting starts, because a pair may read the entry of its neighbour j as well
// as its own.
void GetWeightsFreeformDirectional2D(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x,
                                     float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    if (n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    const Vector2f* pairs = data.m_ChildPairVectorArray.Get();
    const float* inverses = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* neighbours = data.m_ChildNeighborListArray.Get();
    const Vector2f v(x, y);
    const float m = Length(v);

    // scratch[i] = (angle from p_i to the input, input magnitude − |p_i|).
    for (uint32_t i = 0; i < n; ++i)
    {
        float angle = 0.0f;
        if (!IsOrigin(v) && !IsOrigin(p[i]))
        {
            // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN; the
            // clamp prevents that.
            angle = std::acos(std::clamp(Dot(p[i], v) / (m * Length(p[i])), -1.0f, 1.0f));
            // acos gives no sign, so the cross product supplies it: negative when the input is
            // clockwise from the child. The pair table's angles are signed too, and their products
            // with this one depend on it.
            if (p[i].x * y - p[i].y * x < 0.0f)
                angle = -angle;
        }
        scratch[i] = Vector2f(angle, m - magnitudes[i]);
    }

    // Weight starts at 1 for a child in line with the input and falls to 0 for one pointing the
    // opposite way.
    const auto start = [&](uint32_t i) { return 1.0f - std::fabs(scratch[i].x) / kPi; };
    // Projects the input's offset from child i onto the step from i to j, giving 1 at i and 0 at
    // j. For children (1, 0) and (3, 0), f is 1, e is 0 and the inverse mean magnitude is 0.5;
    // input (2, 0) is 1 further out than child i, so the weight is 1 - 0.5 = 0.5.
    const auto pairWeight = [&](uint32_t i, uint32_t j) {
        const uint32_t pair = i + j * n;
        float e = pairs[pair].x;
        const float f = pairs[pair].y;
        float angle = scratch[i].x;
        // A position at the origin has no angle, so the tabled one is replaced by the angle
        // between the other child and the input. An input at the origin instead takes the pair's
        // own angle, as it has none to offer.
        if (IsOrigin(p[i]))
            e = scratch[j].x;
        else if (IsOrigin(p[j]))
            e = scratch[i].x;
        else if (e == 0.0f || IsOrigin(v))
            angle = e;
        return 1.0f - (f * inverses[pair] * scratch[i].y + e * angle) / (f * f + e * e);
    };
    BandWeights(neighbours, n, weights, start, pairWeight, true);
}

void GetWeightsFreeformCartesian2D(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x,
                                   float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    if (n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const Vector2f* pairs = data.m_ChildPairVectorArray.Get();
    const float* inverses = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* neighbours = data.m_ChildNeighborListArray.Get();
    const Vector2f v(x, y);
    for (uint32_t i = 0; i < n; ++i)
        scratch[i] = v - p[i];

    const auto start = [](uint32_t) { return 1.0f; };
    // Projects the input onto the line from child i to child j: 1 at i, 0 at j. For children (0,
    // 0) and (2, 0) and input (0.5, 1), the first gets 1 - 0.25 * 1 = 0.75 and the second 1 - 0.25
    // * 3 = 0.25. Behind child i the result exceeds 1, and the start value of 1 caps it.
    const auto pairWeight = [&](uint32_t i, uint32_t j) {
        const uint32_t pair = i + j * n;
        return 1.0f - inverses[pair] * Dot(scratch[i], pairs[pair]);
    };
    BandWeights(neighbours, n, weights, start, pairWeight, false);
}
} // namespace vorlix
