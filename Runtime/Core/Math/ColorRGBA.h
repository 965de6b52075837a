#pragma once
// Linear float colour (r, g, b, a), normally 0…1 but not clamped by the type.
// A plain value type: default construction leaves the fields unset; the layout
// is shared with the scripting value type.

#include <cstddef>
#include <type_traits>

struct ColorRGBA
{
    float r, g, b, a;

    ColorRGBA() = default;
    constexpr ColorRGBA(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }
    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    bool operator==(const ColorRGBA& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA& c) const { return !(*this == c); }
};

// The name some callers use for the same type.
using ColorRGBAf = ColorRGBA;

inline ColorRGBA operator+(const ColorRGBA& x, const ColorRGBA& y)
{
    return ColorRGBA(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBA operator-(const ColorRGBA& x, const ColorRGBA& y)
{
    return ColorRGBA(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBA operator*(const ColorRGBA& x, const ColorRGBA& y)
{
    return ColorRGBA(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBA operator*(const ColorRGBA& c, float s) { return ColorRGBA(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBA Lerp(const ColorRGBA& x, const ColorRGBA& y, float t) { return x + (y - x) * t; }

static_assert(sizeof(ColorRGBA) == 16 && offsetof(ColorRGBA, a) == 12);
static_assert(std::is_trivial_v<ColorRGBA> && std::is_standard_layout_v<ColorRGBA>);
