#pragma once
// One point of an outline polygon with the state of its simplification.

#include <cstdint>

struct OutlineVertex
{
    float x = 0.0f, y = 0.0f;
    float nx = 0.0f, ny = 0.0f;  // unit vertex normal, pointing away from the solid side
    int32_t sign = 0;            // +1 bulges inward, −1 bulges outward
    float accumulated = 0.0f;    // cost already absorbed from removed neighbours
    float cost = -1.0f;          // −1: not removable
    float t = 0.0f;              // neighbour displacement of a moved removal
};

static_assert(sizeof(OutlineVertex) == 32);
