#pragma once
// Putting the lighting of one draw into the device's built-in values and the
// global keyword set: the fixed-function lights of the vertex-lit path, the
// spherical-harmonics ambient, and the lightmaps of lightmapped objects with
// their keywords ("LIGHTMAP_ON"/"LIGHTMAP_OFF", "DIRLIGHTMAP_ON"/"_OFF").
//
// Main thread only; the next draw overwrites what a call wrote.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>

class Light;
struct VertexLightRecord;

// The light's fixed-function description: spot and point (world position,
// 1/range² attenuation 25 / range²), directional (the transform's +z as its
// direction, spot direction (1, 0, 0), spot angle -1). A type outside 0..3
// logs "Unsupported light type" (error, the light as context).
void BuildVertexLightRecord(const Light& light, VertexLightRecord& out);
// The record with red, green and blue of the light's shader colour times
// multiplier, handed to the device's light slot index.
void SetupVertexLight(const Light& light, int index, float multiplier);
// One light per slot up to the device's fixed-function limit, each with its
// fade as multiplier; the slots from there on are switched off.
struct VertexLightEntry
{
    const Light* light;
    float fade;
};
void SetupVertexLights(int count, const VertexLightEntry* lights);

// The seven SH vectors ("kelto_SHAr" .. "kelto_SHC") from 27 coefficients
// (9 per channel, red first).
void SetSHConstants(const float sh[27]);

// Light keywords 0..4 off, then the light's own on.
void SetLightKeyword(const Light& light);
// "_LightColor0" = the light's shader colour times multiplier (all four
// components); its attenuation texture (when it resolves) to "_LightTexture0".
void SetLightColorAndTexture(const Light& light, float multiplier);
// "_LightMatrix0" by the light's texture kind from worldToLight (unchanged
// for a light without a light texture).
void CalculateLightMatrix(const Light& light, const Matrix4x4f& worldToLight, Matrix4x4f& out);
// The base pass of a forward object: SH, up to four vertex lights
// ("VERTEXLIGHT_ON" when any) and the main light ("_LightColor0" zero
// without one).
struct ForwardLightsBlock;
void SetupForwardBaseLights(const ForwardLightsBlock& block);
// One additional-light pass.
void SetupForwardAddLight(const Light& light, float fade);

// The lightmaps of one draw: rows of texture IDs (3 per entry, 0 missing)
// and the mode of the lightmap settings.
struct LightmapTable
{
    const TextureID* textureIDs = nullptr; // 3 per entry
    int count = 0;
    int mode = 1;
};
// Binds the entry's lightmaps ("kelto_Lightmap", "kelto_LightmapInd",
// "kelto_LightmapThird", black for a missing second or third) and
// "kelto_LightmapST" (and "kelto_LightmapMatrix" when setMatrix), with the
// lightmap keywords on; false, with the keywords off, for an index past the
// table or an entry without its first lightmap.
bool SetupLightmaps(const LightmapTable& table, int index, const Vector4f& tilingOffset, bool setMatrix);
// The current level's lightmap settings' table (empty without them).
LightmapTable GetCurrentLightmapTable();
