/*
 * Condenses the fixed-function inputs of a draw into a key that is compared as bytes. The builder
 * first gives the whole key fixed values, then overwrites what the inputs determine, so leftovers
 * of an earlier key cannot make equal states differ. Lighting details enter the key only while
 * lighting is on, and an alpha test only when the shader has to perform it.
 */
#include "Runtime/GraphicsDevice/GLES/FixedFunctionStateGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/TextureUnitStateGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kLightTypeDirectional = 1;
const int kAlphaTestUnknown = 255;

// These three values need no test in the shader, so they all end up as 0 in the key.
bool IsAlphaTestGenerated(int function)
{
    return function != kFuncDisabled && function != kFuncAlways && function != kAlphaTestUnknown;
}
} // namespace

void BuildFixedFunctionStateGLES(const FixedFunctionInputsGLES& inputs, int fogMode, FixedFunctionStateGLES& key)
{
    // Has to come first: combiners of unused units and types of absent lights keep this fill.
    std::memset(&key, 0xFF, sizeof(key));
    for (int32_t& mode : key.texGenModes)
        mode = kFFTexGenNone;
    key.cubeMask = 0;
    key.textureMatrices = 0;
    key.flags = inputs.lighting ? kFFLighting : 0;

    if (inputs.lighting)
    {
        key.lightCount = uint8_t(inputs.lightCount);
        // Stays true with no lights, so the flag is then set as well.
        bool allDirectional = true;
        if (inputs.lightCount >= 1)
        {
            key.lightTypes = 0xFFFFFFFFu;
            for (int i = 0; i < std::min(inputs.lightCount, int(kFixedFunctionMaxLights)); ++i)
            {
                const uint32_t type = uint32_t(inputs.lightTypes[i]) & 0xF;
                // Replaces only the four bits of light i. Types {1, 0} turn 0xFFFFFFFF into
                // 0xFFFFFFF1 and then 0xFFFFFF01.
                key.lightTypes = (key.lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
                allDirectional = allDirectional && inputs.lightTypes[i] == kLightTypeDirectional;
            }
        }
        if (allDirectional)
            key.flags |= kFFAllLightsDirectional;
        if (inputs.specular)
            key.flags |= kFFSpecular;
        switch (inputs.colorMaterial)
        {
        case kColorMatDisabled:
            break;
        case kColorMatEmission:
            key.flags |= kFFColorMaterialEmission;
            break;
        case kColorMatAmbientAndDiffuse:
            key.flags |= kFFColorMaterialAmbientDiffuse;
            break;
        default:
            ErrorString("Unsupported color material mode");
            break;
        }
    }
    else
        key.lightCount = 0;

    if (!inputs.hasVertexColor)
        key.flags |= kFFNoVertexColor;

    const int units = std::clamp(inputs.textureUnitCount, 0, int(kFixedFunctionMaxUnits));
    key.textureUnitCount = uint8_t(units);
    for (int i = 0; i < units; ++i)
    {
        const TextureUnitStateGLES& unit = inputs.units[i];
        if (unit.dimension == kTexDimCube)
            key.cubeMask |= uint8_t(1u << i);
        key.colorCombiners[i] = unit.colorCombiner;
        key.alphaCombiners[i] = unit.alphaCombiner;
        key.texGenModes[i] = unit.texGenMode;
        // A texgen mode needs the matrix even if it is identity, because the generated texgen code
        // multiplies by it. Unit 2 sets bit 4 here and bit 5 when projected.
        if (unit.texGenMode > 0 || !unit.matrixIsIdentity)
            key.textureMatrices |= 1u << (2 * i);
        if (unit.projectedTexCoords)
            key.textureMatrices |= 1u << (2 * i + 1);
    }

    key.fogMode = uint8_t(fogMode == -1 ? 0 : fogMode);
    // With the QCOM alpha test the function stays out of the key, so draws that differ only in it
    // share a program.
    const bool generated = !g_GraphicsCaps.hasAlphaTestQCOM && IsAlphaTestGenerated(inputs.alphaTest);
    key.alphaTest = uint8_t(generated ? inputs.alphaTest : 0);

    if (inputs.primitiveType == kPrimitivePoints)
        key.flags |= kFFPoints;
    else
        key.flags &= uint16_t(~kFFPoints);
}

void RegisterFixedFunctionBlockNames()
{
    // Constructing the names is the whole effect. The strings have to match the block names
    // written by the vertex shader generator.
    FastPropertyName transform("_ffTransform");
    FastPropertyName uvTransform("_ffUVTransform");
    (void)transform;
    (void)uvTransform;
}
