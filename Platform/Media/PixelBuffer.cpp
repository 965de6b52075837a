/*
 * Allocates zeroed images with padded rows and paints them with a picture computed from pixel
 * position and frame index alone, so equal sizes and indices give equal visible bytes.
 */
#include "Platform/Media/PixelBuffer.h"

#include <numeric>

namespace Media
{
namespace
{
constexpr size_t kMaxSide = 16384;
} // namespace

PixelBuffer::PixelBuffer(size_t width, size_t height, size_t bytesPerRow)
    : m_Width(width), m_Height(height), m_BytesPerRow(bytesPerRow), m_Pixels(bytesPerRow * height)
{
}

std::shared_ptr<PixelBuffer> PixelBuffer::Create(size_t width, size_t height)
{
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    // Rounds up to a multiple of 16: width 5 needs 20 bytes and gets 32.
    const size_t bytesPerRow = (width * 4 + 15) / 16 * 16;
    return std::make_shared<PixelBuffer>(width, height, bytesPerRow);
}

// Wraps at 256: index 7 gives 270, stored as 14.
uint8_t SyntheticFrameMarker(int64_t index) { return static_cast<uint8_t>(index * 37 + 11); }

void FillSyntheticFrame(PixelBuffer& buffer, int64_t index)
{
    for (size_t y = 0; y < buffer.GetHeight(); ++y)
    {
        uint8_t* row = buffer.MutableRow(y);
        for (size_t x = 0; x < buffer.GetWidth(); ++x)
        {
            row[x * 4 + 0] = y == 0 ? SyntheticFrameMarker(index) : static_cast<uint8_t>(index + x);
            row[x * 4 + 1] = static_cast<uint8_t>(y);
            row[x * 4 + 2] = static_cast<uint8_t>(x);
            row[x * 4 + 3] = 255;
        }
    }
}
} // namespace Media
