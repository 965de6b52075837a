#pragma once
// Uniforms of linked GLSL programs: discovery into a parameter list (values,
// matrices, samplers, uniform blocks), and sending a parameter list's values
// before a draw. Used by the GLSL programs and the fixed-function programs of
// both GLES devices.
//
// GL thread only.

#include <cstdint>

class GpuProgramParameters;
class SortedIntSet;
struct BuiltinShaderParamValues;
struct UniformValueCache;

// The engine's built-in parameter standing behind a GLSL built-in uniform
// ("_glesLightSource[2].position" is "kelto_LightPosition2",
// "_glesLightModel.ambient" is "glstate_lightmodel_ambient"); null for other
// names. The map is built on first use (or by InitBuiltinUniformMapGLES).
const char* LookupBuiltinUniformName(const char* glslName);
void InitBuiltinUniformMapGLES();

// Adds every active uniform of program to parameters (the fog uniforms and
// "gl_" names skipped; arrays element by element as name0, name1, ...; with
// uniform buffers in use, blocks become constant buffers bound to their own
// index). With assignSamplers, samplers become texture parameters on
// consecutive units, set with glUniform1i (the program must be current).
// used (may be null) receives the properties the values read.
void DiscoverProgramUniformsGLES(uint32_t program, GpuProgramParameters& parameters, SortedIntSet* used,
                                 bool assignSamplers);
// Makes program current, discovers its uniforms with samplers and announces
// each of its uniform blocks to the real device (RegisterConstantBuffer).
// Program 0 does nothing.
void BindProgramUniformsGLES(uint32_t program, GpuProgramParameters& parameters, SortedIntSet* used);

// Sends every value parameter outside the constant buffers: from the value
// buffer at *cursor (advanced past what was read) when cursor is given, else
// the built-in values (parameters that are not built-ins are skipped then).
// Vectors go through cache; matrices straight to GL (3x3 parameters as the
// upper-left of their matrix).
void ApplyValueParametersGLES(UniformValueCache& cache, const GpuProgramParameters& parameters,
                              const BuiltinShaderParamValues* builtins, const uint8_t** cursor);
