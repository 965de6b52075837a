/*
 * Fills and converts the values behind the engine's built-in shader parameters. The two register
 * functions match a program's parameter name to a slot and record where the program reads it, and
 * HasAny then tells whether some slot was taken. SetupVertexLight turns a light record into four
 * vectors using the view matrix already stored in the same value block, so that matrix must be set
 * first. CalculateDeviceProjectionMatrix works on its argument alone.
 */
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"

#include "Runtime/Core/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include <cmath>
#include <cstring>

// The name lookups return positions that index arrays sized by these enums, so a list that grows
// on one side only must stop the build.
static_assert(int(kShaderVecCount) == int(kBuiltinVectorParamCount));
static_assert(int(kShaderMatCount) == int(kBuiltinMatrixParamCount));
static_assert(int(kShaderTexEnvCount) == int(kBuiltinTexEnvParamCount));
static_assert(int(kShaderInstanceMatCount) == int(kBuiltinInstanceMatrixParamCount));
static_assert(int(kShaderInstanceVecCount) == int(kBuiltinInstanceVectorParamCount));

namespace
{
const float kPi = 3.1415927f;

// -(V3 x d, 0): a direction taken into view space, pointing towards the light.
Vector4f NegatedViewDirection(const Matrix4x4f& view, const float direction[3])
{
    const Vector3f d = view.MultiplyVector3(Vector3f(direction[0], direction[1], direction[2]));
    return Vector4f(-d.x, -d.y, -d.z, 0.0f);
}
} // namespace

void BuiltinShaderParamValues::Reset()
{
    std::memset(static_cast<void*>(vectors), 0, sizeof(vectors));
    std::memset(static_cast<void*>(matrices), 0, sizeof(matrices));
    std::memset(static_cast<void*>(instanceVectors), 0, sizeof(instanceVectors));
    // Leaves each light position as (1, 0, 0, 0), a direction along x with w 0, instead of a
    // zero-length vector.
    for (int i = 0; i < 8; ++i)
        vectors[kShaderVecLightPosition0 + i].x = 1.0f;
}

bool BuiltinShaderParamIndices::HasAny() const
{
    for (const BuiltinMatrixParamIndex& m : matrices)
        if (m.IsValid())
            return true;
    for (const BuiltinVectorParamIndex& v : vectors)
        if (v.IsValid())
            return true;
    return false;
}

bool RegisterBuiltinInstanceMatrix(BuiltinShaderParamIndices& indices, const char* name, int location, int rows,
                                   int columns, int constantBuffer)
{
    int index = -1;
    if (!name || !IsBuiltinInstanceMatrixParam(name, index))
        return false;
    // The lookup has set index by now. Registering the same name again overwrites the earlier
    // entry, and a negative location leaves the slot reading as empty.
    BuiltinMatrixParamIndex& entry = indices.matrices[index];
    entry.location = location;
    entry.rows = uint16_t(rows);
    entry.columns = uint16_t(columns);
    entry.constantBuffer = constantBuffer;
    return true;
}

bool RegisterBuiltinInstanceVector(BuiltinShaderParamIndices& indices, const char* name, int location, int columns,
                                   int constantBuffer)
{
    int index = -1;
    if (!name || !IsBuiltinInstanceVectorParam(name, index))
        return false;
    BuiltinVectorParamIndex& entry = indices.vectors[index];
    entry.location = location;
    entry.columns = uint16_t(columns);
    entry.constantBuffer = constantBuffer;
    return true;
}

void SetupVertexLight(BuiltinShaderParamValues& values, int lightIndex, const VertexLightRecord& light)
{
    const Matrix4x4f& view = values.matrices[kShaderMatView];
    Vector4f* v = values.vectors;

    v[kShaderVecLightColor0 + lightIndex] = Vector4f(light.color[0], light.color[1], light.color[2], light.color[3]);

    // For a directional light the position field holds a direction, so it is rotated and negated
    // with w 0. Other lights are transformed as points with w 1.
    if (light.type == kVertexLightDirectional)
        v[kShaderVecLightPosition0 + lightIndex] = NegatedViewDirection(view, light.position);
    else
        v[kShaderVecLightPosition0 + lightIndex] =
            Vector4f(view.MultiplyPoint3(Vector3f(light.position[0], light.position[1], light.position[2])), 1.0f);

    const float rangeSquared = light.range * light.range;
    if (light.spotAngle <= 0.0f)
    {
        // Without a cone, x is -1, which no cosine falls below, so a comparison against the cone
        // edge passes in every direction.
        v[kShaderVecSpotDirection0 + lightIndex] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        v[kShaderVecLightAtten0 + lightIndex] = Vector4f(-1.0f, 1.0f, light.quadAtten, rangeSquared);
        return;
    }
    v[kShaderVecSpotDirection0 + lightIndex] = NegatedViewDirection(view, light.spotDirection);
    // Converts the full cone angle from degrees to radians. For 60 degrees the half angle is 30
    // and the quarter 15, giving cosines 0.866 and 0.966 and a falloff of about 10. Then (c -
    // 0.866) * 10 runs from 0 at the cone's edge to 1 at the quarter angle.
    const float angle = light.spotAngle / 360.0f * 2.0f * kPi;
    const float cosHalf = std::cos(angle * 0.5f);
    const float cosQuarter = std::cos(angle * 0.25f);
    // A cone too narrow to separate the two gives a flat falloff instead of a
    // division by zero.
    const float falloff = cosQuarter == cosHalf ? 1.0f : 1.0f / (cosQuarter - cosHalf);
    v[kShaderVecLightAtten0 + lightIndex] = Vector4f(cosHalf, falloff, light.quadAtten, rangeSquared);
}

void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool glConventions, bool flip)
{
    // Returns before the flip as well, so flip has no effect under GL conventions.
    if (glConventions)
        return;
    if (flip)
    {
        // Storage is column by column, so elements 1, 5, 9 and 13 form row 1, which yields
        // clip-space y.
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // Clip z becomes (z + w) / 2, so z = -w gives 0 and z = w gives w. Apply it once per matrix: a
    // second pass would squeeze depth into 0.5..1.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column);
}
