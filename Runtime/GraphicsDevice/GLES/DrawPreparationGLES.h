#pragma once
// The draw preparation both GLES devices share, over the 2.0 device's state
// record (the 3.0 record derives from it): program choice, built-in values,
// per-draw and texture matrices, the property block and, where the device
// has uniform buffers, their upload.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
struct BuiltinShaderParamIndices;
struct DeviceStateGLES20;
struct UniformValueCache;
namespace Shadewright
{
class SubProgram;
}

// Makes the draw's program current and sends what it reads: the user GLSL
// program of the state, or the cached fixed-function program of the state's
// key (shaders generated as GLSL glslVersion: 200 or 300). Matrices a
// program declares inside a uniform block go into the state's uniform
// buffers, which are uploaded and bound at the end (capability
// usesUniformBuffers); the rest through glUniform*.
void PrepareDrawGLES(GfxDevice& device, DeviceStateGLES20& state, int glslVersion);

// The preparation of a draw after a full one when only the world matrix
// moved since (a prepared draw of the same list): the program stays, the
// per-draw matrices it reads are sent and its uniform buffers uploaded.
// Needs state.prepared valid (declared with DeviceStateGLES20).
// Applies the device's pending property block to the current GLSL program
// (values through cache, textures through the device) and empties the
// block; without a program (parameters or cache null) the block is only
// emptied. Records without a matching parameter are skipped.
void ApplyPropertyBlockGLES20(GfxDevice& device, UniformValueCache* cache, const GpuProgramParameters* parameters);

// Records the vertex stage's GLSL program, its parameter list and a copy of
// its values for the next draws; anything but a GLSL program with a list
// means fixed function. Returns the built-in indices the device announces
// (null for fixed function).
const BuiltinShaderParamIndices* SetShadersGLES(DeviceStateGLES20& state, GpuProgram* const programs[kShaderTypeCount],
                                                const GpuProgramParameters* const parameters[kShaderTypeCount],
                                                const uint8_t* const valueBuffers[kShaderTypeCount]);
// Bit i set when per-draw matrix i of indices has a location.
uint32_t UsedInstanceMatricesGLES(const BuiltinShaderParamIndices& indices);
// Prepares the fog variant of a GLSL sub-program (others are left alone).
void CreateShaderParametersGLES(Shadewright::SubProgram* program, FogMode fogMode);
