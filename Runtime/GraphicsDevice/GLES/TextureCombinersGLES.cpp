// Texture combiners of both GLES devices: a pass's fixed-function texture
// stages, bound unit by unit before a fixed-function draw; the combiner
// words go into the unit records the fixed-function program key is built
// from.

#include "Runtime/GraphicsDevice/GLES/TextureCombinersGLES.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <vector>

namespace
{
// The device's combiner object: a copy of the pass's stages, so it stays
// valid whatever happens to the pass.
struct TextureCombinersGLES : TextureCombiners
{
    std::vector<Shadewright::TextureStage> stages;
};

const TextureCombinersGLES* ToCombiners(TextureCombinersHandle handle)
{
    return static_cast<const TextureCombinersGLES*>(handle);
}
} // namespace

TextureCombinersHandle CreateTextureCombinersGLES(int count, const Shadewright::TextureStage* stages)
{
    // Texture coordinate set i uses vertex attribute 3 + i.
    if (count < 0 || (count > 0 && !stages) || count + 3 >= g_GraphicsCaps.maxVertexAttribs)
        return nullptr;
    TextureCombinersGLES* combiners = KELTO_NEW(TextureCombinersGLES, kMemGfxDevice)();
    combiners->stages.assign(stages, stages + count);
    return combiners;
}

void DeleteTextureCombinersGLES(TextureCombinersHandle& combiners)
{
    if (!combiners)
        return;
    TextureCombinersGLES* object = static_cast<TextureCombinersGLES*>(combiners);
    KELTO_DELETE(object, kMemGfxDevice);
    combiners = nullptr;
}

void SetTextureCombinersGLES(GfxThreadableDevice& device, TextureCombinersHandle handle,
                             const Shadewright::PropertySheet* sheet)
{
    const TextureCombinersGLES* combiners = ToCombiners(handle);
    if (!combiners)
        return;
    const int count = int(combiners->stages.size());
    const int units = std::min(count, int(g_GraphicsCaps.maxTexUnits));
    std::vector<TextureBindingRecord> bindings(size_t(std::max(units, 0)));
    const GfxDeviceServices& services = GetGfxDeviceServices();
    for (int i = 0; i < units; ++i)
    {
        const Shadewright::TextureStage& stage = combiners->stages[size_t(i)];
        int source = 0;
        Shadewright::TexEnv* texEnv =
            services.getTexEnv ? services.getTexEnv(sheet, stage.textureName, kTexDimAny, source) : nullptr;
        if (texEnv && services.prepareTexEnvData)
            services.prepareTexEnvData(texEnv, stage.textureName, stage.matrixName, sheet, bindings[size_t(i)]);
    }
    std::vector<Vector4f> colours(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA colour = Shadewright::ResolveThroughDevice(combiners->stages[size_t(i)].constantColor, sheet);
        colours[size_t(i)] = Vector4f(colour.r, colour.g, colour.b, colour.a);
    }
    device.SetTextureCombinersThreadable(handle, bindings.data(), colours.data());
}

namespace
{
// Binds and records units 0..units-1 of combiners. Kept out of line: draws
// without texture stages then pay no set-up for the loop's calls.
[[gnu::noinline]] void ApplyStagesGLES(GfxDevice& device, DeviceStateGLES20& state,
                                      const TextureCombinersGLES& combiners, int units,
                                      const TextureBindingRecord* bindings, const Vector4f* colours)
{
    for (int i = 0; i < units; ++i)
    {
        const TextureBindingRecord& binding = bindings[i];
        device.SetTexture(kShaderFragment, i, i, binding.texture, binding.GetDimension(), binding.mipBias);
        if (i < 8)
            device.SetTextureTransform(i, binding.GetDimension(), binding.GetTexGenMode(), binding.IsIdentityMatrix(),
                                binding.matrix);
        TextureUnitStateGLES& unit = state.textureUnits[i];
        unit.environmentColor[0] = colours[i].x, unit.environmentColor[1] = colours[i].y;
        unit.environmentColor[2] = colours[i].z, unit.environmentColor[3] = colours[i].w;
        unit.colorCombiner = int32_t(combiners.stages[size_t(i)].colorCombiner);
        unit.alphaCombiner = int32_t(combiners.stages[size_t(i)].alphaCombiner);
    }
}
} // namespace

void ApplyTextureCombinersGLES(GfxDevice& device, DeviceStateGLES20& state, TextureCombinersHandle handle,
                               const TextureBindingRecord* bindings, const Vector4f* colours)
{
    const TextureCombinersGLES* combiners = ToCombiners(handle);
    if (!combiners)
        return;
    const int maxUnits = std::min(int(g_GraphicsCaps.maxTexUnits), int(kTextureUnitsGLES20));
    const int units = std::min(int(combiners->stages.size()), maxUnits);
    state.activeUnitCount = units;
    if (units > 0)
        ApplyStagesGLES(device, state, *combiners, units, bindings, colours);
    // Units from units to maxUnits - 1 need no texgen input any more.
    const uint32_t below = units >= 32 ? ~0u : (1u << units) - 1u;
    const uint32_t range = maxUnits >= 32 ? ~0u : (1u << maxUnits) - 1u;
    state.texGenPositionMask &= below | ~range;
    state.texGenNormalMask &= below | ~range;
    // The next draw uses the fixed-function path.
    state.program = nullptr;
    state.programParameters = nullptr;
    if (state.activeTextureUnit != 0)
    {
        Gl().glActiveTexture(GL_TEXTURE0);
        state.activeTextureUnit = 0;
    }
}

int TextureCombinerStageCountGLES(TextureCombinersHandle handle)
{
    const TextureCombinersGLES* combiners = ToCombiners(handle);
    return combiners ? int(combiners->stages.size()) : 0;
}
