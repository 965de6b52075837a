/*
 * Measures the three axis lengths to pick the scale bit, then tests the handedness of the axes for
 * the mirror bit, so the two results combine freely.
 */
#include "Runtime/Rendering/TransformType.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cmath>

int ComputeTransformType(const Matrix4x4f& matrix, float& uniformScale, float epsilon)
{
    const float x = Magnitude(matrix.GetAxis(0));
    const float y = Magnitude(matrix.GetAxis(1));
    const float z = Magnitude(matrix.GetAxis(2));
    uniformScale = 1.0f;
    int type = kNoScaleTransform;
    // Lengths 2, 2, 2 give type 1 and uniformScale 2; lengths 2, 2, 3 give type 2 and leave
    // uniformScale at 1.
    if (std::fabs(x - y) > epsilon || std::fabs(x - z) > epsilon)
        type = kNonUniformScaleTransform;
    else if (std::fabs(x - 1.0f) > epsilon)
    {
        type = kUniformScaleTransform;
        uniformScale = x;
    }
    const Vector3f ax = matrix.GetAxis(0), ay = matrix.GetAxis(1), az = matrix.GetAxis(2);
    // Lengths carry no sign, so a scale of (-1, 1, 1) shows up only here, as type 4; (-1, -1, 1)
    // keeps the product positive and gives 0.
    if (Dot(Cross(ax, ay), az) < 0.0f)
        type |= kOddNegativeScaleTransform;
    return type;
}
