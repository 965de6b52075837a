#pragma once
// Compiling GLSL stages with uniform error reports, and binding the engine's
// fixed vertex attribute names to fixed locations. The vertex text names its
// inputs only through these attributes:
//
//   _glesVertex 0, _glesColor 1, _glesNormal 2, _glesMultiTexCoord0..7 3..10,
//   _glesTANGENT (the first free location of texture coordinates 2 to 6)
//
// GL thread only.

#include <cstdint>
#include <string>

struct ChannelBindings;

// What an object is, for compiling and error reports.
enum GlslObjectKind : int
{
    kGlslVertexShader = 0,
    kGlslFragmentShader = 1,
    kGlslProgram = 2,
};

// glShaderSource, glCompileShader and the compile status; a failure prints
// the errors with the source. The shader object stays the caller's.
bool CompileShaderGLES(uint32_t shader, int kind, const char* source);
// Logs the object's info log (shader log for kinds 0 and 1, program log for
// kind 2; nothing for an empty log or another kind), preceded, when source
// is given, by the shader's name and the source line by line.
void PrintGlslErrorsGLES(uint32_t object, int kind, const char* source);

// Binds every attribute the vertex text mentions to its location on program
// and records which mesh channel feeds it in channels; the tangent goes to
// the first texture coordinate set of 2 to 6 that no channel feeds when the
// text mentions "TANGENT" twice. false, with the error logged, when an
// attribute's location is not below maxVertexAttribs (the rows before it
// stay bound).
bool BindAttributeLocationsGLES(const std::string& vertex, ChannelBindings& channels, uint32_t program);
// Binds every active attribute of source to the same location on target.
void CopyAttributeLocationsGLES(uint32_t target, uint32_t source);
