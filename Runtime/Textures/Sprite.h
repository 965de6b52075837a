#pragma once
// Sprite: a 2D image cut out of a Texture2D - its rectangle in the source
// image (pixels), the pivot as an offset from the rectangle's centre, the
// nine-slice borders (left, bottom, right, top), its size in world units
// (pixels per unit) and its render data (SpriteRenderData.h).
//
// The sprite batcher records a device fence on a drawn sprite; destruction
// waits for it, then tells the sprite's users that it is gone.
//
// Main thread.

#include "Runtime/Textures/SpriteRenderData.h"

#include "Runtime/Core/Utilities/MeshUserList.h"

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <vector>

// The script exception text of reading the texture rectangle of a sprite
// packed tightly.
extern const char* const kSpriteNotRectanglePacked; // "Sprite is not rectangle-packed. TextureRect is invalid."
// Logged when outline generation cannot read the texture's pixels.
extern const char* const kSpriteOutlineReadFailed;

// A list of closed 2D paths, each a growable point array (Polygon2D).
using SpritePath = DynamicArray<Vector2f>;
using SpritePathList = std::vector<SpritePath>;

class Texture2D;

// The whole pixels a rectangle of a texture touches (floor of its minimum
// corner to ceil of its maximum, clamped to the texture), as RGBA32, rows
// bottom-up.
struct SpritePixelBlock
{
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<Color32> pixels;
};
// False when the texture is not readable or its format cannot be decoded.
bool ReadSpritePixelBlock(Texture2D& texture, const Rectf& rect, SpritePixelBlock& out);

class Sprite : public NamedObject
{
    KELTO_DECLARE_OBJECT(Sprite, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Empty rectangle, 100 pixels per unit, no render data.
    Sprite(MemLabel label, ObjectCreationMode mode);
    // Waits for the fence, then tells the users the sprite is deleted.
    ~Sprite() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Computes the vertices' uv (SpriteRenderData::UpdateUVs).
    void AwakeAfterLoad(AwakeMode mode) override;

    // --- Fields.
    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    // x left, y bottom, z right, w top (pixels).
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float pixelsPerUnit) { m_PixelsToUnits = pixelsPerUnit; }
    uint32_t GetExtrude() const { return m_Extrude; }
    void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }
    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }

    // --- Queries (pixels of the texture's device size, or of the sprite).
    // (x0, y0, x1, y1) of "textureRect" in the texture; (0, 0, 1, 1) without a texture.
    Vector4f GetOuterUV() const;
    // The same inside the nine-slice borders.
    Vector4f GetInnerUV() const;
    // The transparent margins trimmed away: left, bottom, right, top.
    Vector4f GetPadding() const;
    // Left + right, bottom + top borders.
    Vector2f GetMinSize() const;
    // Centred on the pivot position (x, y) less m_Offset in units; z extent 0.1.
    AABB GetBounds(float x = 0.0f, float y = 0.0f) const;
    // "textureRect"; false (out untouched) when the sprite is packed tightly.
    bool GetTextureRect(Rectf& out) const;

    // --- Outlines. Traces the opaque pixels of the sprite's rectangle
    // (alpha above alphaThreshold) into closed paths in world units around the
    // pivot. extrude < 0: m_Extrude; 0 traces with 1, more than 32 with 32.
    // detail in [0, 1] keeps that share of detail; negative: automatic.
    // Without a texture the paths stay as they are; an unreadable texture logs
    // kSpriteOutlineReadFailed and leaves them too.
    void GenerateOutline(int alphaThreshold, bool keepHoles, SpritePathList& paths, int extrude, float detail) const;

    // --- Device fence of the batcher.
    void SetPendingFence(uint32_t fence);
    bool HasPendingFence() const { return m_HasPendingFence; }
    // Waits for the pending fence on the device, then clears it.
    void WaitForFence();

    // Users told (MeshUserList::kDeleted) when the sprite is destroyed.
    MeshUserList& GetUsers() { return m_Users; }

    // Marks every loaded sprite's uv pending again (textures were reloaded or
    // changed their skipped mip levels); the next UpdateUVs recomputes them.
    static void RefreshAllSprites();

private:
    Rectf m_Rect = Rectf(0, 0, 0, 0);
    Vector2f m_Offset = Vector2f(0, 0);
    Vector4f m_Border = Vector4f(0, 0, 0, 0);
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    SpriteRenderData m_RD;
    uint32_t m_Fence = 0;
    bool m_HasPendingFence = false;
    MeshUserList m_Users;
};
