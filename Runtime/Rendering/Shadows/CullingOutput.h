#pragma once
// The visible index lists of one cull: one list per node list (indices into
// that list, in node order), filled in place and compacted by the node filter.

#include <cstddef>
#include <cstdint>
#include <vector>

enum CullingNodeListIndex : int
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTerrainPatches = 4,
    kCullingNodeListCount = 5,
};

struct VisibleIndexList
{
    // Capacity = the node list's size; the first size entries are valid.
    std::vector<int32_t> indices;
    int size = 0;

    void Reserve(int capacity)
    {
        indices.resize(size_t(capacity));
        size = 0;
    }
    const int32_t* begin() const { return indices.data(); }
    const int32_t* end() const { return indices.data() + size; }
};

struct CullingOutput
{
    VisibleIndexList visible[kCullingNodeListCount];
    // The occlusion query answered (false: frustum culling was used).
    bool usedOcclusion = false;
};
