#pragma once
// Fog patching of GLSL program texts: for a fog mode (1 linear, 2
// exponential, 3 exponential squared) the vertex text gets the fog uniforms
// and a fog factor computed right after it writes gl_Position, and the
// fragment text blends its output colour towards the fog colour. Uniforms
// added: "_kelto_FogParams" (density * 1.2011224, density * 1.442695,
// -1 / (end - start), end / (end - start)) and "_kelto_FogColor".
//
// The full form passes a vec4 factor and the premultiplied fog colour (two
// varyings) and costs one multiply-add per fragment; the reduced form passes
// one float and mixes per fragment.
//
// Pure text functions; HasVaryingsForFullFog reads the capability record.

#include <cstddef>
#include <string>

// Patches both texts in place; false when one cannot be patched (no
// "gl_Position" statement followed by more text, no known fragment output,
// no main body). The texts are changed even then: patch copies.
bool PatchFogIntoShaderSource(std::string& vertex, std::string& fragment, int fogMode, bool fullForm);

// Whether the GPU has varyings for the full form: 2 + the "varying "
// declarations of the vertex text fit in maxVaryingVectors.
bool HasVaryingsForFullFog(const std::string& vertex);

// The number of a leading "#version" directive, else 0.
int ParseGlslVersion(const char* text);
