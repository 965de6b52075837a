#pragma once
// What the Metal device keeps of the fixed-function state it was given
// (texture units, lights, material); a fixed-function draw condenses it into
// a FixedFunctionStateMetal key.

#include "Runtime/GraphicsDevice/Metal/FixedFunctionMetal.h"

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

struct FixedFunctionDeviceStateMetal
{
    TextureUnitMetal units[kFixedFunctionUnitsMetal];
    int32_t unitCount = 0;
    uint32_t texGenPositionMask = 0;
    uint32_t texGenNormalMask = 0;
    bool lighting = false;
    bool separateSpecular = false;
    int32_t colorMaterial = 0;
    int32_t lightCount = 0;
    int32_t lightTypes[kFixedFunctionLightsMetal] = {};
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float emission[4] = {};
    float shininess = 0;
    bool vertexColor = false;

    void ResetUnits();
};

// The key of a fixed-function draw: state, the fog mode (-1 counts as 0), the
// blend state's alpha test and whether a vertex input reads the normal.
// Logs "Unsupported color material mode" for a mode outside 0..2.
void BuildFixedFunctionStateMetal(const FixedFunctionDeviceStateMetal& state, int fogMode, int alphaTest,
                                  bool hasNormal, FixedFunctionStateMetal& key);
