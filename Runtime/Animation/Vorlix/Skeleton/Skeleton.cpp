/*
 * Builds and frees skeletons and poses, matches the nodes of two skeletons by ID, and converts
 * transforms between parent-relative and root-relative form, for a whole pose or for one chain of
 * ancestors. The conversions rest on the rule that a parent's index is smaller than its child's:
 * globals are built parent first, locals are taken child first, so the parent's global is valid
 * whenever a node reads it. A pose does not record which of the two forms it holds, so callers
 * have to keep track.
 */
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include <algorithm>

namespace vorlix
{
namespace
{
// The chain from b down to a, top first, into nodes; returns its length.
// Walks up from a until b or a root; the skeleton's parents precede their
// children, so this ends within the node count.
uint32_t CollectChain(const Node* nodes, int32_t a, int32_t b, int32_t* chain, uint32_t capacity)
{
    uint32_t length = 0;
    for (int32_t n = a;;)
    {
        chain[length++] = n;
        // A full buffer also ends the walk. The chain then holds only its lower part, and its
        // topmost entry still has an unvisited parent, from which ForChainTopDown goes on.
        if (n == b || nodes[n].m_ParentId == -1 || length == capacity)
            break;
        n = nodes[n].m_ParentId;
    }
    // The walk gathers from the bottom: if 7 has parent 4 and 4 has parent 1, a = 7 and b = 1
    // collect 7, 4, 1 and return 1, 4, 7.
    std::reverse(chain, chain + length);
    return length;
}

// A small stack buffer covers the chains of real skeletons; deeper ones walk
// again per node.
constexpr uint32_t kChainBuffer = 64;

template<class Apply>
void ForChainTopDown(const Node* nodes, int32_t a, int32_t b, Apply apply)
{
    int32_t chain[kChainBuffer];
    const uint32_t length = CollectChain(nodes, a, b, chain, kChainBuffer);
    // A full buffer alone does not mean an unfinished chain, since one of exactly 64 nodes also
    // fills it; hence the tests for b and the root. With 100 nodes, this call holds the lowest 64
    // and the recursion applies the upper 36 first, which keeps the order top down.
    if (length == kChainBuffer && chain[0] != b && nodes[chain[0]].m_ParentId != -1)
        ForChainTopDown(nodes, nodes[chain[0]].m_ParentId, b, apply);
    for (uint32_t k = 0; k < length; ++k)
        apply(chain[k]);
}
// apply(n, parent) from a up to b, or to the root when b is not met.
template<class Apply>
void ForChainBottomUp(const Node* nodes, int32_t a, int32_t b, Apply apply)
{
    for (int32_t n = a;;)
    {
        const int32_t parent = nodes[n].m_ParentId;
        // The node is handled before its parent. When local and global are the same pose,
        // converting the parent first would overwrite the global transform this node still needs.
        apply(n, parent);
        if (parent == -1 || n == b)
            return;
        n = parent;
    }
}
} // namespace

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    // The record and its arrays are separate allocations, and a count of 0 leaves the matching
    // array pointer null.
    Skeleton* skeleton = memory::Construct<Skeleton>(allocator, 8);
    skeleton->m_Count = nodeCount;
    skeleton->m_Node = memory::ConstructArray<Node>(allocator, nodeCount, 4);
    skeleton->m_ID = memory::ConstructArray<uint32_t>(allocator, nodeCount, 4);
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray = memory::ConstructArray<Axes>(allocator, axesCount, 16);
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    // The offset pointers live inside the record, so the arrays have to be found and freed before
    // it.
    memory::Free(allocator, skeleton->m_AxesArray.Get());
    memory::Free(allocator, skeleton->m_ID.Get());
    memory::Free(allocator, skeleton->m_Node.Get());
    memory::Free(allocator, skeleton);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = memory::Construct<SkeletonPose>(allocator, 16);
    pose->m_Count = skeleton.m_Count;
    pose->m_X = memory::ConstructArray<xform>(allocator, skeleton.m_Count, 16);
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    memory::Free(allocator, pose->m_X.Get());
    memory::Free(allocator, pose);
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    const xform* from = source.m_X.Get();
    xform* to = destination.m_X.Get();
    // With 5 source and 8 destination nodes, entries 0 to 4 are overwritten and 5 to 7 keep their
    // transforms.
    const uint32_t n = std::min(source.m_Count, destination.m_Count);
    std::copy(from, from + n, to);
}

