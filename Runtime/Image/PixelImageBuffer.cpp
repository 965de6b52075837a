/*
 * Manages the memory behind a PixelImage that owns its pixels. Allocate sets the view's fields and
 * capacity together, and Release frees the block. SetSize either relabels the existing block or
 * runs Release and then Allocate, while ReformatFrom converts into a temporary buffer and swaps
 * with it.
 */
#include "Runtime/Image/PixelImageBuffer.h"

#include "Runtime/Image/PixelFormat.h"

#include "Runtime/Core/Memory/Memory.h"

#include <utility>

namespace
{
// height x rowBytes + bytes per pixel: what SetSize compares.
int64_t PixelNeed(int32_t width, int32_t height, int32_t format)
{
    return int64_t(height) * GetRowBytes(width, format) + GetBytesPerPixel(format);
}

bool CanHoldPixels(int32_t width, int32_t height, int32_t format)
{
    return width > 0 && height > 0 && HasPixelFormat(format);
}
} // namespace

PixelImageBuffer::PixelImageBuffer(int32_t width, int32_t height, int32_t format) { Allocate(width, height, format); }

PixelImageBuffer::~PixelImageBuffer() { Release(); }

// Overwrites m_Pixels without freeing it, so a held block must be released first. Size and format
// are recorded even when nothing is allocated.
void PixelImageBuffer::Allocate(int32_t width, int32_t height, int32_t format)
{
    m_Format = uint32_t(format);
    m_Width = width;
    m_Height = height;
    m_RowBytes = ::GetRowBytes(width, format);
    m_Pixels = nullptr;
    m_Capacity = 0;
    if (!CanHoldPixels(width, height, format))
        return;
    m_Capacity = int64_t(m_RowBytes) * height + kMaxBytesPerPixel;
    m_Pixels = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kMemNewDelete, size_t(m_Capacity), 16));
}

void PixelImageBuffer::Release()
{
    KELTO_FREE(kMemNewDelete, m_Pixels);
    m_Pixels = nullptr;
    m_Capacity = 0;
}

void PixelImageBuffer::SetSize(int32_t width, int32_t height, int32_t format, bool exact)
{
    // Measured from the current size, not from m_Capacity: after shrinking in place, growing back
    // allocates again. The -1 stands for no block.
    const int64_t have = m_Pixels ? PixelNeed(m_Width, m_Height, int32_t(m_Format)) : -1;
    const int64_t need = PixelNeed(width, height, format);
    if (m_Pixels && CanHoldPixels(width, height, format) && (exact ? have == need : have >= need))
    {
        m_Format = uint32_t(format);
        m_Width = width;
        m_Height = height;
        m_RowBytes = ::GetRowBytes(width, format);
        return;
    }
    Release();
    Allocate(width, height, format);
}

void PixelImageBuffer::ReformatFrom(const PixelImage& source, int32_t width, int32_t height, int32_t format, int mode)
{
    // The old pixels stay alive until the blit is done, which is what allows source to view this
    // buffer. After the swaps, fresh holds the old block and its destructor frees it, so views
    // into the old pixels end here.
    PixelImageBuffer fresh(width, height, format);
    fresh.BlitFrom(source, mode);
    std::swap(m_Format, fresh.m_Format);
    std::swap(m_Width, fresh.m_Width);
    std::swap(m_Height, fresh.m_Height);
    std::swap(m_RowBytes, fresh.m_RowBytes);
    std::swap(m_Pixels, fresh.m_Pixels);
    std::swap(m_Capacity, fresh.m_Capacity);
}

void PixelImageBuffer::Reformat(int32_t width, int32_t height, int32_t format, int mode)
{
    if (width == m_Width && height == m_Height && uint32_t(format) == m_Format)
        return;
    ReformatFrom(*this, width, height, format, mode);
}
