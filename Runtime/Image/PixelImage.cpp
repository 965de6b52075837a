/*
 * Gives a texture-format image view its operations by translating it for the lower-level image
 * functions. The constructor decides once whether the view holds pixels, and the operations test
 * that through IsEmpty before building a fresh ImageReference and passing it on. Sub-views share
 * the parent's memory.
 */
#include "Runtime/Image/PixelImage.h"

#include "Runtime/Image/Blit.h"
#include "Runtime/Image/CopyImageRect.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/PixelFormat.h"

#include <algorithm>
#include <cstddef>

PixelImage::PixelImage(int32_t width, int32_t height, int32_t rowBytes, int32_t format, uint8_t* pixels)
    : m_Format(uint32_t(format)), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // The edges and format are stored even when the pointer is refused, so a positive width does
    // not prove that there are pixels.
    if (pixels && width > 0 && height > 0 && HasPixelFormat(format))
        m_Pixels = pixels;
}

ImageReference PixelImage::AsImageReference() const
{
    return ImageReference(m_Width, m_Height, m_RowBytes, GetPixelFormatForTextureFormat(int32_t(m_Format)), m_Pixels);
}

void PixelImage::BlitFrom(const PixelImage& source, int mode) const
{
    if (IsEmpty() || source.IsEmpty())
        return;
    Blit(AsImageReference(), source.AsImageReference(), mode);
}

void PixelImage::FlipVertically() const
{
    if (IsEmpty())
        return;
    ImageReference image = AsImageReference();
    FlipImageVertically(image);
}

void PixelImage::CopyInto(int x, int y, const PixelImage& source) const
{
    if (IsEmpty() || source.IsEmpty())
        return;
    CopyImageRect(AsImageReference(), x, y, source.AsImageReference());
}

PixelImage PixelImage::GetSubImage(int x, int y, int width, int height) const
{
    if (IsEmpty())
        return PixelImage(0, 0, 0, int32_t(m_Format), nullptr);
    const int64_t startColumn = x < 0 ? 0 : std::min<int64_t>(x, m_Width);
    // The 64-bit sum cannot overflow for a huge width. In a view 10 wide, x 8 and width 5 give
    // min(13, 10) - 8 = 2.
    const int64_t clippedWidth = std::max<int64_t>(std::min<int64_t>(int64_t(width) + startColumn, m_Width) - startColumn, 0);
    const int64_t startRow = std::clamp<int64_t>(y, 0, m_Height);
    const int64_t clippedHeight = std::max<int64_t>(std::min<int64_t>(int64_t(height) + startRow, m_Height) - startRow, 0);
    uint8_t* start = m_Pixels + ptrdiff_t(startRow) * m_RowBytes + ptrdiff_t(startColumn) * GetBytesPerPixel(int32_t(m_Format));
    // The parent's rowBytes stays the distance between rows. A clipped edge of 0 makes the
    // constructor drop the pointer.
    return PixelImage(int32_t(clippedWidth), int32_t(clippedHeight), m_RowBytes, int32_t(m_Format), start);
}
