/*
 * Builds the program of one shader stage from its parsed variants. Each variant that the renderer
 * can take is compiled into a sub-program, given its channels and parameters, and sorted by
 * keyword mask into usable or unusable. For each mask the usable variants go into the program, or
 * the unusable ones when there are no others, and the rest are deleted. Parameter names are
 * recorded along the way in the use set passed in by the pass being built.
 */
#include "Runtime/Shaders/Shadewright/ShaderBuilder.h"

#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/ShaderErrors.h"
#include "Runtime/GraphicsDevice/SortedIntSet.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/Shadewright/ShaderBuilder_Local.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <vector>

namespace Shadewright
{
namespace
{
// The buffer index is the one AddConstantBuffer returned, or -1 for parameters that belong to no
// constant buffer.
void AddValueParams(GpuProgramParameters& params, const std::vector<ParserValueParam>& values,
                    const std::vector<ParserValueParam>& matrices, int constantBuffer, SortedIntSet& use)
{
    for (const ParserValueParam& v : values)
        params.AddVectorParam(v.index, ShaderParamType(v.type), v.count, v.name.c_str(), constantBuffer, &use);
    for (const ParserValueParam& m : matrices)
        params.AddMatrixParam(m.index, ShaderParamType(m.type), m.name.c_str(), m.count, 4, constantBuffer, &use);
}

// Loose values come first, then each constant buffer with its members, since the members need the
// index of the buffer just added. Finalize follows once these are in, and textures and buffers are
// added after it.
void AddProgramParams(GpuProgramParameters& params, const ParserSubProgram& parsed, SortedIntSet& use)
{
    AddValueParams(params, parsed.valueParams, parsed.matrixParams, -1, use);
    for (const ParserConstantBuffer& cb : parsed.constantBuffers)
    {
        // Stays -1 when no binding carries the buffer's name; with several matches the last one
        // wins.
        int bind = -1;
        for (const auto& binding : parsed.constantBufferBindings)
            if (binding.name == cb.name)
                bind = binding.value;
        // Buffers are laid out in 16-byte registers.
        int size = cb.size < 0 ? 0 : int((int64_t(cb.size) + 15) / 16 * 16);
        // The size is rounded up to whole registers: 20 bytes become 35 / 16 * 16 = 32, while 16
        // stay 16. A negative size becomes 0.
        int index = params.AddConstantBuffer(cb.name.c_str(), size, bind);
        AddValueParams(params, cb.valueParams, cb.matrixParams, index, use);
    }
    params.Finalize();
    for (const ParserTextureParam& t : parsed.textureParams)
        params.AddTextureParam(t.index, t.secondIndex, t.name.c_str(), TextureDimension(t.kind), &use);
    for (const ParserNamedValue& b : parsed.bufferParams)
        params.AddBufferParam(b.value, b.name.c_str(), &use);
}

// The sub-program is returned even when compiling reported errors; these are copied to messages,
// and the caller decides by the GPU program's state whether the variant is usable. The caller owns
// the result.
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderMessageSet& messages, SortedIntSet& use)
{
    ShaderErrors errors;
    SubProgram* sub = new SubProgram(parsed.source.c_str(), &errors, &use);
    for (const ShaderErrors::Error& e : errors.GetErrors())
        messages.Add(e.message, e.line, e.warning, false);
    ChannelBindings& channels = sub->GetChannels();
    // Channels the sub-program already has after construction win. The parsed assignments serve
    // only when both masks are empty, and if they bind nothing either, source 0 is bound to target
    // 1 so that the channels are not left empty.
    if (channels.targetMask == 0 && channels.sourceMask == 0)
    {
        for (int t = 1; t < ParserChannelAssignments::kTargetSlotCount; ++t)
            if (parsed.channels.sourceForTarget[t] >= 0)
                channels.Bind(parsed.channels.sourceForTarget[t], t);
        if (channels.targetMask == 0 && channels.sourceMask == 0)
            channels.Bind(0, 1);
    }
    // Devices that keep one list per fog mode share it otherwise: fill each
    // distinct list once.
    GpuProgramParameters* done[kFogModeCount] = {};
    for (int fog = 0; fog < kFogModeCount; ++fog)
    {
        GpuProgramParameters* params = &sub->GetParams(fog);
        bool seen = false;
        // Compares addresses, not contents. If every fog mode returns the same list, only mode 0
        // fills it; filling it again would add each parameter twice.
        for (int i = 0; i < fog; ++i)
            seen |= done[i] == params;
        done[fog] = params;
        if (seen)
            continue;
        AddProgramParams(*params, parsed, use);
        // Too many textures for the device marks the GPU program unsupported, which BuildProgram
        // checks right after this call when it sorts the variant.
        if (sub->GetGpuProgram() && int(parsed.textureParams.size()) > g_GraphicsCaps.maxTextureImageUnits)
            sub->GetGpuProgram()->SetNotSupported();
    }
    return sub;
}
} // namespace

// Masks keep the order of their first appearance, and variants with equal masks keep their parsed
// order. The returned program may hold no sub-programs.
Program* BuildProgram(const ParserProgram& parsed, int stage, int optionNumber, ShaderMessageSet& messages,
                      SortedIntSet& use, int rendererKind)
{
    // Looked up per build: the registry starts over after a runtime clean-up.
    const ShaderKeywordSet shadowsNative = ShaderKeywordMask(ShaderKeywordRegistry::GetOrCreate("SHADOWS_NATIVE"));
    std::vector<ShaderKeywordSet> masks;
    // Per distinct mask: [0] unusable variants, [1] usable ones.
    std::vector<std::vector<SubProgram*>> lists[2];
    for (const auto& sub : parsed)
    {
        size_t index = 0;
        while (index < masks.size() && masks[index] != sub->keywords)
            ++index;
        if (index == masks.size())
        {
            masks.push_back(sub->keywords);
            lists[0].emplace_back();
            lists[1].emplace_back();
        }
        // A variant with the native shadow keyword needs device support, except for renderer kind
        // 4, where this check is passed regardless.
        bool shadowsOk = rendererKind == 4 || g_GraphicsCaps.hasNativeShadowMaps ||
                         (sub->keywords & shadowsNative) == 0;
        // Skipped before anything is built, so there is nothing to free. The mask was already
        // added above and may end with two empty lists, which adds nothing to the program.
        if (!shadowsOk || !IsProgramSupported(rendererKind, sub->source.c_str()))
            continue;
        SubProgram* built = BuildSubProgram(*sub, messages, use);
        bool usable = built->GetGpuProgram() && built->GetGpuProgram()->IsSupported();
        lists[usable ? 1 : 0][index].push_back(built);
    }
    std::vector<std::pair<SubProgram*, ShaderKeywordSet>> emitted;
    for (size_t i = 0; i < masks.size(); ++i)
    {
        // With two usable variants and one unusable, the two are kept and the third is deleted.
        // With none usable, the unusable ones are kept, so the mask is still represented in the
        // program.
        const bool useUsable = !lists[1][i].empty();
        for (SubProgram* s : lists[useUsable ? 1 : 0][i])
            emitted.emplace_back(s, masks[i]);
        for (SubProgram* s : lists[useUsable ? 0 : 1][i])
            delete s;
    }
    // The program needs its sub-program count up front, which is why the chosen variants are
    // collected in emitted first.
    Program* program = new Program(int(emitted.size()), stage);
    program->SetOptionNumber(optionNumber);
    for (const auto& [sub, mask] : emitted)
        program->AddSubProgram(sub, mask);
    return program;
}
} // namespace Shadewright
