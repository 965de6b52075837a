#pragma once
// The builder's steps shared between its files.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Shaders/ShadersFwd.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"

#include <cstdint>

class ShaderMessageSet;
class SortedIntSet;

namespace Shadewright
{
// Records nameID (not -1, not built-in) with its value size in use and, when
// given, in the subshader's property-name list (distinct, first-use order).
void RecordPropertyUse(int32_t nameID, int32_t size, SortedIntSet& use, DynamicArray<int32_t>* names);

// One stage's program from its parsed sub-programs; the caller owns the
// returned reference.
Program* BuildProgram(const ParserProgram& parsed, int stage, int optionNumber,
                      ShaderMessageSet& messages, SortedIntSet& use, int rendererKind);
} // namespace Shadewright
