#pragma once
// GLSL generation for the fixed-function emulation of both GLES devices: a
// vertex and a fragment text per FixedFunctionStateGLES key. The texts read
// the engine's built-in parameters under their built-in names (matrices,
// lights, material, fog, alpha reference, texture environment colours), so
// the ordinary built-in upload feeds them; samplers are "u_sampler0".."7".
//
// version: 200 gives GLSL ES 1.00 text (no version line), 300 and above
// "#version <v> es" text. The vertex text declares its matrices in uniform
// blocks ("_ffTransform", "_ffUVTransform") when the capability record says
// usesUniformBuffers.
//
// Combiner descriptors (32 bits, colour and alpha part of each stage):
//   bits 0-1 source B, 2-7 modifier B, 16-17 source A, 18-23 modifier A,
//   24-31 scale; bit 15 clear: bits 8-15 the operation (0 replace, 1
//   modulate, 2 add, 3 add signed, 4 subtract, 5 lerp, 6 dot3, 7 dot3 rgba,
//   8 multiply-add, 9 multiply-subtract); bit 15 set: bits 8-9 source C,
//   11-12 modifier C (x2 + 1), 13-14 the function (0 lerp, 1 multiply-add,
//   3 multiply-subtract, 2 unsupported: logged, lerp).
//   Sources: 0 previous, 1 texture, 2 constant colour, 3 vertex colour.
//   Modifiers: 0 colour, 1 alpha, 2 one minus colour, 3 one minus alpha.
//
// Pure text functions (they read g_GraphicsCaps); any thread.

#include <string>

struct FixedFunctionStateGLES;

std::string GenerateFixedFunctionVertexShaderGLES(const FixedFunctionStateGLES& key, int version);
std::string GenerateFixedFunctionFragmentShaderGLES(const FixedFunctionStateGLES& key, int version);

// Parts of a combiner line.
enum CombinerPartGLES : int
{
    kCombinerRGBA = 0,
    kCombinerRGB = 1,
    kCombinerAlpha = 2,
};

// Appends the assignment of one combiner of stage to out ("        color = ...;\n").
void WriteCombinerGLES(std::string& out, int stage, int descriptor, int part);
// Appends one operand: "(" [ "vec4(1.0) - " ] source ")" and the part's swizzle.
void WriteCombinerOperandGLES(std::string& out, int stage, int part, int modifier, int source);
