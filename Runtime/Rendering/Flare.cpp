/*
 * Stores a lens flare's texture, layout and elements, and works out which part of the texture an
 * element's image occupies. The half-texel insets from GetInsets are meant for GetFlareImageRect,
 * where they keep filtering from picking up neighbouring images. They are cached in the flare and
 * dropped whenever the texture is set or the object is read.
 */
#include "Runtime/Rendering/Flare.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(Flare)

template<class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    // The four switches are stored back to back and padded once, so the next element starts
    // aligned.
    transfer.Align();
}

Flare::Flare(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Flare::~Flare() = default;

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
    // Reading may bring in another texture, so the cached insets are marked as not computed.
    if constexpr (TransferFunction::IsReading())
        m_InsetX = m_InsetY = -1.0f;
}

Texture* Flare::GetTexture() const { return m_FlareTexture.Dereference(); }

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
    m_InsetX = m_InsetY = -1.0f;
}

void Flare::GetInsets(float& x, float& y)
{
    // A negative value means not computed. Testing x is enough because both are always set
    // together. A missing texture caches 0, which stays until SetTexture or a read resets it.
    if (m_InsetX < 0)
    {
        const Texture* texture = GetTexture();
        m_InsetX = texture ? texture->GetTexelSizeX() * 0.5f : 0.0f;
        m_InsetY = texture ? texture->GetTexelSizeY() * 0.5f : 0.0f;
    }
    x = m_InsetX;
    y = m_InsetY;
}

FlareImageRect GetFlareImageRect(int32_t layout, int32_t m, float ix, float iy)
{
    // Selects the column of the paired small images: even indices go right, odd ones left.
    const float c = (m % 2 == 0) ? 1.0f : 0.0f;
    if (layout == 0)
    {
        if (m == 0)
            return {ix, 1 - ix, iy, 0.5f - iy};
        // Images 1 to 4 fill the lower half in two rows. For m 3, r is 1 and c is 0, so u runs
        // from 0 to 0.5 and v from 0.75 to 1 before insets.
        const float r = float((m - 1) / 2);
        return {0.5f * c + ix, 0.5f * (c + 1) - ix, 0.5f + 0.25f * r + iy, 0.5f + 0.25f * (r + 1) - iy};
    }
    if (layout == 1)
    {
        if (m == 0)
            return {0, 1 - ix, 0, 0.5f - iy};
        if (m == 1)
            return {0, 0.5f - ix, 0.5f, 0.75f - iy};
        if (m == 2)
            return {0, 0.5f - ix, 0.75f, 1 - iy};
        // Images 3 to 10 fill the lower right quarter in four rows. For m 4, r is 0 and c is 1,
        // giving u 0.75 to 1 and v 0.5 to 0.625 before insets.
        const float r = float((m - 3) / 2);
        return {0.5f + 0.25f * c + ix, 0.5f + 0.25f * (c + 1) - ix, 0.5f + 0.125f * r + iy,
                0.5f + 0.125f * (r + 1) - iy};
    }
    // Layout 3 gives a 2 by 2 grid filled row by row, so m 3 is column 1, row 1. Layout 2 is a
    // single image over the whole texture.
    const int n = layout - 1;
    const float cell = 1.0f / float(n);
    const float column = float(m % n), row = float(m / n);
    return {column * cell + ix, (column + 1) * cell - ix, row * cell + iy, (row + 1) * cell - iy};
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Flare)
