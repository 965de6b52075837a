#pragma once
// One fixed-function texture unit as the Metal device keeps it: texture
// matrix, combiner constant colour and codes, dimension and texgen.

#include <cstdint>

struct TextureUnitMetal
{
    float matrix[16];
    float constantColor[4];
    int32_t colourCombiner;
    int32_t alphaCombiner;
    uint8_t dimension;
    uint8_t texGenMode;
    uint8_t matrixIsIdentity;
    uint8_t projectedMatrix;
    uint8_t texGenNeedsPosition;
    uint8_t texGenNeedsNormal;

    // The state after InvalidateState.
    void Reset();
};
