#pragma once
// Triangle strips to triangle lists and back. A strip's window i is
// (s[i], s[i+1], s[i+2]); a window with two equal indices is degenerate and
// gives no triangle but keeps its place, so odd windows (whose first two
// indices are swapped) stay odd. Stateless; any thread.

#include <cstdint>
#include <vector>

// Non-degenerate windows; 0 below three indices.
uint32_t CountStripTriangles(const uint16_t* strip, uint32_t count);
uint32_t CountStripTriangles(const uint32_t* strip, uint32_t count);
// Appends three indices per triangle.
void ConvertStripToTriangles(const uint16_t* strip, uint32_t count, std::vector<int32_t>& triangles);
void ConvertStripToTriangles(const uint32_t* strip, uint32_t count, std::vector<int32_t>& triangles);
// Writes from destination's start; the caller sizes it with
// CountStripTriangles (three per triangle).
void ConvertStripToTriangles16(const uint16_t* strip, uint32_t count, uint16_t* destination);
// One strip of the triangle list (count / 3 triangles) into strip; false,
// with strip empty, for an empty list or one the strip generator refuses.
bool ConvertTrianglesToStrip(const uint32_t* triangles, uint32_t count, std::vector<uint32_t>& strip);
