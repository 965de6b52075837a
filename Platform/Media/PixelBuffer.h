#pragma once
// PixelBuffer: one 32-bit BGRA image in CPU memory, rows bytesPerRow apart
// (rows may carry padding after width * 4 bytes). Shared by the sample buffer
// that delivered it and whoever retains it. SampleBuffer: one decoded or
// captured frame: its image (may be null) and presentation time.
//
// Threads: a buffer is filled once by its maker and only read afterwards.

#include "Platform/Media/MediaTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Media
{
class PixelBuffer
{
public:
    // Rows are padded to a multiple of 16 bytes. Null for a zero or too
    // large size (each side at most 16384).
    static std::shared_ptr<PixelBuffer> Create(size_t width, size_t height);

    size_t GetWidth() const { return m_Width; }
    size_t GetHeight() const { return m_Height; }
    size_t GetBytesPerRow() const { return m_BytesPerRow; }
    // The base address is valid only between Lock and Unlock.
    void LockReadOnly() { ++m_Locks; }
    void Unlock() { --m_Locks; }
    bool IsLocked() const { return m_Locks > 0; }
    const uint8_t* GetBaseAddress() const { return m_Locks > 0 ? m_Pixels.data() : nullptr; }
    // The maker's access while filling.
    uint8_t* MutableRow(size_t row) { return m_Pixels.data() + row * m_BytesPerRow; }
    const uint8_t* Row(size_t row) const { return m_Pixels.data() + row * m_BytesPerRow; }

    PixelBuffer(size_t width, size_t height, size_t bytesPerRow);

private:
    size_t m_Width, m_Height, m_BytesPerRow;
    int m_Locks = 0;
    std::vector<uint8_t> m_Pixels;
};

struct SampleBuffer
{
    std::shared_ptr<PixelBuffer> image;
    MediaTime presentationTime;
};

// The synthetic picture of frame index (its bytes depend on x, y and the
// index), shared by clips and cameras so tests can tell frames apart.
void FillSyntheticFrame(PixelBuffer& buffer, int64_t index);
// The blue byte every pixel of frame index carries in its first row.
uint8_t SyntheticFrameMarker(int64_t index);
} // namespace Media
