/*
 * Applies a level's fog, ambient and halo settings to the graphics device and the global shader
 * properties. AwakeAfterLoad pushes the loaded values once, and the fog setters rerun ApplyFog, so
 * a fog change reaches the shader vectors at once; the ambient colour waits until SetupAmbient is
 * called. The fog mode is also kept in a file-level variable, which the shader runtime reads
 * through a callback installed by InitializeClass. CleanupClass returns that variable and the
 * cached cookie ID to their starting values.
 */
#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(RenderSettings)

namespace
{
// Fields 1-8 of the type tree carry this flag (stored as the data has it).
constexpr uint32_t kRenderSettingsMetaFlag = 0x800;

int s_CurrentFogMode = 0;
// 0 means the lookup ran and found nothing, so it is not repeated; another value is the instance
// ID of the built-in cookie.
int32_t s_DefaultSpotCookieID = -1; // -1: not looked up yet

ColorRGBA ToActiveColorSpace(const ColorRGBA& color)
{
    return GetShaderActiveColorSpace() == 1 ? GammaToLinearSpace(color) : color;
}

void SetGlobalTexture(const char* name, Texture* texture)
{
    Shadewright::PropertySheet* sheet = Shadewright::GetGlobalPropertySheet();
    // A null texture leaves the earlier binding in place instead of clearing it.
    if (sheet && texture)
        sheet->SetTexture(FastPropertyName(name).index, texture);
}
} // namespace

RenderSettings::RenderSettings(MemLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

RenderSettings::~RenderSettings() = default;

void RenderSettings::InitializeClass()
{
    RegisterRenamedField("RenderSettings", "m_Ambient", "m_AmbientLight");
    // The service table is read, changed in one entry and written back, so callbacks installed by
    // other code survive.
    ShaderRuntimeServices services = GetShaderRuntimeServices();
    services.getSceneFogMode = &GetCurrentSceneFogMode;
    SetShaderRuntimeServices(services);
}

void RenderSettings::PostInitializeClass()
{
    if (GetGfxDeviceNoCheck())
        InitBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    s_CurrentFogMode = 0;
    s_DefaultSpotCookieID = -1;
}

void RenderSettings::ResetToDefaults()
{
    LevelGameManager::ResetToDefaults();
    m_AmbientLight = ColorRGBA(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0;
    m_LinearFogEnd = 300;
    m_FogDensity = 0.01f;
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    // Runs on consistency checks, not in the setters, which store what they are given: a loaded
    // density of 1.7 becomes 1 here.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::AwakeAfterLoad(AwakeMode mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    SetGlobalTexture("_LightTextureB0", GetAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->DisableLights(0);
}

void RenderSettings::ApplyFog()
{
    // Fog that is switched off counts as mode 0, whatever m_FogMode holds, so the chosen mode
    // survives turning fog off and on again.
    const int mode = m_Fog ? m_FogMode : 0;
    s_CurrentFogMode = mode;
    // Without fog the vectors still get harmless numbers: density 0 and a linear range of 10000 to
    // 20000, which leaves anything nearer than 10000 unfogged.
    const float start = mode != 0 ? m_LinearFogStart : 10000.0f;
    const float end = mode != 0 ? m_LinearFogEnd : 20000.0f;
    const float density = mode != 0 ? m_FogDensity : 0.0f;
    GfxDevice* device = GetGfxDeviceNoCheck();
    // The mode is already recorded by now, so GetCurrentSceneFogMode answers correctly even when
    // there is no device to receive the vectors.
    if (!device)
        return;
    Vector4f* v = device->GetBuiltinParamValues().vectors;
    v[kShaderVecFogStart] = Vector4f(start, start, start, start);
    v[kShaderVecFogEnd] = Vector4f(end, end, end, end);
    v[kShaderVecFogDensity] = Vector4f(density, density, density, density);
    const ColorRGBA color = ToActiveColorSpace(m_FogColor);
    v[kShaderVecFogColor] = Vector4f(color.r, color.g, color.b, color.a);
}

void RenderSettings::ApplyHaloTexture()
{
    Texture2D* halo = m_HaloTexture.Dereference();
    // An unset or unresolvable halo texture falls back to the built-in falloff, so lookups of the
    // global property do not keep a previous level's texture.
    SetGlobalTexture("_HaloFalloff", halo ? halo : GetHaloFalloffTexture());
}

void RenderSettings::SetupAmbient() const
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    const ColorRGBA color = ToActiveColorSpace(m_AmbientLight);
    // With gamma colour space the default ambient of 0.2 reaches the device as 0.1, and its alpha
    // of 1 as 0.5.
    device->SetAmbient(ColorRGBA(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f));
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Squared exponential falloff: density 0.01 at distance 100 gives an exponent of -1 and a
    // factor of about 0.63, while distance 0 gives 0.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

Texture2D* RenderSettings::GetDefaultSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie.Dereference())
        return cookie;
    if (s_DefaultSpotCookieID < 0)
    {
        // Set before the lookup, so a missing service or resource also counts as an answer and
        // later calls skip the search until CleanupClass resets the ID.
        s_DefaultSpotCookieID = 0;
        const ShaderAssetServices& services = GetShaderAssetServices();
        if (services.getBuiltinResource)
        {
            Object* soft = services.getBuiltinResource(ClassID::Texture2D, "Soft.psd");
            s_DefaultSpotCookieID = soft ? soft->GetInstanceID() : 0;
        }
    }
    // The ID is resolved on each call instead of keeping a pointer, so a destroyed texture is not
    // returned through a stale address.
    return PPtr<Texture2D>(s_DefaultSpotCookieID).Dereference();
}

void RenderSettings::SetFog(bool fog)
{
    m_Fog = fog;
    // The setters end in ApplyFog because shaders read the device vectors, not these members; a
    // new value would otherwise stay unseen until the next apply.
    ApplyFog();
}

void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBA& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}

Kelto::Material* RenderSettings::GetSkyboxMaterial() const { return m_SkyboxMaterial.Dereference(); }

void RenderSettings::SetSkyboxMaterial(Kelto::Material* material) { m_SkyboxMaterial = material; }

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kRenderSettingsMetaFlag);
    // The bool takes a single byte, so the stream is padded before the colour that follows. This
    // call has to stay in step with existing data.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kRenderSettingsMetaFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kRenderSettingsMetaFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kRenderSettingsMetaFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kRenderSettingsMetaFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kRenderSettingsMetaFlag);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kRenderSettingsMetaFlag);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kRenderSettingsMetaFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(RenderSettings)

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

int GetCurrentSceneFogMode() { return s_CurrentFogMode; }
