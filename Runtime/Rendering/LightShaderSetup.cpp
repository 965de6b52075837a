#include "Runtime/Rendering/LightShaderSetup.h"

#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightmapSettings.h"

#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
CachedShaderKeyword s_LightmapOff("LIGHTMAP_OFF");
CachedShaderKeyword s_LightmapOn("LIGHTMAP_ON");
CachedShaderKeyword s_DirLightmapOff("DIRLIGHTMAP_OFF");
CachedShaderKeyword s_DirLightmapOn("DIRLIGHTMAP_ON");


void SetKeywordPair(CachedShaderKeyword& on, CachedShaderKeyword& off)
{
    gShaderKeywords |= on.GetMask();
    gShaderKeywords &= ~off.GetMask();
}

void AssignLightmap(GfxDevice& device, int slot, TextureID textureID)
{
    Shadewright::TexEnv* env = device.GetBuiltinParamValues().texEnvs[slot];
    if (!env)
        return;
    const TextureID id = textureID.IsValid() ? textureID : GetBlackTextureID();
    env->Assign(id, kTexDim2D, nullptr, nullptr);
}
} // namespace

void BuildVertexLightRecord(const Light& light, VertexLightRecord& out)
{
    out = VertexLightRecord();
    const int type = light.GetType();
    if (type < kLightSpot || type > kLightArea)
    {
        ErrorStringObject("Unsupported light type", light.GetInstanceID());
        return;
    }
    const ColorRGBA& color = light.GetShaderColor();
    out.color[0] = color.r;
    out.color[1] = color.g;
    out.color[2] = color.b;
    out.color[3] = color.a;
    out.range = light.GetRange();
    out.type = type;
    if (type == kLightArea)
        return;
    if (type == kLightDirectional)
    {
        const Vector3f direction = light.GetDirection();
        out.position[0] = direction.x;
        out.position[1] = direction.y;
        out.position[2] = direction.z;
        out.spotDirection[0] = 1;
        out.spotDirection[1] = 0;
        out.spotDirection[2] = 0;
        out.quadAtten = 0;
        out.spotAngle = -1;
        return;
    }
    const Vector3f& position = light.GetWorldPosition();
    out.position[0] = position.x;
    out.position[1] = position.y;
    out.position[2] = position.z;
    out.quadAtten = QuadraticAttenuation(light.GetRange());
    if (type == kLightSpot)
    {
        const Vector3f direction = light.GetDirection();
        out.spotDirection[0] = direction.x;
        out.spotDirection[1] = direction.y;
        out.spotDirection[2] = direction.z;
        out.spotAngle = light.GetSpotAngle();
    }
    else
    {
        out.spotDirection[0] = 1;
        out.spotDirection[1] = 0;
        out.spotDirection[2] = 0;
        out.spotAngle = -1;
    }
}

void SetupVertexLight(const Light& light, int index, float multiplier)
{
    VertexLightRecord record;
    BuildVertexLightRecord(light, record);
    const_cast<Light&>(light).SetVertexLightValid(true);
    const ColorRGBA& color = light.GetShaderColor();
    record.color[0] = color.r * multiplier;
    record.color[1] = color.g * multiplier;
    record.color[2] = color.b * multiplier;
    GetGfxDevice().SetLight(index, record);
}

void SetupVertexLights(int count, const VertexLightEntry* lights)
{
    const int n = std::max(0, std::min(count, int(g_GraphicsCaps.maxLights)));
    for (int i = 0; i < n; ++i)
        SetupVertexLight(*lights[i].light, i, lights[i].fade);
    GetGfxDevice().DisableLights(n);
}

void SetSHConstants(const float sh[27])
{
    static const float kSqrtPi = std::sqrt(3.14159265358979f);
    const float a = kSqrtPi;
    const float c0 = 1.7320508f / (3.0f * a);
    const float c1 = 2.236068f / (16.0f * a);
    const float c2 = 3.8729835f / (8.0f * a);
    const float c3 = 3.8729835f / (16.0f * a);
    Vector4f* v = GetGfxDevice().GetBuiltinParamValues().vectors;
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* L = sh + channel * 9;
        v[kShaderVecSHAr + channel] = Vector4f(-c0 * L[3], -c0 * L[1], c0 * L[2], L[0] / (2.0f * a) - c1 * L[6]);
        v[kShaderVecSHAr + 3 + channel] = Vector4f(c2 * L[4], -c2 * L[5], 3.0f * c1 * L[6], -c2 * L[7]);
    }
    v[kShaderVecSHAr + 6] = Vector4f(c3 * sh[8], c3 * sh[17], c3 * sh[26], 1.0f);
}

bool SetupLightmaps(const LightmapTable& table, int index, const Vector4f& tilingOffset, bool setMatrix)
{
    if (index < 0 || index >= table.count || !table.textureIDs || !table.textureIDs[index * 3].IsValid())
    {
        SetKeywordPair(s_LightmapOff, s_LightmapOn);
        SetKeywordPair(s_DirLightmapOff, s_DirLightmapOn);
        return false;
    }
    SetKeywordPair(s_LightmapOn, s_LightmapOff);
    if (table.mode == kDirectionalLightmapsMode)
        SetKeywordPair(s_DirLightmapOn, s_DirLightmapOff);
    else
        SetKeywordPair(s_DirLightmapOff, s_DirLightmapOn);
    GfxDevice& device = GetGfxDevice();
    const TextureID* row = table.textureIDs + index * 3;
    AssignLightmap(device, kShaderTexEnvKeltoLightmap, row[0]);
    AssignLightmap(device, kShaderTexEnvKeltoLightmapInd, row[1]);
    AssignLightmap(device, kShaderTexEnvKeltoLightmapThird, row[2]);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.vectors[kShaderVecLightmapST] = tilingOffset;
    if (setMatrix)
    {
        Matrix4x4f& m = values.matrices[kShaderMatLightmapMatrix];
        m.SetIdentity();
        m.Get(0, 0) = tilingOffset.x;
        m.Get(1, 1) = tilingOffset.y;
        m.Get(0, 3) = tilingOffset.z;
        m.Get(1, 3) = tilingOffset.w;
    }
    return true;
}

LightmapTable GetCurrentLightmapTable()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (!settings)
        return LightmapTable();
    return LightmapTable{settings->GetLightmapTextures(), settings->GetLightmapTextureCount(),
                         settings->GetLightmapsMode()};
}
