#pragma once
// One collected draw of the batch collector.

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstdint>

class BaseRenderer;

struct BatchInstanceData
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer = nullptr;
    // The sub-mesh the material slot draws.
    int32_t subsetIndex = 0;
    // TransformType bits of the draw.
    int32_t transformType = 0;
};
