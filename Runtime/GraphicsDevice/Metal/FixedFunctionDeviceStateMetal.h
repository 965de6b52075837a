#pragma once
// What the Metal device keeps of the fixed-function state it was given
// (texture units, lights, material); a fixed-function draw condenses it into
// a FixedFunctionStateMetal key.

#include "Runtime/GraphicsDevice/Metal/FixedFunctionMetal.h"
#include "Runtime/GraphicsDevice/Metal/TextureUnitMetal.h"

#include <cstdint>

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
