/*
 * Holds a sprite's geometry and its place in a texture, and derives uv, borders, padding and
 * bounds from them. Loading reads the render data, rejects faulty indices and marks the uv as
 * pending; waking up then computes them from the vertex positions once the texture can be reached.
 * The rectangle queries work on demand from the full rectangle, the trimmed texture rectangle and
 * the offset between the two. A pending device fence is waited for before the sprite goes away.
 */
#include "Runtime/Textures/Sprite.h"

#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/RectfTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <vector>

KELTO_IMPLEMENT_OBJECT(Sprite)

const char* const kSpriteNotRectanglePacked = "Sprite is not rectangle-packed. TextureRect is invalid.";
const char* const kSpriteOutlineReadFailed = "Sprite outline generation failed - could not read texture pixel data. "
                                             "Did you forget to make the texture readable?";

namespace
{
// The size the uv are computed against: a non-power-of-two 2D image keeps its
// own size only where the device keeps it; elsewhere it was padded.
void GetSpriteTextureSize(const Texture2D& texture, float& width, float& height)
{
    // Only a padded 2D image is measured by its device size; the others use the image size.
    const bool npot = !texture.IsPowerOfTwo();
    if (texture.GetDimension() == kTexDim2D && npot && !texture.KeepsNonPowerOfTwoSize())
    {
        width = float(texture.GetGLWidth());
        height = float(texture.GetGLHeight());
        return;
    }
    width = float(texture.GetImageWidth());
    height = float(texture.GetImageHeight());
}

Vector4f FullUVRect() { return Vector4f(0, 0, 1, 1); }
} // namespace

// Maps each position to texels by a scale and an offset (x and y for u, z and w for v), then
// divides by the texture size. With position -0.5, scale 100, offset 114 and width 128, u is (-50
// + 114) / 128 = 0.5.
void SpriteRenderData::UpdateUVs()
{
    if (!uvPending)
        return;
    // Without this setting the vertices keep the uv they have, and the request counts as done.
    if ((settingsRaw & kSpriteUVFromTransform) == 0)
    {
        uvPending = false;
        return;
    }
    const Texture2D* resolved = texture.Dereference();
    // The request stays pending, so a later call can finish the work when the texture is
    // available.
    if (!resolved)
        return;
    float width = 0, height = 0;
    GetSpriteTextureSize(*resolved, width, height);
    for (SpriteVertex& vertex : vertices)
    {
        vertex.uv.x = (vertex.pos.x * uvTransform.x + uvTransform.y) / width;
        vertex.uv.y = (vertex.pos.y * uvTransform.z + uvTransform.w) / height;
    }
    uvPending = false;
}

// Returns null for good indices, otherwise a clause that fits into the caller's error message. An
// empty list passes.
const char* SpriteRenderData::FindIndexFault() const
{
    if (indices.size() % 3 != 0)
        return "its indices do not form whole triangles";
    for (uint16_t index : indices)
        if (index >= vertices.size())
            return "an index refers to a vertex that does not exist";
    return nullptr;
}

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    // The indices are 16 bits wide, so an odd number of them would leave the fields after them off
    // alignment.
    transfer.Align();
    RectfTransferView rect{&textureRect};
    transfer.Transfer(rect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
    // The uv are not stored: whatever was computed before is gone.
    if constexpr (TransferFunction::IsReading())
        uvPending = true;
}

