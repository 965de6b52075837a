#pragma once
// TextureUnitStateGLES: what a GLES device knows of one texture unit: its
// fixed-function texture matrix, texture generation, combiners, the bound GL
// texture and cached sampler values. Unknown values force the next GL call.
//
// GL thread only.

#include <cstdint>

// GL keeps one binding per target on each unit: the cache does the same.
enum TextureTargetSlotGLES
{
    kTextureSlot2DGLES,
    kTextureSlotCubeGLES,
    kTextureSlot3DGLES,
    kTextureSlotCountGLES,
};

struct TextureUnitStateGLES
{
    float textureMatrix[16];
    float environmentColor[4]; // -1: not yet known
    float lodBias;             // 1000000: not yet known
    int32_t boundTextures[kTextureSlotCountGLES]; // GL name per target; -1: not known
    int32_t colorCombiner;     // -1: not known
    int32_t alphaCombiner;     // -1: not known
    int32_t dimension;         // TextureDimension; 0 none
    // The engine's texture generation: 0 none, 1 sphere map, 2 object linear,
    // 3 position based, 4 cube reflection, 5 normal based; -1 not known.
    int32_t texGenMode;
    bool matrixIsIdentity;
    bool projectedTexCoords;
    bool texGenNeedsPosition;
    bool texGenNeedsNormal;
};

// The cache slot of a TextureDimension's target; -1 when it has none.
int TextureSlotGLES(int32_t dimension);
// Whether name is bound to any target of the unit.
bool HoldsTextureGLES(const TextureUnitStateGLES& unit, int32_t name);

// Identity matrix and every cache unknown, no texture generation needs.
void InitTextureUnitStateGLES(TextureUnitStateGLES& unit);
// Stores mode and what it needs: the position for modes 2 and 3, the
// normal for modes 1, 4 and 5.
void SetTexGenGLES(TextureUnitStateGLES& unit, int mode);
