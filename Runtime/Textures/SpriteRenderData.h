#pragma once
// The render data of a sprite: a small triangle mesh laid over its texture,
// positions in world units relative to the sprite's pivot. Only positions are
// stored; the texture coordinates are derived after loading (UpdateUVs) from
// "uvTransform" when bit 7 of "settingsRaw" asks for it, and stay zero
// otherwise.
//
// Main thread.

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>
#include <vector>

class Texture2D;

// 20 bytes: the layout the device's sprite batching reads.
struct SpriteVertex
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);

    static constexpr const char* kTypeName = "SpriteVertex";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
    }
};
static_assert(sizeof(SpriteVertex) == 20);

// "settingsRaw" bits.
constexpr uint32_t kSpritePackingModeMask = 0x3;
// Packing mode 1: packed tightly, "textureRect" means nothing.
constexpr uint32_t kSpritePackingTight = 0x1;
constexpr uint32_t kSpriteUVFromTransform = 0x80;

struct SpriteRenderData
{
    static constexpr const char* kTypeName = "SpriteRenderData";

    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    uint32_t settingsRaw = 0;
    // u = (pos.x * x + y) / width, v = (pos.y * z + w) / height.
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);
    // Runtime: the uv still have to be computed (cleared once they are, or
    // when bit 7 says they never are).
    bool uvPending = true;

    bool IsPackedTightly() const { return (settingsRaw & kSpritePackingModeMask) == kSpritePackingTight; }

    // Computes the vertices' uv when pending and bit 7 is set; stays pending
    // while the texture does not resolve.
    void UpdateUVs();
    // Why the indices cannot be drawn as a triangle list of the vertices
    // (null when they can).
    const char* FindIndexFault() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
