/*
 * Keeps the texture units' defaults and condenses the device's fixed-function state into the
 * compact key from which shader text is generated. Settings that cannot affect the draw are left
 * at zero or folded together, so that equal shaders get equal keys.
 */
#include "Runtime/GraphicsDevice/Metal/FixedFunctionDeviceStateMetal.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include <algorithm>
#include <cstring>

void TextureUnitMetal::Reset()
{
    const Matrix4x4f identity = Matrix4x4f::Identity();
    std::memcpy(matrix, identity.GetPtr(), sizeof(matrix));
    for (float& c : constantColor)
        c = -1.0f;
    colourCombiner = alphaCombiner = -1;
    dimension = 0;
    // None of the modes the shader generator tests for, yet not 0, so a counted unit left at this
    // value still gets its matrix bit in the key.
    texGenMode = 255;
    matrixIsIdentity = 1;
    projectedMatrix = 0;
    texGenNeedsPosition = texGenNeedsNormal = 0;
}

void FixedFunctionDeviceStateMetal::ResetUnits()
{
    for (TextureUnitMetal& unit : units)
        unit.Reset();
    unitCount = 0;
    texGenPositionMask = texGenNormalMask = 0;
}

void BuildFixedFunctionStateMetal(const FixedFunctionDeviceStateMetal& state, int fogMode, int alphaTest,
                                  bool hasNormal, FixedFunctionStateMetal& key)
{
    // Lights, units and padding not filled below stay zero. Unlit draws therefore share a key even
    // when their light settings differ.
    std::memset(&key, 0, sizeof(key));
    if (state.lighting)
    {
        key.flags |= kFFMtlLighting;
        key.lightCount = uint8_t(std::clamp(state.lightCount, 0, int(kFixedFunctionLightsMetal)));
        bool allDirectional = true;
        for (int i = 0; i < key.lightCount; ++i)
        {
            // Four bits per light, light 0 lowest: types 1 and 2 for lights 0 and 1 give 0x21.
            key.lightTypes |= (uint32_t(state.lightTypes[i]) & 0xF) << (4 * i);
            allDirectional = allDirectional && state.lightTypes[i] == kVertexLightDirectional;
        }
        if (allDirectional)
            key.flags |= kFFMtlAllDirectional;
        if (state.separateSpecular)
            key.flags |= kFFMtlSpecular;
        if (state.colorMaterial == kColorMatAmbientAndDiffuse)
            key.flags |= kFFMtlColorMaterialAmbientDiffuse;
        else if (state.colorMaterial == kColorMatEmission)
            key.flags |= kFFMtlColorMaterialEmission;
        else if (state.colorMaterial != kColorMatDisabled)
            ConsolePrintf("Unsupported color material mode\n");
    }
    key.unitCount = uint8_t(std::clamp(state.unitCount, 0, int(kFixedFunctionUnitsMetal)));
    for (int i = 0; i < key.unitCount; ++i)
    {
        const TextureUnitMetal& unit = state.units[i];
        if (unit.dimension == kTexDimCube)
            key.cubeUnits |= uint8_t(1u << i);
        key.colourCombiner[i] = uint32_t(unit.colourCombiner);
        key.alphaCombiner[i] = uint32_t(unit.alphaCombiner);
        key.texGenMode[i] = unit.texGenMode;
        // Two bits per unit: the low one asks for the texture matrix, the high one for the divide
        // by w. Unit 1 with a projected, non-identity matrix sets 4 and 8.
        if (!unit.matrixIsIdentity || unit.texGenMode != 0)
            key.unitMatrixBits |= 1u << (2 * i);
        if (unit.projectedMatrix)
            key.unitMatrixBits |= 2u << (2 * i);
    }
    key.fogMode = uint8_t(fogMode < 0 ? 0 : fogMode);
    // No test and a test that passes everything need the same shader, so both become 0.
    key.alphaTest = alphaTest < 0 || alphaTest == kFuncDisabled || alphaTest == kFuncAlways ? 0 : uint8_t(alphaTest);
    if (!state.vertexColor)
        key.flags |= kFFMtlNoVertexColor;
    if (hasNormal)
        key.flags |= kFFMtlHasNormal;
}
