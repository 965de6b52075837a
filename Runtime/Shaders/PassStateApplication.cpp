/*
 * Hands a pass's blend, material, colour and fog values and its chosen sub-programs to the
 * graphics device. The four Apply functions share one shape: while the device is recording, the
 * unresolved values and the sheet are passed on, otherwise each value is resolved here first.
 * SetShaders branches on IsThreadable instead, and for a threadable device prepares each stage's
 * parameter list and value buffer before a single call binds them together. Nothing is kept here
 * between calls.
 */
#include "Runtime/Shaders/PassStateApplication.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/GraphicsDevice/ShaderValues.h"
#include "Runtime/GraphicsDevice/SubProgram.h"

#include <algorithm>

namespace Shadewright
{
// The alpha reference travels beside the blend object rather than inside it, so sheets that differ
// only in this value can share one cached object.
void ApplyBlendState(GfxDevice& device, const GfxBlendState* state, const FloatValue& alphaRef,
                     const PropertySheet* sheet)
{
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, sheet);
    else
        device.SetBlendState(state, alphaRef.Resolve(sheet));
}

void ApplyMaterialColors(GfxDevice& device, const VectorValue& ambient, const VectorValue& diffuse,
                         const VectorValue& specular, const VectorValue& emission, const FloatValue& shininess,
                         const PropertySheet* sheet)
{
    if (device.IsRecording())
        device.RecordSetMaterial(ambient, diffuse, specular, emission, shininess, sheet);
    else
        device.SetMaterial(ambient.Resolve(sheet), diffuse.Resolve(sheet), specular.Resolve(sheet),
                           emission.Resolve(sheet), shininess.Resolve(sheet));
}

void ApplyConstantColor(GfxDevice& device, const VectorValue& color, const PropertySheet* sheet)
{
    if (device.IsRecording())
        device.RecordSetColor(color, sheet);
    else
        device.SetColor(color.Resolve(sheet));
}

void ApplyFog(GfxDevice& device, FogMode mode, const FloatValue& start, const FloatValue& end,
              const FloatValue& density, const VectorValue& color, const PropertySheet* sheet)
{
    if (device.IsRecording())
    {
        device.RecordEnableFog(mode, start, end, density, color, sheet);
        return;
    }
    GfxFogParams fog;
    fog.mode = mode;
    const ColorRGBA resolved = color.Resolve(sheet);
    for (int i = 0; i < 4; ++i)
        fog.color[i] = resolved[i];
    fog.start = start.Resolve(sheet);
    fog.end = end.Resolve(sheet);
    fog.density = density.Resolve(sheet);
    device.EnableFog(fog);
}

void SetShaders(GfxDevice& device, SubProgram* const subPrograms[kShaderTypeCount], const PropertySheet* sheet,
                FogMode fogMode)
{
    if (!device.IsThreadable())
    {
        // fogMode has no effect on this path.
        device.SetShadersMainThread(subPrograms, sheet);
        return;
    }
    // The cast holds only because IsThreadable was checked above.
    auto& threadable = static_cast<GfxThreadableDevice&>(device);
    const int renderer = device.GetRenderer();
    const bool fogVariants = renderer == kGfxRendererNone || renderer == kGfxRendererGLES20 ||
                             renderer == kGfxRendererGLES20Alt || renderer == kGfxRendererGLES30;
    const FogMode mode = fogVariants ? fogMode : kFogDisabled;
    // A mode of -1, the scene's setting, uses list 0, since it cannot serve as an index; mode
    // itself stays -1 for CreateShaderParameters.
    const int variant = std::max(int(mode), 0);

    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    uint8_t* owned[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        SubProgram* subProgram = subPrograms[stage];
        if (!subProgram)
            continue;
        GpuProgramParameters& list = subProgram->GetParams(variant);
        // Each fog variant has its own list, filled on first use. The size and values are read
        // only after FinalizeIfNeeded, so keep this order.
        if (list.GetState() != GpuProgramParameters::kStateFinalized)
            threadable.CreateShaderParameters(subProgram, mode);
        list.FinalizeIfNeeded();
        programs[stage] = subProgram->GetGpuProgram();
        lists[stage] = &list;
        const int size = list.GetValuesSize();
        // A stage without values keeps a null buffer but is still bound with its program and list.
        if (size > 0)
        {
            owned[stage] = static_cast<uint8_t*>(
                MallocWithLabel(size_t(size), 16, kMemTempAlloc, 0, __FILE__, __LINE__));
            list.PrepareValues(sheet, owned[stage], owned[stage], nullptr, nullptr);
            buffers[stage] = owned[stage];
        }
    }
    const ChannelBindings* channels =
        subPrograms[kShaderVertex] ? &subPrograms[kShaderVertex]->GetChannels() : nullptr;
    // The value buffers are freed straight after this call, so the device must have finished with
    // them when it returns.
    threadable.SetShadersThreadable(channels, programs, lists, buffers);
    for (int stage = kShaderTypeCount - 1; stage >= 0; --stage)
    {
        if (owned[stage])
            FreeWithLabel(owned[stage], kMemTempAlloc);
    }
}
} // namespace Shadewright
