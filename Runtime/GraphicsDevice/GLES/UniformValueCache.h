#pragma once
// UniformValueCache: per linked program (and per fog variant of a GLSL
// program) the last value sent to every single-vector uniform, indexed by
// uniform location, so that unchanged values are not sent again. Values are
// compared bit for bit; the slots start as a pattern no real value has.
//
// The property-block adapters below are how the devices apply a renderer's
// custom values to the current program.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

class GfxDevice;
class GpuProgramParameters;

struct UniformValueCache
{
    float* slots = nullptr; // 4 floats per location
    int count = 0;
};

// Slots for every location the program's single vectors, its built-in
// instance vector and the two fog uniforms (-1: not used) can have.
// Replaces what the cache held.
void AllocateUniformValueCache(UniformValueCache& cache, const GpuProgramParameters& parameters,
                               int fogParamsLocation, int fogColorLocation);
void FreeUniformValueCache(UniformValueCache& cache);

// Sends the first components (1 to 4) of values to the uniform at location
// unless the cache holds them already. Integer (and boolean) uniforms get the
// values truncated toward zero through glUniform*iv, floats go through
// glUniform*fv. A location of -1 sends nothing; a location outside the cache
// is sent every time.
void SetUniformCached(UniformValueCache& cache, bool isInteger, int location, const float* values, int components);

// Property-block adapters. A vector of 1 to 4 components through the cache
// (other counts send nothing); a 4x4 matrix straight to GL; a texture through
// the device's SetTexture with an infinite mip bias (the texture's own).
void ApplyPropertyVectorGLES(UniformValueCache& target, int location, const float* values, int components,
                             bool isInteger = false);
void ApplyPropertyMatrixGLES(int location, const float* matrix);
void ApplyPropertyTextureGLES(GfxDevice& device, ShaderType stage, int unit, int samplerUnit, TextureID texture,
                              TextureDimension dimension);
