/*
 * Fills and queries the cached state of one texture unit. InitTextureUnitStateGLES must run before
 * a unit is read, as the struct has no default values; SetTexGenGLES then keeps the mode and its
 * two input flags in step.
 */
#include "Runtime/GraphicsDevice/GLES/TextureUnitStateGLES.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

namespace
{
const float kUnknownColor = -1.0f;
const float kUnknownLodBias = 1000000.0f;
const int kTexGenSphereMap = 1;
const int kTexGenObject = 2;
const int kTexGenPosition = 3;
const int kTexGenCubeReflect = 4;
const int kTexGenCubeNormal = 5;
} // namespace

void InitTextureUnitStateGLES(TextureUnitStateGLES& unit)
{
    // Elements 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i)
        unit.textureMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    for (float& component : unit.environmentColor)
        component = kUnknownColor;
    unit.lodBias = kUnknownLodBias;
    // Not 0, which is GL's name for no texture and so a valid cached binding.
    for (int32_t& name : unit.boundTextures)
        name = -1;
    unit.colorCombiner = -1;
    unit.alphaCombiner = -1;
    unit.dimension = 0;
    unit.texGenMode = -1;
    unit.matrixIsIdentity = true;
    unit.projectedTexCoords = false;
    unit.texGenNeedsPosition = false;
    unit.texGenNeedsNormal = false;
}

int TextureSlotGLES(int32_t dimension)
{
    switch (dimension)
    {
    case kTexDim2D: return kTextureSlot2DGLES;
    case kTexDimCube: return kTextureSlotCubeGLES;
    case kTexDim3D: return kTextureSlot3DGLES;
    default: return -1;
    }
}

bool HoldsTextureGLES(const TextureUnitStateGLES& unit, int32_t name)
{
    // Searches every target, because a unit can hold a 2D, a cube and a 3D texture at once.
    for (const int32_t bound : unit.boundTextures)
        if (bound == name)
            return true;
    return false;
}

void SetTexGenGLES(TextureUnitStateGLES& unit, int mode)
{
    // Modes 0 and -1 clear both flags.
    unit.texGenMode = mode;
    unit.texGenNeedsPosition = mode == kTexGenObject || mode == kTexGenPosition;
    unit.texGenNeedsNormal = mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}
