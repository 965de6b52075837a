#pragma once
// One vertex of the Metal device's immediate mode, also the layout the
// immediate vertex descriptor reads (76 bytes).

#include <cstdint>

struct ImmediateVertexMetal
{
    float position[3];
    float normal[3];
    uint8_t color[4]; // RGBA
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexMetal) == 76);
