#pragma once
// The front end of shader compilation: shader text in the Shadewright
// language to its parsed form (ParsedShader.h).
//
// Main thread only; parses do not overlap, but a parse may run while a
// runtime shader is being built from an earlier one.

#include <cstddef>
#include <memory>

class ShaderMessageSet;

namespace Shadewright
{
struct ParserShader;

// Parses text (length bytes, any content; a leading UTF-8 byte-order mark is
// skipped when the text is longer than two bytes). rendererKind chooses which
// sub-programs are kept. Errors and warnings (with their lines) go to
// messages; null when the text is not a shader. Sets the current shader name
// (CurrentShaderName.h) to the declared name, and leaves it set.
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int rendererKind,
                                              ShaderMessageSet& messages);

// The substring a sub-program's platform text must hold for rendererKind;
// null when every sub-program is kept.
const char* GetPlatformPattern(int rendererKind);
} // namespace Shadewright
