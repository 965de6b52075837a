#pragma once
// What the native-texture map holds for a texture ID on the Metal device:
// the texture and the sampling parameters last set for it. The eight key
// bytes pick the sampler state (equal keys share one).

#include "Platform/Metal/MetalObject.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace Mtl
{
class Texture;
}

struct TextureRecordMetal
{
    Mtl::Strong<Mtl::Texture> texture;
    uint8_t zero[4] = {};
    uint8_t filter = 0;     // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrap = 0;       // 0 repeat, 1 clamp
    uint8_t anisotropy = 0;
    uint8_t flags = 0;      // bit 0: mipmapped

    uint64_t SamplerKey() const
    {
        return uint64_t(filter) << 32 | uint64_t(wrap) << 40 | uint64_t(anisotropy) << 48 | uint64_t(flags) << 56;
    }
};

// The record registered for an ID, or null.
TextureRecordMetal* FindTextureMetal(TextureID texture);
