/*
 * Turns a list of plain node descriptions into one allocated blend tree record. Each description
 * becomes the node at the same index, so the child indices copied into inner nodes keep their
 * meaning. An inner node also gets blend data: thresholds for the 1D type, or positions,
 * magnitudes, pair tables and neighbour lists for the other types. Tables are worked out in
 * temporary vectors and then copied into arrays from the caller's allocator.
 */
#include "Runtime/Animation/Vorlix/Builder/BlendTreeBuilder.h"

#include <algorithm>
#include <cmath>

namespace vorlix
{
namespace builder
{
namespace
{
template<class T>
T* CopyArray(const std::vector<T>& values, memory::Allocator& allocator)
{
    T* array = memory::ConstructArray<T>(allocator, values.size(), 4);
    std::copy(values.begin(), values.end(), array);
    return array;
}

// The signed angle from a to b (positive counter-clockwise, as the
// weighting measures the input's angle); 0 when either is the origin.
float SignedAngle(const Vector2f& a, const Vector2f& b)
{
    const float ma = Magnitude(a), mb = Magnitude(b);
    // A vector at the origin has no direction, and the division below would give NaN for it.
    if (ma == 0.0f || mb == 0.0f)
        return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN; the
    // clamp prevents that.
    const float angle = std::acos(std::clamp(Dot(a, b) / (ma * mb), -1.0f, 1.0f));
    // The sign of the cross product picks the side: (1, 0) to (0, 1) gives +π/2, the reverse gives
    // −π/2.
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

Blend2dDataConstant* Build2dData(const BlendTreeNodeDesc& desc, memory::Allocator& allocator)
{
    // The table size n comes from the positions and not from the children, so the description must
    // hold one position per child.
    const std::vector<Vector2f>& p = desc.positions;
    const uint32_t n = uint32_t(p.size());
    std::vector<float> magnitudes(n);
    for (uint32_t i = 0; i < n; ++i)
        magnitudes[i] = Magnitude(p[i]);

    std::vector<Vector2f> pairs(size_t(n) * n, Vector2f(0.0f, 0.0f));
    std::vector<float> inverses(size_t(n) * n, 0.0f);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            const size_t k = i + size_t(j) * n;
            if (desc.type == FreeformDirectional2D)
            {
                // Magnitudes 1 and 3 have mean 2, so the inverse is 0.5 and the radial part of the
                // pair is (3 − 1) · 0.5 = 1. Two children at the origin store 0 instead of
                // dividing by zero.
                const float mean = (magnitudes[i] + magnitudes[j]) * 0.5f;
                const float inverse = mean > 0.0f ? 1.0f / mean : 0.0f;
                pairs[k] = Vector2f(SignedAngle(p[i], p[j]), (magnitudes[j] - magnitudes[i]) * inverse);
                inverses[k] = inverse;
            }
            else
            {
                const Vector2f d = p[j] - p[i];
                const float squared = Dot(d, d);
                pairs[k] = d;
                // A child paired with itself has a zero difference, so this guard is needed on the
                // diagonal of every table. For positions 2 apart the entry is 1 / 4.
                inverses[k] = squared > 0.0f ? 1.0f / squared : 0.0f;
            }
        }

    Blend2dDataConstant* data = memory::Construct<Blend2dDataConstant>(allocator);
    data->m_ChildPositionCount = n;
    data->m_ChildPositionArray = CopyArray(p, allocator);
    data->m_ChildMagnitudeCount = n;
    data->m_ChildMagnitudeArray = CopyArray(magnitudes, allocator);
    data->m_ChildPairVectorCount = n * n;
    data->m_ChildPairVectorArray = CopyArray(pairs, allocator);
    data->m_ChildPairAvgMagInvCount = n * n;
    data->m_ChildPairAvgMagInvArray = CopyArray(inverses, allocator);
    data->m_ChildNeighborListCount = n;
    data->m_ChildNeighborListArray = memory::ConstructArray<MotionNeighborList>(allocator, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        std::vector<uint32_t> neighbours;
        // Explicit lists are all or nothing: if at least one is given, a child past the end of the
        // outer vector gets an empty list, not the default. With no lists and n = 3, child 1 gets
        // {0, 2}.
        if (i < desc.neighbours.size() && !desc.neighbours.empty())
            neighbours = desc.neighbours[i];
        else if (desc.neighbours.empty())
            for (uint32_t j = 0; j < n; ++j)
                if (j != i)
                    neighbours.push_back(j);
        MotionNeighborList& list = data->m_ChildNeighborListArray[i];
        list.m_NeighborCount = uint32_t(neighbours.size());
        list.m_NeighborArray = CopyArray(neighbours, allocator);
    }
    return data;
}
} // namespace

BlendTreeConstant* BuildBlendTree(std::span<const BlendTreeNodeDesc> nodes, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = memory::Construct<BlendTreeConstant>(allocator);
    const uint32_t count = uint32_t(nodes.size());
    tree->m_NodeCount = count;
    tree->m_NodeArray = memory::ConstructArray<OffsetPtr<BlendTreeNodeConstant>>(allocator, count);
    for (uint32_t n = 0; n < count; ++n)
    {
        const BlendTreeNodeDesc& desc = nodes[n];
        BlendTreeNodeConstant* node = memory::Construct<BlendTreeNodeConstant>(allocator);
        node->m_BlendType = desc.type;
        node->m_BlendEventID = desc.parameterX;
        node->m_BlendEventYID = desc.parameterY;
        node->m_ChildCount = uint32_t(desc.children.size());
        node->m_ChildIndices = CopyArray(desc.children, allocator);
        node->m_ClipID = desc.clipID;
        node->m_ClipIndex = desc.clipIndex;
        node->m_Duration = desc.duration;
        node->m_CycleOffset = desc.cycleOffset;
        node->m_Mirror = desc.mirror;
        // Only a node with children and no clip gets blend data, and any type other than Simple1D
        // takes the 2D path.
        if (desc.clipID == kBlendTreeNoClip && !desc.children.empty())
        {
            if (desc.type == Simple1D)
            {
                Blend1dDataConstant* data = memory::Construct<Blend1dDataConstant>(allocator);
                data->m_ChildThresholdCount = uint32_t(desc.thresholds.size());
                data->m_ChildThresholdArray = CopyArray(desc.thresholds, allocator);
                node->m_Blend1dData = data;
            }
            else
                node->m_Blend2dData = Build2dData(desc, allocator);
        }
        tree->m_NodeArray[n] = node;
    }
    return tree;
}
} // namespace builder
} // namespace vorlix