void SkeletonPoseCopyIndexed(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                             const int32_t* index)
{
    const xform* from = source.m_X.Get();
    xform* to = destination.m_X.Get();
    // The index {2, −1, 0} sends source 0 to entry 2, skips source 1 and sends source 2 to entry
    // 0. Indices other than −1 are not range-checked, so they must lie inside the destination.
    for (uint32_t k = 0; k < count; ++k)
        if (index[k] != -1)
            to[index[k]] = from[k];
}

int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.m_ID.Get();
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (ids[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void SkeletonBuildIndexMap(int32_t* map, const Skeleton& a, const Skeleton& b)
{
    const uint32_t* ids = a.m_ID.Get();
    // Each search starts at b's node 0, so nodes of a that share an ID all map to the same, lowest
    // matching node of b.
    for (uint32_t i = 0; i < a.m_Count; ++i)
        map[i] = SkeletonFindNode(b, ids[i]);
}

void SkeletonBuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& a, const Skeleton& b)
{
    // Filled first because the map may never name some nodes of b. The map {0, 2, −1} onto 4 nodes
    // gives {0, −1, 1, −1}.
    std::fill(reverse, reverse + b.m_Count, -1);
    for (uint32_t i = 0; i < a.m_Count; ++i)
        if (map[i] != -1)
            reverse[map[i]] = static_cast<int32_t>(i);
}

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    // A pose made for 0 nodes has no array, so even the root's copy below would write through
    // null.
    if (skeleton.m_Count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    g[0] = l[0];
    // In place, l[i] is still local when read, while the parent at a smaller index is already
    // global. Without rotation and at unit scale, local x offsets 1, 2, 3 down a chain become 1,
    // 3, 6.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        g[i] = XformMul(g[nodes[i].m_ParentId], l[i]);
}

void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    // Besides the absent array, a count of 0 would make the unsigned start index below wrap to
    // 4294967295.
    if (skeleton.m_Count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    // Children first, so that an in-place conversion still reads its parents' global transforms.
    for (uint32_t i = skeleton.m_Count - 1; i > 0; --i)
        l[i] = XformInvMul(g[nodes[i].m_ParentId], g[i]);
    l[0] = g[0];
}

void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t a, int32_t b)
{
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    // Only nodes on the chain are written. Other children of these nodes, and the descendants of
    // a, keep globals computed from the earlier transforms until they are recomputed too.
    ForChainTopDown(nodes, a, b, [&](int32_t n) {
        const int32_t parent = nodes[n].m_ParentId;
        g[n] = parent == -1 ? l[n] : XformMul(g[parent], l[n]);
    });
}

void SkeletonPoseComputeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                       int32_t a, int32_t b)
{
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    ForChainTopDown(nodes, a, b, [&](int32_t n) {
        const int32_t parent = nodes[n].m_ParentId;
        // Translations and scales in the global pose stay as they were, so positions along the
        // chain do not follow the new rotations until SkeletonPoseComputeGlobalChain or the
        // whole-pose form runs.
        g[n].q = parent == -1 ? l[n].q : QuatNormalize(QuatMul(g[parent].q, l[n].q));
    });
}

void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t a, int32_t b)
{
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    ForChainBottomUp(skeleton.m_Node.Get(), a, b, [&](int32_t n, int32_t parent) {
        // The parent's global is read even for the last node b, so it must be valid although it
        // lies outside the chain.
        l[n] = parent == -1 ? g[n] : XformInvMul(g[parent], g[n]);
    });
}

void SkeletonPoseComputeLocalRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                      int32_t a, int32_t b)
{
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    ForChainBottomUp(skeleton.m_Node.Get(), a, b, [&](int32_t n, int32_t parent) {
        // Multiplying by the conjugate from the left undoes the parent's rotation up to a factor
        // of its squared length, which the normalising then removes.
        l[n].q = parent == -1 ? g[n].q : QuatNormalize(QuatMul(QuatConj(g[parent].q), g[n].q));
    });
}
} // namespace vorlix
