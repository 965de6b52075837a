/*
 * Skips redundant glUniform calls by remembering per location the floats last sent. Allocation
 * sizes the table from the highest location in use, and SetUniformCached compares, stores and then
 * hands new values to Send, which picks the GL call. The cache describes one program's uniforms,
 * so that program must be current when values go through it. Matrices and textures bypass the
 * table.
 */
#include "Runtime/GraphicsDevice/GLES/UniformValueCache.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const int kSlotFloats = 4;
const size_t kSlotBytes = kSlotFloats * sizeof(float);

// Truncation toward zero, kept inside int's range (NaN gives 0).
GLint TruncateToInt(float value)
{
    // The clamp below would pass a NaN through, and converting that to int is undefined.
    if (std::isnan(value))
        return 0;
    // This is 2^31 - 128; 2^31 - 1 has no float form and would round up to 2^31, which overflows
    // GLint. So 3e9 gives 2147483520 and -1.7 gives -1.
    const float limit = 2147483520.0f; // the largest float below 2^31
    return GLint(std::clamp(value, -limit, limit));
}

// Expects 1 to 4 components, which SetUniformCached has checked; the default cases stand for 4.
void Send(bool isInteger, int location, const float* values, int components)
{
    GlesFunctions& gl = Gl();
    if (isInteger)
    {
        GLint integers[kSlotFloats] = {};
        for (int i = 0; i < components; ++i)
            integers[i] = TruncateToInt(values[i]);
        switch (components)
        {
        case 1: gl.glUniform1iv(location, 1, integers); break;
        case 2: gl.glUniform2iv(location, 1, integers); break;
        case 3: gl.glUniform3iv(location, 1, integers); break;
        default: gl.glUniform4iv(location, 1, integers); break;
        }
        return;
    }
    switch (components)
    {
    case 1: gl.glUniform1fv(location, 1, values); break;
    case 2: gl.glUniform2fv(location, 1, values); break;
    case 3: gl.glUniform3fv(location, 1, values); break;
    default: gl.glUniform4fv(location, 1, values); break;
    }
}
} // namespace

void AllocateUniformValueCache(UniformValueCache& cache, const GpuProgramParameters& parameters,
                               int fogParamsLocation, int fogColorLocation)
{
    FreeUniformValueCache(cache);
    int largest = std::max(fogParamsLocation, fogColorLocation);
    for (const GpuProgramParameters::ValueParameter& parameter : parameters.GetValueParams())
    {
        // Matrices and arrays don't raise the size, as they aren't sent through the cache.
        if (parameter.rows == 1 && parameter.arraySize == 1)
            largest = std::max(largest, int(parameter.location));
    }
    largest = std::max(largest, int(parameters.GetBuiltinParams().vectors[kShaderInstanceVecScale].location));
    // Locations index the table directly, so gaps cost slots: a highest location of 5 gives 6
    // slots, 96 bytes. With every location at -1 the count is 0 and nothing is allocated.
    cache.count = largest + 1;
    if (cache.count <= 0)
    {
        cache.count = 0;
        return;
    }
    cache.slots = static_cast<float*>(KELTO_MALLOC_ALIGNED(kMemShader, size_t(cache.count) * kSlotBytes, 16));
    if (!cache.slots)
    {
        // A zero count puts every location outside the cache, so uniforms still get sent, just
        // without filtering.
        cache.count = 0;
        return;
    }
    std::memset(cache.slots, 0xFF, size_t(cache.count) * kSlotBytes);
}

void FreeUniformValueCache(UniformValueCache& cache)
{
    KELTO_FREE(kMemShader, cache.slots);
    cache.slots = nullptr;
    cache.count = 0;
}

void SetUniformCached(UniformValueCache& cache, bool isInteger, int location, const float* values, int components)
{
    if (location < 0 || components < 1 || components > kSlotFloats)
        return;
    if (location < cache.count)
    {
        float* slot = cache.slots + size_t(location) * kSlotFloats;
        const size_t bytes = size_t(components) * sizeof(float);
        // Only the components given are compared and stored. The floats are compared before
        // truncation, so an integer uniform going from 1.2 to 1.7 is sent again as 1.
        if (std::memcmp(slot, values, bytes) == 0)
            return;
        std::memcpy(slot, values, bytes);
    }
    Send(isInteger, location, values, components);
}

void ApplyPropertyVectorGLES(UniformValueCache& target, int location, const float* values, int components,
                             bool isInteger)
{
    if (components < 1 || components > kSlotFloats)
        return;
    SetUniformCached(target, isInteger, location, values, components);
}

void ApplyPropertyMatrixGLES(int location, const float* matrix)
{
    Gl().glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

void ApplyPropertyTextureGLES(GfxDevice& device, ShaderType stage, int unit, int samplerUnit, TextureID texture,
                              TextureDimension dimension)
{
    device.SetTexture(stage, unit, samplerUnit, texture, dimension, std::numeric_limits<float>::infinity());
}
