#pragma once
// One draw request of a camera: one material slot of one visible renderer.
// Plain record, copied by value into the camera's opaque or transparent list.

#include <cstdint>
#include <vector>

class Shader;
struct VisibleNode;
namespace Kelto
{
class Material;
}

struct RenderObjectData
{
    Kelto::Material* material;
    int16_t queueIndex;
    uint16_t subsetIndex;
    // -1: the shader's own choice by rendering path.
    int16_t subShaderIndex;
    uint16_t sourceMaterialIndex;
    // 254 and 255: not lightmapped.
    uint16_t lightmapIndex;
    uint16_t distanceSortOrder;
    // 0 when the renderer is not statically batched.
    int32_t staticBatchIndex;
    // Larger is nearer.
    float distance;
    // Along the view direction, positive in front.
    float viewDepth;
    const VisibleNode* visibleNode;
    // The replacement shader when one is set, else the material's.
    Shader* shader;
    int16_t sortingLayer;
    int16_t sortingOrder;
};

using RenderObjectList = std::vector<RenderObjectData>;
