/*
 * Turns triangle strips into triangle lists by sliding a three-index window along the strip, and
 * hands the reverse direction to StripifyTriangles. Counting and emitting share one degeneracy
 * test, so a buffer sized from the count is filled exactly by the walk. The 16- and 32-bit entry
 * points are thin wrappers over the same templates.
 */
#include "Runtime/Meshes/TriangleStripConversion.h"

#include "Runtime/Core/Geometry/TriangleStripper.h"

namespace
{
template<class Index>
bool IsDegenerate(const Index* window)
{
    return window[0] == window[1] || window[0] == window[2] || window[1] == window[2];
}

template<class Index>
uint32_t CountTriangles(const Index* strip, uint32_t count)
{
    uint32_t triangles = 0;
    // The bound is i + 2 < count because count - 2 would wrap to a huge value for counts 0 and 1.
    for (uint32_t i = 0; i + 2 < count; ++i)
        triangles += IsDegenerate(strip + i) ? 0 : 1;
    return triangles;
}

// Calls emit(a, b, c) for every non-degenerate window, in strip order.
template<class Index, class Emit>
void WalkStrip(const Index* strip, uint32_t count, Emit emit)
{
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const Index* window = strip + i;
        if (IsDegenerate(window))
            continue;
        // The strip 0, 1, 2, 3 gives (0, 1, 2) and then, from odd window 1, (2, 1, 3); without the
        // swap the second triangle would face the other way.
        if (i & 1)
            emit(window[1], window[0], window[2]);
        else
            emit(window[0], window[1], window[2]);
    }
}

template<class Index>
void AppendTriangles(const Index* strip, uint32_t count, std::vector<int32_t>& triangles)
{
    const size_t oldSize = triangles.size();
    triangles.resize(oldSize + size_t(CountTriangles(strip, count)) * 3);
    // Taken after the resize, which may move the storage.
    int32_t* out = triangles.data() + oldSize;
    WalkStrip(strip, count, [&](Index a, Index b, Index c) {
        *out++ = int32_t(a);
        *out++ = int32_t(b);
        *out++ = int32_t(c);
    });
}
} // namespace

uint32_t CountStripTriangles(const uint16_t* strip, uint32_t count)
{
    return CountTriangles(strip, count);
}

uint32_t CountStripTriangles(const uint32_t* strip, uint32_t count)
{
    return CountTriangles(strip, count);
}

void ConvertStripToTriangles(const uint16_t* strip, uint32_t count, std::vector<int32_t>& triangles)
{
    AppendTriangles(strip, count, triangles);
}

void ConvertStripToTriangles(const uint32_t* strip, uint32_t count, std::vector<int32_t>& triangles)
{
    AppendTriangles(strip, count, triangles);
}

void ConvertStripToTriangles16(const uint16_t* strip, uint32_t count, uint16_t* destination)
{
    WalkStrip(strip, count, [&](uint16_t a, uint16_t b, uint16_t c) {
        *destination++ = a;
        *destination++ = b;
        *destination++ = c;
    });
}

bool ConvertTrianglesToStrip(const uint32_t* triangles, uint32_t count, std::vector<uint32_t>& strip)
{
    // The generator joins its strips into one, or fails (an edge shared by
    // three triangles); an empty list never reaches it.
    strip.clear();
    if (count == 0 || !StripifyTriangles(triangles, count, strip))
    {
        // Drops whatever the stripper wrote before it failed.
        strip.clear();
        return false;
    }
    return true;
}
