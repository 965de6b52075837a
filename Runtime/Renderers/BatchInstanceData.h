#pragma once
// One collected draw of the batch collector.

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstdint>

class BaseRenderer;

// How many vertices 16-bit indices can address (0 to 65535): no dynamic
// batch of any batch routine holds more.
constexpr uint32_t kBatchMaxVertices = 65536;

struct BatchInstanceData
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer = nullptr;
    // The sub-mesh the material slot draws.
    int32_t subsetIndex = 0;
    // TransformType bits of the draw.
    int32_t transformType = 0;
};
