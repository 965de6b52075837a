/*
 * Computes rectangle unions and affine transforms, treating points as row vectors multiplied from
 * the left. Rectangles are worked on through their minimum and maximum edges, so negative sizes
 * are handled and computed results have non-negative ones.
 */
#include "Platform/ShellKit/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ShellKit
{
Rect RectUnion(const Rect& a, const Rect& b)
{
    // Returns the other rectangle as given, even if its size is negative.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    const double minX = std::min(a.MinX(), b.MinX());
    const double minY = std::min(a.MinY(), b.MinY());
    const double maxX = std::max(a.MaxX(), b.MaxX());
    const double maxY = std::max(a.MaxY(), b.MaxY());
    return MakeRect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::Rotation(double angle)
{
    const double s = std::sin(angle);
    const double cs = std::cos(angle);
    return AffineTransform{cs, s, -s, cs, 0, 0};
}

AffineTransform AffineTransform::Concat(const AffineTransform& n) const
{
    // Order matters: a move by 10 followed by a scale of 2 gives tx = 20, the reverse gives 10.
    return AffineTransform{a * n.a + b * n.c,         a * n.b + b * n.d,         c * n.a + d * n.c,
                           c * n.b + d * n.d,         tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

AffineTransform AffineTransform::Invert() const
{
    const double det = a * d - b * c;
    if (det == 0)
        return Identity();
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset goes back through the inverted matrix: scale 2 with tx 10 inverts to scale 0.5
    // with tx -5, so 3 maps to 16 and back to 3.
    return AffineTransform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Point AffineTransform::Apply(Point p) const
{
    return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Rect AffineTransform::Apply(const Rect& r) const
{
    // All four corners are needed, since a rotation can make any of them the outermost.
    const Point corners[4] = {Apply(Point{r.MinX(), r.MinY()}), Apply(Point{r.MaxX(), r.MinY()}),
                              Apply(Point{r.MinX(), r.MaxY()}), Apply(Point{r.MaxX(), r.MaxY()})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return MakeRect(minX, minY, maxX - minX, maxY - minY);
}

bool operator==(const AffineTransform& x, const AffineTransform& y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
} // namespace ShellKit
