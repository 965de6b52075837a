#pragma once
// A bit per cell of a width × height grid, bit-packed in 64-bit words (cell
// (x, y) is bit x + y·width). Reading outside the grid yields false, writing
// outside is ignored; bits past the last cell stay clear.

#include "Runtime/Core/Math/Color32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class OutlineBitGrid
{
public:
    // Resizes to width × height (negative sizes count as 0) with every cell clear.
    void Reset(int32_t width, int32_t height);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    size_t GetBitCount() const { return m_BitCount; }
    size_t GetWordCount() const { return m_Words.size(); }
    const uint64_t* GetWords() const { return m_Words.data(); }

    bool Get(int32_t x, int32_t y) const
    {
        if (!Contains(x, y))
            return false;
        const size_t bit = Index(x, y);
        return (m_Words[bit >> 6] >> (bit & 63)) & 1u;
    }
    void Set(int32_t x, int32_t y)
    {
        if (Contains(x, y))
            m_Words[Index(x, y) >> 6] |= uint64_t(1) << (Index(x, y) & 63);
    }
    void Clear(int32_t x, int32_t y)
    {
        if (Contains(x, y))
            m_Words[Index(x, y) >> 6] &= ~(uint64_t(1) << (Index(x, y) & 63));
    }
    // Inverts the cells (first … last, y) of one row, clipped to the grid.
    void ToggleRow(int32_t y, int32_t first, int32_t last);
    size_t CountSet() const;

    // The first set cell at or after word `fromWord` in bit order; false when
    // there is none. fromWord is then the word that holds it.
    bool FindFirstSet(size_t& fromWord, int32_t& x, int32_t& y) const;

    // Builds the (width + 1) × (height + 1) grid of pixel corners of an RGBA
    // image (width × height pixels in row order): a pixel is solid when its
    // alpha is greater than alphaTolerance; the solid mask is dilated by
    // extrude pixels of city-block distance (0 or less: none, it stays inside
    // the image); every solid pixel then sets its four corners. Null pixels,
    // sizes of 0 or less or above 65536 give an empty grid.
    void BuildFromAlpha(const Color32* pixels, int32_t width, int32_t height, int32_t alphaTolerance,
                        int32_t extrude);
    // Sets every cell within city-block distance extrude of a set cell.
    void Dilate(int32_t extrude);

private:
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    size_t Index(int32_t x, int32_t y) const { return size_t(x) + size_t(y) * size_t(m_Width); }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    size_t m_BitCount = 0;
    std::vector<uint64_t> m_Words;
};
