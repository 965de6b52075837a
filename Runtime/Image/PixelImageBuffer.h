#pragma once
// PixelImageBuffer: a PixelImage that owns its pixels: packed rows, 16-byte
// aligned, label "NewDelete", with kMaxBytesPerPixel bytes of reserve behind
// the last row. Nothing is allocated for a non-positive edge or a format the
// blitter cannot read. Not copyable.

#include "Runtime/Image/PixelImage.h"

class PixelImageBuffer : public PixelImage
{
public:
    PixelImageBuffer() = default;
    // Contents undefined.
    PixelImageBuffer(int32_t width, int32_t height, int32_t format);
    ~PixelImageBuffer();
    PixelImageBuffer(const PixelImageBuffer&) = delete;
    PixelImageBuffer& operator=(const PixelImageBuffer&) = delete;

    // Takes the new size and format; the old pixels stay (unchanged) when the
    // old capacity is at least the new need (with exact: equal to it),
    // otherwise a new buffer replaces them.
    void SetSize(int32_t width, int32_t height, int32_t format, bool exact);
    // A new buffer of the given size and format receives source through
    // BlitFrom (mode), then replaces the old one. source may be this buffer.
    void ReformatFrom(const PixelImage& source, int32_t width, int32_t height, int32_t format, int mode);
    // Nothing when size and format are the current ones.
    void Reformat(int32_t width, int32_t height, int32_t format, int mode);

    // Bytes the buffer owns (0 when it owns none).
    int64_t GetCapacity() const { return m_Capacity; }

private:
    void Allocate(int32_t width, int32_t height, int32_t format);
    void Release();

    int64_t m_Capacity = 0;
};
