/*
 * Translates lights, ambient coefficients and lightmaps into the device's built-in shader values
 * and the matching global keywords. The vertex-lit path goes from SetupVertexLights through one
 * record per light to the device's light slots. The forward path has SetupForwardBaseLights for
 * ambient, vertex lights and main light, and SetupForwardAddLight for each further light; both
 * share the matrix, keyword and colour helpers. The functions write shared global state, so they
 * must run before the draw that uses it, and values they skip keep what an earlier call wrote.
 */
#include "Runtime/Rendering/LightShaderSetup.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/ForwardLightsBlock.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightmapSettings.h"

#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{
CachedShaderKeyword s_LightmapOff("LIGHTMAP_OFF");
CachedShaderKeyword s_LightmapOn("LIGHTMAP_ON");
CachedShaderKeyword s_DirLightmapOff("DIRLIGHTMAP_OFF");
CachedShaderKeyword s_DirLightmapOn("DIRLIGHTMAP_ON");
CachedShaderKeyword s_VertexLightOn("VERTEXLIGHT_ON");
const FastPropertyName s_LightTexture0("_LightTexture0");


// Sets one keyword and clears its opposite, so that exactly one of the pair is active whatever was
// set before.
void SetKeywordPair(CachedShaderKeyword& on, CachedShaderKeyword& off)
{
    gShaderKeywords |= on.GetMask();
    gShaderKeywords &= ~off.GetMask();
}

void AssignLightmap(GfxDevice& device, int slot, TextureID textureID)
{
    Shadewright::TexEnv* env = device.GetBuiltinParamValues().texEnvs[slot];
    // No texture environment is registered for this slot, so there is nothing to bind.
    if (!env)
        return;
    // Black adds no light, and binding it also replaces the texture that an earlier draw left in
    // the slot.
    const TextureID id = textureID.IsValid() ? textureID : GetBlackTextureID();
    env->Assign(id, kTexDim2D, nullptr, nullptr);
}
} // namespace

void BuildVertexLightRecord(const Light& light, VertexLightRecord& out)
{
    // Resetting first gives the early returns below a defined result: an unsupported type keeps
    // the defaults, and an area light gets only colour, range and type.
    out = VertexLightRecord();
    const int type = light.GetType();
    // The check relies on spot and area being the lowest and highest of the contiguous light type
    // values.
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
        // A directional light has no position, so the position fields carry its direction; zero
        // attenuation keeps it from fading with distance.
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
        // An angle of -1 marks a light without a cone, as for the directional light above.
        out.spotAngle = -1;
    }
}

void SetupVertexLight(const Light& light, int index, float multiplier)
{
    VertexLightRecord record;
    BuildVertexLightRecord(light, record);
    // Marks the light as having its vertex light set up; the flag lives on the light, hence the
    // cast.
    const_cast<Light&>(light).SetVertexLightValid(true);
    const ColorRGBA& color = light.GetShaderColor();
    // Only red, green and blue are scaled; alpha keeps the value from the record.
    record.color[0] = color.r * multiplier;
    record.color[1] = color.g * multiplier;
    record.color[2] = color.b * multiplier;
    GetGfxDevice().SetLight(index, record);
}

void SetupVertexLights(int count, const VertexLightEntry* lights)
{
    // Entries past the device limit are dropped, so the caller must put the most important lights
    // first. With 10 lights and a limit of 8, slots 0 to 7 are filled and switching off starts at
    // 8. A negative count sets no light.
    const int n = std::max(0, std::min(count, int(g_GraphicsCaps.maxLights)));
    for (int i = 0; i < n; ++i)
        SetupVertexLight(*lights[i].light, i, lights[i].fade);
    GetGfxDevice().DisableLights(n);
}

