#pragma once
// Geometry: the shell's points, sizes, rectangles and affine transforms, in
// points (1/scale of a pixel) with the origin at the top-left corner and y
// growing downwards, as views lay themselves out.

namespace ShellKit
{
struct Point
{
    double x = 0;
    double y = 0;
};

struct Size
{
    double width = 0;
    double height = 0;
};

struct Rect
{
    Point origin;
    Size size;

    double MinX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double MinY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double MaxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
    double MaxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
    double MidX() const { return (MinX() + MaxX()) * 0.5; }
    double MidY() const { return (MinY() + MaxY()) * 0.5; }
    bool IsEmpty() const { return size.width == 0 || size.height == 0; }
    // Half-open: the right and bottom edges are outside.
    bool Contains(Point p) const { return p.x >= MinX() && p.x < MaxX() && p.y >= MinY() && p.y < MaxY(); }
};

inline Rect MakeRect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

inline bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(Point a, Point b) { return !(a == b); }
inline bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(Size a, Size b) { return !(a == b); }
inline bool operator==(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

// The smallest rectangle holding both; an empty rectangle adds nothing.
Rect RectUnion(const Rect& a, const Rect& b);

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform Identity() { return {}; }
    // Rotation by angle radians (positive turns x towards y).
    static AffineTransform Rotation(double angle);
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // This transform followed by next.
    AffineTransform Concat(const AffineTransform& next) const;
    // The identity when the transform cannot be inverted.
    AffineTransform Invert() const;
    Point Apply(Point p) const;
    // Bounding box of the transformed rectangle.
    Rect Apply(const Rect& r) const;
};

bool operator==(const AffineTransform& x, const AffineTransform& y);
} // namespace ShellKit
