#pragma once
// WeldVertices: merges vertices with equal positions and redirects triangle
// indices to the merged list (the collision-mesh extraction of the 3D physics
// module uses it). Vertices compare with float equality (0 and -0 are equal;
// a NaN coordinate never matches); the first occurrence of a position keeps
// its place and the output keeps the input order.
//
// Pure; any thread.

#include <cstdint>
#include <vector>

struct Vector3f;

// remap is resized to the position count and receives, per input vertex, the
// index of its vertex in the welded list. True when something was merged:
// positions shrink to the welded list and every triangle index k becomes
// remap[k]. False when nothing was merged (remap holds the identity, nothing
// else changes), and also, with nothing changed and remap empty, for input
// that 16-bit indices cannot describe: more than 65536 positions or a
// triangle index outside the positions.
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& triangles, std::vector<uint16_t>& remap);
