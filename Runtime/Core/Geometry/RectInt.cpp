/*
 * Computes the overlap of two pixel rectangles and writes it only on success, after all inputs
 * have been read.
 */
#include "Runtime/Core/Geometry/RectInt.h"

#include <algorithm>

bool IntersectRectInt(const RectInt& a, const RectInt& b, RectInt& out)
{
    // 64-bit edges: x + width must not overflow for rectangles near the limits.
    const int64_t aRight = int64_t(a.x) + a.width, aBottom = int64_t(a.y) + a.height;
    const int64_t bRight = int64_t(b.x) + b.width - 1, bBottom = int64_t(b.y) + b.height - 1;
    if (!(b.x < aRight && b.y < aBottom && bRight >= a.x && bBottom >= a.y))
        return false;
    const int64_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int64_t right = std::min(bRight, aRight - 1), bottom = std::min(bBottom, aBottom - 1);
    // Catches empty rectangles that pass the first test: a at x 5 with width 0 inside b 0 … 9
    // gives right 4 < x 5.
    if (right < x || bottom < y)
        return false;
    out.x = int32_t(x);
    out.y = int32_t(y);
    out.width = int32_t(right - x + 1);
    out.height = int32_t(bottom - y + 1);
    return true;
}
