#pragma once
// One slot of the renderer registry (and of intermediate renderer lists).

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    // Null for a reserved occlusion slot without a renderer.
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    // Index of the object in the occlusion data; -1 = none.
    int32_t occlusionObjectIndex = -1;
    // Index into the LOD table; 0 = none.
    int32_t lodGroupIndex = 0;
    // Bit i: the renderer belongs to LOD level i of its group; 0 = no group.
    int32_t lodMask = 0;
    // The game object wants "OnWillRenderObject".
    bool needsCullCallback = false;
    // The node is in the registry's dirty list.
    bool dirty = false;
    // Removal requested while the registry was locked (culling skips it).
    bool pendingRemoval = false;
};
