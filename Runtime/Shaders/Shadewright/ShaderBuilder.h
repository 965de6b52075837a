#pragma once
// Shader compilation: text to parsed form (ParseShaderText.h) to the runtime
// objects rendering uses. Fallbacks and UsePass passes are found through a
// ShaderFinder, which also records what it found as a dependency.
//
// Main thread only.

#include "Runtime/Shaders/ShadersFwd.h"

#include <cstddef>
#include <memory>

class ShaderFinder;
class ShaderMessageSet;

namespace Shadewright
{
struct ParserShader;

// Clears the compile-time messages of messages, parses text and builds its
// runtime shader against the current graphics device. parsed receives the
// parsed form (null when the text did not parse); the caller owns both.
// Null when the text has errors, or when no subshader can run (then the
// warning "No subshaders can run on this graphics card", unless the shader
// says "Fallback Off").
RuntimeShader* ParseShader(const char* text, size_t length, ShaderFinder& finder,
                           std::unique_ptr<ParserShader>& parsed, ShaderMessageSet& messages, int rendererKind);

// Builds from a parsed shader (never null; may hold no subshader).
RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderFinder& finder, ShaderMessageSet& messages,
                                  int rendererKind);
} // namespace Shadewright
