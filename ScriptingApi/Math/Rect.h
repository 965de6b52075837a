/*
 * Stores a rectangle as one corner plus a size and computes the centre and maximum edges from them
 * on each call. Containment and the operators read through the getters, so they follow the stored
 * values directly.
 */
#pragma once
// KeltoEngine.Rect: position and size (either may be negative; never
// normalised). == and Equals are both exact.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector2.h"

namespace KeltoEngine
{
struct Rect
{
    KELTO_VALUE_STRUCT(Rect)
    KELTO_FIELD(private, float, m_XMin);
    KELTO_FIELD(private, float, m_YMin);
    KELTO_FIELD(private, float, m_Width);
    KELTO_FIELD(private, float, m_Height);

public:
    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());

    Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : m_XMin(x), m_YMin(y), m_Width(width), m_Height(height) {}
    // Reversed edges are not swapped: (5, 5, 0, 0) gives x 5 and width 0 - 5 = -5.
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return Rect(xmin, ymin, xmax - xmin, ymax - ymin); }

    float get_x() const { return m_XMin; }
    // Moves the rectangle rather than one edge: with x 0 and width 10, setting x to 3 takes xMax
    // from 10 to 13.
    void set_x(float value) { m_XMin = value; }
    float get_y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float get_height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }
    Vector2 get_position() const { return Vector2(m_XMin, m_YMin); }
    Vector2 get_size() const { return Vector2(m_Width, m_Height); }
    Vector2 get_center() const { return Vector2(m_XMin + m_Width / 2.0f, m_YMin + m_Height / 2.0f); }
    float get_xMin() const { return m_XMin; }
    float get_yMin() const { return m_YMin; }
    // Lies below xMin when the width is negative.
    float get_xMax() const { return m_XMin + m_Width; }
    float get_yMax() const { return m_YMin + m_Height; }
    // Half-open: the minimum edges belong to the rectangle, the maximum not.
    bool Contains(Vector2 point) const
    {
        // A zero or negative size contains no point: Rect(10, 10, -10, -10) would need x >= 10 and
        // x < 0 at once.
        return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
    }
    // Drops z, so depth plays no part.
    bool Contains(Vector3 point) const { return Contains(Vector2(point)); }
};

inline bool operator==(const Rect& l, const Rect& r)
{
    // A NaN field makes a rectangle unequal to itself here, whereas Equals accepts it.
    return l.get_x() == r.get_x() && l.get_y() == r.get_y() && l.get_width() == r.get_width() &&
           l.get_height() == r.get_height();
}
inline bool operator!=(const Rect& l, const Rect& r) { return !(l == r); }
} // namespace KeltoEngine
