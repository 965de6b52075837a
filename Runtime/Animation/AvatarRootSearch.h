#pragma once
// Which transform below an animator plays its avatar's root. An avatar names
// its skeleton by hashes, so the model may sit levels below the animator's
// object: every transform of the hierarchy (depth first, parents first) is
// scored and the best wins, the earlier one on a tie. With a transform
// hierarchy a candidate scores the skeleton nodes found under it by path
// hash; without one (optimised), its direct children whose names are bone
// names. Path hashes grow from the parent's running CRC state, so no path
// text is built. Main thread.

#include <cstdint>

class Transform;
namespace vorlix
{
struct Skeleton;
}

// Null when no candidate matches a single node (the caller keeps its own
// transform).
Transform* FindAvatarRoot(const vorlix::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool hasTransformHierarchy);

// Skeleton nodes below node k (its children, theirs, ...) found under the
// transform; state: the running CRC state of the transform's path below the
// candidate (the initial state for the candidate itself).
int32_t CountMatchedNodes(Transform& transform, const vorlix::Skeleton& skeleton, int32_t k, uint32_t state);
// The child whose path hash is wanted, trying children from index first on
// and wrapping around; childState receives its running state. Null: none.
Transform* FindChildByPathHash(Transform& transform, uint32_t state, uint32_t wanted, int32_t first,
                               uint32_t& childState);
// Pairs of (direct child, name ID among the first node-count IDs) with equal
// hashes.
int32_t CountNameMatches(Transform& transform, const vorlix::Skeleton& skeleton, const uint32_t* nameIDs,
                         uint32_t nameIDCount);
