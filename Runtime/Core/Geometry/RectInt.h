#pragma once
// Integer rectangle covering columns x .. x+width-1 and rows y .. y+height-1.

#include <cstdint>

struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// True, with the overlap in out, when a and b share at least one pixel.
bool IntersectRectInt(const RectInt& a, const RectInt& b, RectInt& out);
