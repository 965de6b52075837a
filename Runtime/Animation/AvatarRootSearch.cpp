/*
 * Scores transforms in turn as possible skeleton roots and keeps the first one with the highest
 * score above zero. With a hierarchy, skeleton and transforms are walked down together:
 * CountMatchedNodes takes a node's children, FindChildByPathHash picks the transform for each, and
 * the running CRC state is handed down so that hashes cover the path below the candidate. Without
 * one, only direct child names are compared.
 */
#include "Runtime/Animation/AvatarRootSearch.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>
#include <vector>

namespace
{
const char* NameOf(const Transform& transform)
{
    const Kelto::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

void CollectCandidates(Transform& transform, std::vector<Transform*>& candidates)
{
    candidates.push_back(&transform);
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectCandidates(*child, candidates);
}
} // namespace

Transform* FindChildByPathHash(Transform& transform, uint32_t state, uint32_t wanted, int32_t first,
                               uint32_t& childState)
{
    const int32_t count = transform.GetChildCount();
    for (int32_t t = 0; t < count; ++t)
    {
        // Wraps around: with first = 2 and 3 children the order is 2, 0, 1. No children means no
        // pass, so the modulo never sees zero.
        Transform* child = transform.GetChild((first + t) % count);
        if (child == nullptr)
            continue;
        // The unfinished state is kept for the child's own children; only its finished form is
        // compared with the ID.
        const uint32_t candidate = PathHashAppend(state, NameOf(*child));
        if (Crc32Finish(candidate) == wanted)
        {
            childState = candidate;
            return child;
        }
    }
    return nullptr;
}

int32_t CountMatchedNodes(Transform& transform, const vorlix::Skeleton& skeleton, int32_t k, uint32_t state)
{
    int32_t total = 0;
    int32_t found = 0;
    const vorlix::Node* nodes = skeleton.m_Node.Get();
    const uint32_t* ids = skeleton.m_ID.Get();
    // Nodes are scanned from k on, which relies on children being stored after their parent.
    for (uint32_t j = uint32_t(std::max(k, 0)); j < skeleton.m_Count; ++j)
    {
        if (nodes[j].m_ParentId != k)
            continue;
        uint32_t childState = 0;
        // Starting at the number already found lets siblings in the same order match at the first
        // try, and steers equal names to different children: two nodes named alike try child 0
        // first, then child 1.
        if (Transform* child = FindChildByPathHash(transform, state, ids[j], found, childState))
        {
            total += CountMatchedNodes(*child, skeleton, int32_t(j), childState) + 1;
            ++found;
        }
    }
    return total;
}

int32_t CountNameMatches(Transform& transform, const vorlix::Skeleton& skeleton, const uint32_t* nameIDs,
                         uint32_t nameIDCount)
{
    if (nameIDs == nullptr)
        return 0;
    const uint32_t count = std::min(nameIDCount, skeleton.m_Count);
    int32_t matches = 0;
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        const uint32_t hash = Crc32(NameOf(*child));
        // Counts pairs, so an ID listed twice adds 2 for one child.
        matches += int32_t(std::count(nameIDs, nameIDs + count, hash));
    }
    return matches;
}

Transform* FindAvatarRoot(const vorlix::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool hasTransformHierarchy)
{
    std::vector<Transform*> candidates;
    candidates.reserve(size_t(skeleton.m_Count) * 2);
    CollectCandidates(root, candidates);
    const size_t n = candidates.size();
    int32_t best = 0;
    Transform* result = nullptr;
    // With n = 10 and a best score of 6, the exit test ends the search at i = 3, since 6 + 1 + 3
    // reaches 10.
    for (size_t i = 0; i < n; ++i)
    {
        Transform& candidate = *candidates[i];
        const int32_t score = hasTransformHierarchy ? CountMatchedNodes(candidate, skeleton, 0, kCrc32Initial)
                                                    : CountNameMatches(candidate, skeleton, nameIDs, nameIDCount);
        if (score > best)
        {
            best = score;
            result = &candidate;
        }
        // A candidate cannot match more nodes than transforms follow it.
        if (size_t(best) + 1 + i >= n)
            break;
    }
    return result;
}
