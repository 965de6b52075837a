/*
 * Stores a grid of flags in 64-bit words and turns an image's alpha into a grid of pixel corners.
 * Rows follow one another without padding, so a row may begin in the middle of a word and cross
 * several. Reset fixes the size and clears everything before cells can be set. BuildFromAlpha
 * thresholds the pixels into a temporary mask, widens it with Dilate, then marks the corners in
 * this grid.
 */
#include "Runtime/Core/Geometry/OutlineBitGrid.h"

#include <algorithm>
#include <bit>

void OutlineBitGrid::Reset(int32_t width, int32_t height)
{
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    // Widened before multiplying so that large grids do not overflow int32_t. The word count
    // rounds up: 65 cells take two words.
    m_BitCount = size_t(m_Width) * size_t(m_Height);
    m_Words.assign((m_BitCount + 63) / 64, 0);
}

void OutlineBitGrid::ToggleRow(int32_t y, int32_t first, int32_t last)
{
    if (y < 0 || y >= m_Height)
        return;
    first = std::max(first, 0);
    last = std::min(last, m_Width - 1);
    if (first > last)
        return;
    size_t bit = Index(first, y);
    const size_t end = Index(last, y) + 1;
    // Flips one word's share per pass. For width 100, cells 20 to 40 of row 1 are bits 120 to 140:
    // the first pass flips 8 bits at offset 56, the second 13 bits at offset 0.
    while (bit < end)
    {
        const size_t offset = bit & 63;
        const size_t count = std::min<size_t>(64 - offset, end - bit);
        // A full word is handled apart because shifting a 64-bit value by 64 is undefined.
        const uint64_t mask = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1) << offset;
        m_Words[bit >> 6] ^= mask;
        bit += count;
    }
}

size_t OutlineBitGrid::CountSet() const
{
    size_t count = 0;
    for (uint64_t word : m_Words)
        count += size_t(std::popcount(word));
    return count;
}

bool OutlineBitGrid::FindFirstSet(size_t& fromWord, int32_t& x, int32_t& y) const
{
    for (size_t w = fromWord; w < m_Words.size(); ++w)
    {
        if (m_Words[w] == 0)
            continue;
        // Bit 3 of word 1 is bit 67, which at width 10 is cell (7, 6). The cell is not cleared, so
        // a caller must clear it before the same fromWord can lead to the next one.
        const size_t bit = w * 64 + size_t(std::countr_zero(m_Words[w]));
        fromWord = w;
        x = int32_t(bit % size_t(m_Width));
        y = int32_t(bit / size_t(m_Width));
        return true;
    }
    fromWord = m_Words.size();
    return false;
}

// Computes city-block distances in two sweeps: the first carries them down and right, the second
// up and left. With extrude 1 a lone cell gains its four edge neighbours but no diagonal ones,
// whose distance is 2.
void OutlineBitGrid::Dilate(int32_t extrude)
{
    if (extrude <= 0 || m_BitCount == 0)
        return;
    const int32_t w = m_Width, h = m_Height;
    // Real distances reach at most w + h - 2, so this start value loses to any of them.
    const int32_t far = w + h; // further than any cell of the grid
    std::vector<int32_t> distance(m_BitCount);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            int32_t d = 0;
            if (!Get(x, y))
            {
                d = far;
                if (y > 0)
                    d = std::min(d, distance[Index(x, y - 1)] + 1);
                if (x > 0)
                    d = std::min(d, distance[Index(x - 1, y)] + 1);
            }
            distance[Index(x, y)] = d;
        }
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = w - 1; x >= 0; --x)
        {
            // A reference, so the lowered distance is stored for the cells to the left and above
            // that read it next.
            int32_t& d = distance[Index(x, y)];
            if (y + 1 < h)
                d = std::min(d, distance[Index(x, y + 1)] + 1);
            if (x + 1 < w)
                d = std::min(d, distance[Index(x + 1, y)] + 1);
            // Setting cells here cannot spread further, since the first sweep has already read the
            // original ones.
            if (d <= extrude)
                Set(x, y);
        }
}

void OutlineBitGrid::BuildFromAlpha(const Color32* pixels, int32_t width, int32_t height, int32_t alphaTolerance,
                                    int32_t extrude)
{
    // Sizes beyond any texture are refused rather than risking overflowing
    // corner coordinates and huge work grids.
    constexpr int32_t kMaxSize = 1 << 16;
    if (pixels == nullptr || width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize)
    {
        Reset(0, 0);
        return;
    }
    OutlineBitGrid mask;
    mask.Reset(width, height);
    for (int32_t y = 0; y < height; ++y)
    {
        const Color32* row = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x)
            if (int32_t(row[x].a) > alphaTolerance)
                mask.Set(x, y);
    }
    // Done on the pixel mask, before the corners are marked, so that extrude counts pixels.
    mask.Dilate(extrude);

    // A row of width pixels has width + 1 corners. Neighbours share corners: two solid pixels side
    // by side set six, not eight.
    Reset(width + 1, height + 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (mask.Get(x, y))
            {
                Set(x, y);
                Set(x + 1, y + 1);
                Set(x, y + 1);
                Set(x + 1, y);
            }
}