void SetSHConstants(const float sh[27])
{
    static const float kSqrtPi = std::sqrt(3.14159265358979f);
    const float a = kSqrtPi;
    // The factors come to about 0.326, 0.079, 0.273 and 0.137. They fold the basis functions'
    // constants into the vectors, so that the shader is left with plain products of the normal's
    // components.
    const float c0 = 1.7320508f / (3.0f * a);
    const float c1 = 2.236068f / (16.0f * a);
    const float c2 = 3.8729835f / (8.0f * a);
    const float c3 = 3.8729835f / (16.0f * a);
    Vector4f* v = GetGfxDevice().GetBuiltinParamValues().vectors;
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* L = sh + channel * 9;
        // The first three vectors hold the linear and constant terms, one per channel. Coefficient
        // 6 belongs to 3z^2 - 1, so its -1 part is folded into the constant here and its z^2 part
        // goes into the next vector. Coefficients 1, 3, 5 and 7 are negated, so the input must
        // follow the matching sign convention.
        v[kShaderVecSHAr + channel] = Vector4f(-c0 * L[3], -c0 * L[1], c0 * L[2], L[0] / (2.0f * a) - c1 * L[6]);
        v[kShaderVecSHAr + 3 + channel] = Vector4f(c2 * L[4], -c2 * L[5], 3.0f * c1 * L[6], -c2 * L[7]);
    }
    // The last coefficient of each channel, at 8, 17 and 26, shares one vector. The seven vectors
    // must stay consecutive in the enum, as they are addressed by offset from the first.
    v[kShaderVecSHAr + 6] = Vector4f(c3 * sh[8], c3 * sh[17], c3 * sh[26], 1.0f);
}

bool SetupLightmaps(const LightmapTable& table, int index, const Vector4f& tilingOffset, bool setMatrix)
{
    // The index is checked before the row is read. On failure only the keywords change; textures
    // and vectors stay as they were, which is fine as long as the shader variant does not read
    // them.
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
    // Three IDs per entry, so entry 2 starts at 6.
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
        // The same tiling and offset as a matrix: with (0.5, 0.5, 0.25, 0), the coordinate (0.5,
        // 0.5) becomes (0.5, 0.25).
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
    // The table borrows the settings' array and does not copy it, so fetch it anew instead of
    // keeping it while lightmaps may change.
    return LightmapTable{settings->GetLightmapTextures(), settings->GetLightmapTextureCount(),
                         settings->GetLightmapsMode()};
}

void SetLightKeyword(const Light& light)
{
    // Clearing the whole range first leaves a single light keyword set. The ids from spot to point
    // cookie must stay contiguous.
    for (int id = kLightKeywordSpot; id <= kLightKeywordPointCookie; ++id)
        DisableShaderKeyword(gShaderKeywords, id);
    EnableShaderKeyword(gShaderKeywords, light.GetLightKeyword());
}

void SetLightColorAndTexture(const Light& light, float multiplier)
{
    const ColorRGBA& color = light.GetShaderColor();
    GetGfxDevice().GetBuiltinParamValues().vectors[kShaderVecMainLightColor] =
        Vector4f(color.r * multiplier, color.g * multiplier, color.b * multiplier, color.a * multiplier);
    // When the texture does not resolve, the global sheet keeps the one from the previous light.
    if (Texture* texture = PPtr<Texture>(light.GetAttenuationTexture()).Dereference())
    {
        if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
            global->SetTexture(s_LightTexture0.index, texture);
    }
}

void CalculateLightMatrix(const Light& light, const Matrix4x4f& worldToLight, Matrix4x4f& out)
{
    const float range = light.GetRange();
    Matrix4x4f scale;
    switch (light.GetLightTextureKind())
    {
    case kLightTextureDirectionalCookie:
    {
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0));
        // Centres the cookie on the light's axis: with a cookie size of 10, light-space x from -5
        // to 5 becomes 0 to 1. The zero z scale drops the depth, so the cookie repeats unchanged
        // along the light.
        const float inverse = 1.0f / light.GetCookieSize();
        scale.SetScale(Vector3f(inverse, inverse, 0));
        out = translate * scale * worldToLight;
        break;
    }
    case kLightTexturePointFalloff:
        // Measures in units of the range, so a point exactly at the range has length 1.
        scale.SetScale(Vector3f(1 / range, 1 / range, 1 / range));
        out = scale * worldToLight;
        break;
    case kLightTextureSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        projection.Get(3, 0) = 0;
        projection.Get(3, 1) = 0;
        // Puts a multiple of depth into w, so dividing by w gives the position across the cone.
        // For a 90 degree spot the cotangent is 1 and w is 2z; at the cone's edge x equals z,
        // which gives 0.5.
        projection.Get(3, 2) = 2.0f / light.GetCotanHalfSpotAngle();
        projection.Get(3, 3) = 0;
        scale.SetScale(Vector3f(1 / range, 1 / range, 1 / range));
        out = projection * scale * worldToLight;
        break;
    }
    default:
        break;
    }
}

