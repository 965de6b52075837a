#pragma once
// Float rectangle: (x, y) is the minimum corner. A plain value type: default
// construction leaves the fields unset; the layout (x, y, width, height) is
// shared with the scripting value type.

#include "Runtime/Core/Math/Vector2f.h"

struct Rectf
{
    float x, y, width, height;

    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }
    Vector2f GetCenter() const { return Vector2f(x + width / 2.0f, y + height / 2.0f); }
    bool IsEmpty() const { return width <= 0.0f || height <= 0.0f; }
    // Minimum edges inclusive, maximum edges exclusive.
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool Contains(const Vector2f& p) const { return Contains(p.x, p.y); }

    bool operator==(const Rectf& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rectf& o) const { return !(*this == o); }
};

static_assert(sizeof(Rectf) == 16 && offsetof(Rectf, height) == 12);
static_assert(std::is_trivial_v<Rectf> && std::is_standard_layout_v<Rectf>);
