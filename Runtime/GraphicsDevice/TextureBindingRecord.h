#pragma once
// The per-draw record of one texture unit: which texture, how it is sampled
// and its fixed-function texture matrix. The material system fills it from a
// texture environment (for program texture parameters and fixed-function
// stages); the devices read it. 88 bytes, copied whole into value buffers and
// command streams; the binding proper is the first 18 bytes, the matrix starts
// at byte 20.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

struct TextureBindingRecord
{
    enum : uint16_t
    {
        kDimensionMask = 0x000F, // TextureDimension
        kTexGenMask = 0x00F0,    // texture-generation mode << 4
        kTexGenShift = 4,
        kIdentityMatrix = 0x0100, // the matrix is the identity
    };

    TextureID texture;
    int32_t nameID = -1;   // the texture property
    float mipBias = 0;
    int32_t reserved = 0;
    uint16_t flags = 0;
    uint16_t padding0 = 0;
    float matrix[16] = {};
    uint32_t padding1 = 0;

    TextureDimension GetDimension() const { return TextureDimension(flags & kDimensionMask); }
    int GetTexGenMode() const { return (flags & kTexGenMask) >> kTexGenShift; }
    bool IsIdentityMatrix() const { return (flags & kIdentityMatrix) != 0; }
};

static_assert(sizeof(TextureBindingRecord) == 88);

// Binds a record on the real device: SetTexture (fragment stage, unit,
// samplerUnit, texture, dimension, mip bias) and, for units 0 to 7, the
// fixed-function texture matrix (SetTextureTransform). Does nothing without a
// device.
void ApplyTextureBinding(int unit, int samplerUnit, const TextureBindingRecord& binding);
