#pragma once
// The render transform record of a drawable: what culling copies into each
// visible node and the render loops draw with.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstdint>

struct TransformInfo
{
    // The matrix the mesh is drawn with (without a non-uniform scale, which
    // the drawable then bakes into its vertices).
    Matrix4x4f worldMatrix;
    AABB worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Bounds in the space of the mesh as drawn.
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // 1 / the uniform scale of the transform chain; 1 when unscaled.
    float invScale = 1.0f;
    // TransformType bits of the chain: 1 uniform, 2 non-uniform, 4 odd negative scale.
    int32_t transformType = 0;
};
