/*
 * Sends one texture unit's record to the real device: the texture with its mip bias, then the
 * matrix for units that have one.
 */
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include <cstddef>

static_assert(offsetof(TextureBindingRecord, flags) == 16 && offsetof(TextureBindingRecord, matrix) == 20);

namespace
{
// Units that have a fixed-function texture matrix.
const int kFixedFunctionUnitCount = 8;
} // namespace

void ApplyTextureBinding(int unit, int samplerUnit, const TextureBindingRecord& binding)
{
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetRealGfxDevice();
    const TextureDimension dimension = binding.GetDimension();
    device.SetTexture(kShaderFragment, unit, samplerUnit, binding.texture, dimension, binding.mipBias);
    // Unit 7 is the last to get a matrix; unit 8 and negative units only have their texture set.
    if (unit >= 0 && unit < kFixedFunctionUnitCount)
        device.SetTextureTransform(unit, dimension, binding.GetTexGenMode(), binding.IsIdentityMatrix(),
                                   binding.matrix);
}
