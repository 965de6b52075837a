#pragma once
// Applying a pass: everything a pass sets on the graphics device for the
// draws that follow, in a fixed order: fog, programs (the variants for
// gShaderKeywords), fixed-function lighting, material colours, constant
// colour, blend, depth, raster and stencil states, then the texture combiners
// when no fragment program is active. A grab pass grabs instead.
//
// Main thread only; the device must exist.

#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>

struct ChannelBindings;

namespace Shadewright
{
// Applies pass with values from sheet (may be null) and the device states of
// stateKey (entry 0 when the pass has none for it; passes that read
// undeclared properties compute their key here). keywordState: the keywords
// the caller added for this pass (a material's), handed to the failed-variant
// record when the pass has no vertex variant for the active keywords and the
// error shader's programs stand in. Returns the channel bindings to draw
// with; null for grab and use passes.
const ChannelBindings* ApplyPass(Pass& pass, uint32_t stateKey, const PropertySheet* sheet,
                                 ShaderKeywordSet keywordState = 0);

// A hash of the pass, value and the parameter values the selected variants
// would read from sheet (MurmurHash2, seed 0x9747B28C).
uint32_t ComputeProgramValuesHash(Pass& pass, uint64_t value, const PropertySheet* sheet,
                                  ShaderKeywordSet keywordState);

// The failed-variant record: how often the error shader's programs stood in
// for a pass without a vertex variant, and the keywords of the last time.
struct FailedShaderVariants
{
    uint64_t count = 0;
    ShaderKeywordSet lastActiveKeywords = 0;
    ShaderKeywordSet lastAddedKeywords = 0;
};
const FailedShaderVariants& GetFailedShaderVariants();
void ResetFailedShaderVariants();
} // namespace Shadewright
