/*
 * Holds two small shaders that tests pass to GpuProgramMetal::Create, each with a first line
 * naming its stage ahead of the Metal source. The vertex program transforms the position by a
 * matrix uniform and the fragment program returns a colour uniform; both stages take their
 * uniforms from buffer 0 and use the same entry point name.
 */
#pragma once
// Translated program texts in the form the Metal device receives them.

inline const char kTestVertexProgram[] =
    "metal_vs\n"
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct xlatMtlShaderInput {\n"
    "  float4 _glesVertex [[attribute(0)]];\n"
    "};\n"
    "struct xlatMtlShaderOutput {\n"
    "  float4 gl_Position [[position]];\n"
    "};\n"
    "struct xlatMtlShaderUniform {\n"
    "  float4x4 glstate_matrix_mvp;\n"
    "};\n"
    "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
    "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
    "{\n"
    "  xlatMtlShaderOutput _mtl_o;\n"
    "  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);\n"
    "  return _mtl_o;\n"
    "}\n";

// The colour comes from _Color alone, so a draw with this program needs no texture or sampler
// bound.
inline const char kTestFragmentProgram[] =
    "metal_fs\n"
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct xlatMtlShaderInput {\n"
    "  float2 uv;\n"
    "};\n"
    "struct xlatMtlShaderOutput {\n"
    "  half4 _glesFragData_0 [[color(0)]];\n"
    "};\n"
    "struct xlatMtlShaderUniform {\n"
    "  half4 _Color;\n"
    "};\n"
    "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
    "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
    "{\n"
    "  xlatMtlShaderOutput _mtl_o;\n"
    "  _mtl_o._glesFragData_0 = _mtl_u._Color;\n"
    "  return _mtl_o;\n"
    "}\n";
