/*
 * Turns a pass into device calls, and hashes the values its programs would read. ApplyPass and
 * ComputeProgramValuesHash both choose variants through SelectSubPrograms, which reads the global
 * gShaderKeywords, so a caller sets the keywords before either call and keeps them unchanged
 * between the two if the results are to match. Only ApplyPass can swap in the error shader's
 * programs; it counts each swap in s_FailedVariants, which the last two functions expose and
 * clear. The hash covers the pass's own selection.
 */
#include "Runtime/Shaders/ApplyPass.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/Hash.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassStateApplication.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/SubShader.h"

#include <cstring>

namespace Shadewright
{
namespace
{
const int kGlslProgramType = 6;
const uint32_t kHashSeed = 0x9747B28Cu;
const size_t kStackBufferBytes = 2000;

FailedShaderVariants s_FailedVariants;

// Writes every slot of selected: a stage without a program gets null, so callers need not clear
// the array first.
void SelectSubPrograms(Pass& pass, SubProgram* selected[kShaderTypeCount])
{
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        selected[stage] = nullptr;
        if (Program* program = pass.GetState().GetProgram(stage))
        {
            bool substitute = false;
            selected[stage] = program->GetSubProgram(gShaderKeywords, substitute);
        }
    }
}

// The error shader's programs, when its active subshader has a pass.
bool SelectErrorSubPrograms(SubProgram* selected[kShaderTypeCount])
{
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    // The service may be unset; that counts as having no error shader.
    const RuntimeShader* error = services.getErrorShader ? services.getErrorShader() : nullptr;
    if (!error || error->GetSubShaderCount() == 0 || error->GetActiveSubShader().GetTotalPassCount() == 0)
        return false;
    // From here on every slot is overwritten, with null where the error pass lacks the stage, so
    // no program of the failed pass is mixed with the error shader's. The earlier return leaves
    // selected untouched.
    const Pass& errorPass = *error->GetActiveSubShader().GetPass(0);
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const Program* program = errorPass.GetState().GetProgram(stage);
        selected[stage] = program && program->GetSubProgramCount() > 0 ? program->GetSubProgramAt(0) : nullptr;
    }
    return true;
}

bool IsGlslSubProgram(const SubProgram* subProgram)
{
    return subProgram && subProgram->GetGpuProgram() &&
           subProgram->GetGpuProgram()->GetProgramType() == kGlslProgramType;
}
} // namespace

const ChannelBindings* ApplyPass(Pass& pass, uint32_t stateKey, const PropertySheet* sheet,
                                 ShaderKeywordSet keywordState)
{
    if (pass.GetKind() == Pass::kKindUsePass)
        return nullptr;
    if (pass.GetKind() == Pass::kKindGrabPass)
    {
        GrabPass(pass);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    PassState& state = pass.GetState();

    int fogMode = state.fogMode;
    // A pass with -1 leaves the choice to the scene; with no scene service, fog is off.
    if (fogMode == -1)
    {
        const ShaderRuntimeServices& services = GetShaderRuntimeServices();
        fogMode = services.getSceneFogMode ? services.getSceneFogMode() : int(kFogDisabled);
    }
    if (fogMode != kFogDisabled)
        ApplyFog(device, FogMode(fogMode), state.fogStart, state.fogEnd, state.fogDensity, state.fogColor, sheet);
    else
        device.DisableFog();

    SubProgram* selected[kShaderTypeCount];
    SelectSubPrograms(pass, selected);
    // The swap is tried last in the condition, so the record grows only when the error programs
    // really replaced the selection. Without an error shader the pass goes on with what it had.
    if (!selected[kShaderVertex] && IsGlslSubProgram(selected[kShaderFragment]) && SelectErrorSubPrograms(selected))
    {
        ++s_FailedVariants.count;
        s_FailedVariants.lastActiveKeywords = gShaderKeywords;
        s_FailedVariants.lastAddedKeywords = keywordState;
    }
    SetShaders(device, selected, sheet, FogMode(fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0));

    device.SetFFLighting(state.lighting != 0, state.separateSpecular != 0, ColorMaterialMode(state.colorMaterial));
    // This asks the pass for a vertex program, not the selection, so the colours are sent even
    // when no variant was found.
    if (state.lighting || state.GetProgram(kShaderVertex))
        ApplyMaterialColors(device, state.ambient, state.diffuse, state.specular, state.emission, state.shininess,
                            sheet);
    ApplyConstantColor(device, state.constantColor, sheet);

    // The caller's key cannot cover properties the shader never declared, so it is replaced by one
    // computed from the sheet, and the entry is created before the lookup below.
    if (state.ReadsUndeclaredProperties())
    {
        stateKey = ComputeStateKey(state.GetStateProperties(), sheet);
        state.GetOrCreateDeviceStates(stateKey, sheet);
    }
    const PassState::DeviceStates* states = state.FindDeviceStates(stateKey);
    // First use of this key: build the entry, then look it up again.
    if (!states)
    {
        state.GetOrCreateDeviceStates(stateKey, sheet);
        states = state.FindDeviceStates(stateKey);
    }
    if (states)
    {
        ApplyBlendState(device, states->blend, state.alphaTestRef, sheet);
        device.SetDepthState(states->depth);
        device.SetRasterState(states->raster);
        // The stencil reference is resolved from the sheet on each apply, separately from the
        // states stored under the key.
        if (IsPassStencilEnabled())
            device.SetStencilState(states->stencil, state.stencilRef.ResolveInt(sheet));
    }

    // Asks the device, so it has to come after SetShaders.
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(pass.GetCombiners(), sheet);

    return selected[kShaderVertex] ? &selected[kShaderVertex]->GetChannels() : &pass.GetChannels();
}

uint32_t ComputeProgramValuesHash(Pass& pass, uint64_t value, const PropertySheet* sheet, ShaderKeywordSet)
{
    SubProgram* selected[kShaderTypeCount];
    SelectSubPrograms(pass, selected);
    const Pass* passPointer = &pass;
    // Sizes the buffer: the pass pointer, value, then each selected program's values. With 8-byte
    // pointers the first two take 16 bytes.
    size_t bytes = sizeof(passPointer) + sizeof(value);
    for (SubProgram* subProgram : selected)
    {
        if (!subProgram)
            continue;
        subProgram->GetParams().FinalizeIfNeeded();
        bytes += size_t(subProgram->GetParams().GetValuesSize());
    }
    uint8_t stackBuffer[kStackBufferBytes];
    uint8_t* buffer = stackBuffer;
    // A total of exactly 2000 bytes already goes to the heap; the comparison of pointers at the
    // end decides whether to free.
    if (bytes >= kStackBufferBytes)
        buffer = static_cast<uint8_t*>(MallocWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    uint8_t* out = buffer;
    std::memcpy(out, &passPointer, sizeof(passPointer));
    out += sizeof(passPointer);
    std::memcpy(out, &value, sizeof(value));
    out += sizeof(value);
    for (SubProgram* subProgram : selected)
    {
        if (subProgram)
            out = subProgram->GetParams().PrepareValues(sheet, out, buffer, nullptr, nullptr);
    }
    // Hashes the bytes actually written, not the size reserved. The pass goes in by address, so
    // the result has no meaning in another run.
    const uint32_t hash = MurmurHash2(buffer, int32_t(out - buffer), kHashSeed);
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return hash;
}

const FailedShaderVariants& GetFailedShaderVariants()
{
    return s_FailedVariants;
}

void ResetFailedShaderVariants()
{
    s_FailedVariants = FailedShaderVariants();
}
} // namespace Shadewright
