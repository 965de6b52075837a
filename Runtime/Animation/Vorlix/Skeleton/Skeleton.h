#pragma once
// The skeleton (an immutable hierarchy of nodes with a parent link, a name
// ID and optional joint axes per node) and the skeleton pose (one xform per
// node, local to the parent or global in the root's space), with the
// transform composition rules, node lookup, node maps between two skeletons
// and the local/global conversions.
//
// Invariants relied upon (checked by ValidateSkeleton when a constant is
// loaded): node 0 is the root (parent −1) and every other node's parent has
// a smaller index, so index order visits parents first; "m_AxesId" is −1 or
// inside "m_AxesArray". Poses hold at least as many transforms as the
// skeleton has nodes.

#include "Runtime/Animation/Vorlix/Math/xform.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
struct Node
{
    int32_t m_ParentId = -1; // −1 for the root
    int32_t m_AxesId = -1; // index into "m_AxesArray", −1: no axes
};

// Per lane, the angle (radians) reached at muscle value −1 ("m_Min") and +1
// ("m_Max").
struct Limit
{
    float4 m_Min = Zero4();
    float4 m_Max = Zero4();
};

// A node's muscle space (see SkeletonMuscle.h).
struct alignas(16) Axes
{
    float4 m_PreQ = QuatIdentity(); // parent side into the muscle frame
    float4 m_PostQ = QuatIdentity(); // the bone's own frame into the muscle frame
    float4 m_Sgn = float4(1.0f); // only each lane's sign is used
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 1; // 1 swing then twist, 2 twist then swing, 3 Euler, others plain
};

struct Skeleton
{
    uint32_t m_Count = 0; // nodes; shared by "m_Node" and "m_ID"
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID; // name ID per node
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;
};

// A skeleton of nodeCount roots without axes (parents −1, IDs 0) and
// axesCount default axes, for the caller to fill.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);

// One identity xform per node (no array for a skeleton of 0 nodes).
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
// Accepts null.
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);

// The first min(source count, destination count) transforms.
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
// destination[index[k]] := source[k] for k = 0 .. count − 1; an index of −1
// (not bound) skips k.
void SkeletonPoseCopyIndexed(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                             const int32_t* index);

// The first node whose ID is id, or −1.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id);
// map[i] := the node of b with a's ID of node i (or −1), for every node of a.
void SkeletonBuildIndexMap(int32_t* map, const Skeleton& a, const Skeleton& b);
// reverse[j] := −1 for every node j of b, then reverse[map[i]] := i for each
// node i of a with map[i] ≠ −1 (a later i wins).
void SkeletonBuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& a, const Skeleton& b);

// Whole pose, in index order: global[0] := local[0], then each node from its
// parent's global. In place (local and global the same pose) is allowed.
// Nothing happens for a skeleton of 0 nodes.
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// The inverse, whole pose; in place is allowed.
void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);

// Node a and its ancestors up to stop node b (a itself or an ancestor of a)
// recomputed from the top down; the global transform of b's parent is taken
// as valid.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t a, int32_t b);
// The same for the rotations only.
void SkeletonPoseComputeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                       int32_t a, int32_t b);
// Local transforms of a and its ancestors up to b from the global ones.
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t a, int32_t b);
// The same for the rotations only.
void SkeletonPoseComputeLocalRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                      int32_t a, int32_t b);
} // namespace vorlix