namespace
{
void SetLightPositionAndMatrix(const Light& light)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The w component tells the shader what it gets: 0 for a direction towards the light, 1 for a
    // position.
    if (light.GetType() == kLightDirectional)
        values.vectors[kShaderVecWorldSpaceLightPos0] = Vector4f(-light.GetDirection(), 0);
    else
        values.vectors[kShaderVecWorldSpaceLightPos0] = Vector4f(light.GetWorldPosition(), 1);
    CalculateLightMatrix(light, light.GetWorldToLocalMatrix(), values.matrices[kShaderMatLightMatrix0]);
}
} // namespace

void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    SetSHConstants(block.sh);
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const int n = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    if (n > 0)
    {
        const bool linear = GetShaderActiveColorSpace() == 1;
        // The block stores the additional lights first and the vertex lights after them.
        const ActiveLight* const* vertexLights = block.GetLights() + block.addLightCount;
        // Transposed layout: each vector holds one coordinate of all four lights. Unused slots
        // keep position 0 and attenuation 1 and get a black colour, so they add nothing.
        Vector4f posX(0, 0, 0, 0), posY(0, 0, 0, 0), posZ(0, 0, 0, 0), atten(1, 1, 1, 1);
        for (int j = 0; j < kMaxForwardVertexLights; ++j)
        {
            Vector4f color(0, 0, 0, 0);
            if (j < n)
            {
                const Light& light = *vertexLights[j]->light;
                float weight = 2.0f * light.GetIntensity();
                // The first vertex light takes the share that the last additional light leaves: a
                // blend of 0.25 there gives 0.75 here, which smooths the change between the two
                // kinds. The last one fades by its own blend. With a single light, the first case
                // wins if it applies.
                if (j == 0 && block.lastAddLightBlend != 1.0f)
                    weight *= 1.0f - block.lastAddLightBlend;
                else if (j == n - 1)
                    weight *= block.lastVertexLightBlend;
                ColorRGBA c = light.GetColor();
                // Conversion is not linear, so it must come before the weight is multiplied in.
                if (linear)
                    c = GammaToLinearSpace(c);
                color = Vector4f(c.r * weight, c.g * weight, c.b * weight, c.a * weight);
                const Vector3f p = light.GetWorldPosition();
                (&posX.x)[j] = p.x;
                (&posY.x)[j] = p.y;
                (&posZ.x)[j] = p.z;
                (&atten.x)[j] = 25.0f / (light.GetRange() * light.GetRange());
            }
            // Written for every slot, so colours from an earlier object with more lights do not
            // linger.
            values.vectors[kShaderVecLightColor0 + j] = color;
        }
        values.vectors[kShaderVec4LightPosX0] = posX;
        values.vectors[kShaderVec4LightPosY0] = posY;
        values.vectors[kShaderVec4LightPosZ0] = posZ;
        values.vectors[kShaderVec4LightAtten0] = atten;
        gShaderKeywords |= s_VertexLightOn.GetMask();
    }
    else
        gShaderKeywords &= ~s_VertexLightOn.GetMask();
    if (block.mainLight && block.mainLight->light)
    {
        const Light& light = *block.mainLight->light;
        BuiltinShaderParamValues& v = GetGfxDevice().GetBuiltinParamValues();
        // The main light is handled as directional here, without testing its type.
        v.vectors[kShaderVecWorldSpaceLightPos0] = Vector4f(-light.GetDirection(), 0);
        CalculateLightMatrix(light, light.GetWorldToLocalMatrix(), v.matrices[kShaderMatLightMatrix0]);
        SetLightKeyword(light);
        SetLightColorAndTexture(light, 1.0f);
    }
    else
        values.vectors[kShaderVecMainLightColor] = Vector4f(0, 0, 0, 0);
}

// The fade scales only the colour, so a light can blend out without any change to its matrix or
// keyword.
void SetupForwardAddLight(const Light& light, float fade)
{
    SetLightPositionAndMatrix(light);
    SetLightKeyword(light);
    SetLightColorAndTexture(light, fade);
}
