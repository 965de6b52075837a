#pragma once
// RenderSettings (class 104): the per-level manager (context slot 18) holding
// the scene's fog, ambient light, skybox material, halo and flare strengths,
// the halo falloff texture and the default spot cookie. It writes the fog
// values into the device's built-in vectors, binds "_LightTextureB0" and
// "_HaloFalloff", hands the ambient colour to the device before each draw of
// the lit loops and draws the skybox of cameras that clear with it.
//
// Colours are gamma-space as stored; ambient and fog colour are converted to
// linear (red, green, blue only) while the active colour space is linear.
// Main thread only.

#include "Runtime/Core/Math/ColorRGBA.h"

#include "Runtime/Objects/LevelGameManager.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>

class Texture2D;
class Matrix4x4f;
namespace Kelto
{
class Material;
}

class RenderSettings : public LevelGameManager
{
    KELTO_DECLARE_OBJECT(RenderSettings, LevelGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    RenderSettings(MemLabel label, ObjectCreationMode mode);
    ~RenderSettings() override;

    // Registers the "m_Ambient" rename and the scene fog-mode service.
    static void InitializeClass();
    // The built-in textures (once).
    static void PostInitializeClass();
    static void CleanupClass();

    // "_LightTextureB0", fog, "_HaloFalloff", device lights off; unless bit 0
    // of mode is set, every loaded light refreshes its halo and flare.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Fog density and halo strength into [0, 1].
    void CheckConsistency() override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The current fog mode (0 without fog) and the built-in fog vectors.
    void ApplyFog();
    void ApplyHaloTexture();
    // Ambient (linearised in linear space) times 0.5, alpha too, to the device.
    void SetupAmbient() const;
    // 0 without fog, else 1 - exp(-(density * distance)^2) whatever the mode.
    float CalcFogFactor(float distance) const;
    // The spot cookie, else the built-in "Soft.psd"; null when neither exists.
    Texture2D* GetDefaultSpotCookie();

    const ColorRGBA& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBA& color) { m_AmbientLight = color; }
    bool GetFog() const { return m_Fog; }
    void SetFog(bool fog);
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode);
    const ColorRGBA& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBA& color);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density);
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetFlareFadeSpeed(float speed) { m_FlareFadeSpeed = speed; }
    Kelto::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Kelto::Material* material);
    PPtr<Texture2D>& GetSpotCookieReference() { return m_SpotCookie; }
    PPtr<Texture2D>& GetHaloTextureReference() { return m_HaloTexture; }

private:
    ColorRGBA m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = 3;
    ColorRGBA m_FogColor;
    float m_LinearFogStart = 0;
    float m_LinearFogEnd = 300;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Kelto::Material> m_SkyboxMaterial;
};

class Camera;
// Draws the skybox of camera with material (nothing for null): six-pass
// shaders one face per pass, others the whole cube once per pass.
void RenderSkybox(Kelto::Material* material, Camera& camera);

// The current level's settings (context slot 18); null when none.
RenderSettings* GetRenderSettingsPtr();
// The mode passes that leave fog to the scene use (0 off).
int GetCurrentSceneFogMode();