Sprite::Sprite(MemLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Sprite::~Sprite()
{
    // The wait comes first because the render data is freed together with the sprite.
    WaitForFence();
    // Users must hear of the deletion while they are still in the list; after UnlinkAll nobody
    // would be reached.
    m_Users.NotifyAll(MeshUserList::kDeleted);
    m_Users.UnlinkAll();
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    RectfTransferView rect{&m_Rect};
    transfer.Transfer(rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();

    if constexpr (TransferFunction::IsReading())
    {
        // The batcher copies the indices into a shared buffer after the other
        // sprites' vertices: a stray index would draw their vertices or
        // memory past the batch, and a partial triangle would shift every
        // triangle after it.
        if (const char* why = m_RD.FindIndexFault())
        {
            ErrorStringObject(
                FormatString("The sprite '%s' cannot be loaded: %s. Its render data is left empty.", GetName(), why),
                GetInstanceID());
            // Both lists are emptied together, which leaves a consistent sprite that draws
            // nothing, and loading carries on.
            m_RD.vertices.clear();
            m_RD.indices.clear();
        }
    }
}

void Sprite::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Reading only marks the uv as pending; this is the first attempt to compute them.
    m_RD.UpdateUVs();
}

// Gives the left, bottom, right and top edges of the trimmed rectangle as fractions of the device
// size. A rectangle at (32, 0) of 64 x 64 in a 128 x 128 texture gives (0.25, 0, 0.75, 0.5).
Vector4f Sprite::GetOuterUV() const
{
    const Texture2D* texture = m_RD.texture.Dereference();
    if (!texture)
        return FullUVRect();
    const float w = float(texture->GetGLWidth()), h = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h);
}

// Gives the edges inside the border, which is measured from the untrimmed rectangle. Take a full
// width of 64, a trimmed width of 54 at x 10, an offset of 4 and borders of 8: the left edge is 10
// + 8 - 4 = 14. On the right 64 - (4 + 54) = 6 were trimmed, so the edge is 64 - (8 - 6) = 62.
// Both are then divided by the texture width.
Vector4f Sprite::GetInnerUV() const
{
    const Texture2D* texture = m_RD.texture.Dereference();
    if (!texture)
        return FullUVRect();
    const float w = float(texture->GetGLWidth()), h = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    const Vector4f& b = m_Border;
    const Rectf& R = m_Rect;
    // The right and top borders lose what trimming already cut away.
    return Vector4f((r.x + b.x - o.x) / w, (r.y + b.y - o.y) / h,
                    (r.x + r.width - (b.z - (R.width - (o.x + r.width)))) / w,
                    (r.y + r.height - (b.w - (R.height - (o.y + r.height)))) / h);
}

// What trimming removed on the left, bottom, right and top. A width of 64 trimmed to 54 with an
// offset of 4 leaves 4 on the left and 6 on the right.
Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (r.width + o.x), m_Rect.height - (r.height + o.y));
}

Vector2f Sprite::GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

// Pixel sizes become units through m_PixelsToUnits, and the box takes half sizes: 200 pixels at
// 100 per unit give 1. The small depth keeps the flat sprite's box from having no volume.
AABB Sprite::GetBounds(float x, float y) const
{
    const float p = m_PixelsToUnits;
    const Vector3f center(x - m_Offset.x / p, y - m_Offset.y / p, 0.0f);
    return AABB(center, Vector3f(m_Rect.width / (2 * p), m_Rect.height / (2 * p), 0.1f));
}

// A tightly packed sprite has no rectangle of its own to report; out is then left untouched.
bool Sprite::GetTextureRect(Rectf& out) const
{
    if (m_RD.IsPackedTightly())
        return false;
    out = m_RD.textureRect;
    return true;
}

void Sprite::SetPendingFence(uint32_t fence)
{
    // A newer fence replaces one that is still pending.
    m_Fence = fence;
    m_HasPendingFence = true;
}

void Sprite::WaitForFence()
{
    if (!m_HasPendingFence)
        return;
    // Without a device there is nothing to wait for, and the fence is simply dropped.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->WaitOnCPUFence(m_Fence);
    m_HasPendingFence = false;
}

// Only marks the uv; they are recomputed at each sprite's next UpdateUVs.
void Sprite::RefreshAllSprites()
{
    std::vector<Object*> sprites;
    Object::FindObjectsOfType(ClassID::Sprite, &sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.uvPending = true;
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Sprite)
