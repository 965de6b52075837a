#pragma once
// Light (class 108): one light source - kind, colour, intensity, range, spot
// angle, cookie, shadow settings, halo and flare, and how it relates to baked
// lighting. While enabled on an active game object it is in the light
// manager's list, where camera culling finds it. It keeps the values derived
// from its fields and transform (shader colour, spot cotangent and secant,
// attenuation texture, keyword, world-to-light matrix) so that culling and
// shader setup never recompute them per object.
//
// Main thread only.

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>

class Texture;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode : int32_t
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

enum LightmappingMode : int32_t
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

// What the light binds as "_LightTexture0".
enum LightTextureKind : int32_t
{
    kLightTextureSpot = 0,
    kLightTexturePointFalloff = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureNone = 3,
};

// Index of the light's built-in keyword ("SPOT", "DIRECTIONAL",
// "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE").
enum LightKeyword : int32_t
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
};

struct ShadowSettings
{
    static constexpr const char* kTypeName = "ShadowSettings";
    static constexpr bool kMightContainPPtr = false;

    // 0 = no shadows.
    int32_t m_Type = 0;
    // -1 = the quality level's shadow resolution.
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", 0x800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// A reference to a flare asset ("PPtr<Flare>", Flare.h), by instance ID.
struct FlareReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Flare>"; }
    static constexpr size_t kMinStreamSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

class Light : public Behaviour
{
    KELTO_DECLARE_OBJECT(Light, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    Light(MemLabel label, ObjectCreationMode mode);
    // Unlinks the light from the light manager's list.
    ~Light() override;

    // "OnTransformChanged"; the light manager (when nothing made it yet).
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(AwakeMode mode) override;
    // Drops a cookie of the wrong kind (a non-square spot cookie with an
    // error) and clamps range, angle, cookie size and shadow values.
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    // --- Serialized values.
    int32_t GetType() const { return m_Type; }
    void SetType(int32_t type);
    const ColorRGBA& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float degrees);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size) { m_CookieSize = size; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    ShadowSettings& GetShadowSettingsForWrite() { return m_Shadows; }
    bool HasShadows() const { return m_Shadows.m_Type != 0; }
    PPtr<Texture> GetCookie() const { return m_Cookie; }
    void SetCookie(PPtr<Texture> cookie);
    // The cookie resolves to a texture.
    bool HasCookie() const;
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw) { m_DrawHalo = draw; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped) { m_ActuallyLightmapped = lightmapped; }
    const FlareReference& GetFlare() const { return m_Flare; }
    int32_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int32_t GetLightmapping() const { return m_Lightmapping; }
    void SetLightmapping(int32_t mode) { m_Lightmapping = mode; }
    // 2 for an area light, else "m_Lightmapping" when actually lightmapped,
    // else 0.
    int32_t GetLightmappingForRender() const;
    // The shadow resolution, or the quality level's when it is -1.
    int32_t GetShadowResolution() const;

    // --- Derived values.
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_World2Local; }
    Matrix4x4f GetLocalToWorldMatrix() const;
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The transform's +z in world space (a directional light shines along it).
    Vector3f GetDirection() const;
    const ColorRGBA& GetShaderColor() const { return m_ShaderColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int32_t GetAttenuationTexture() const { return m_AttenuationTexture; }
    int32_t GetLightTextureKind() const { return m_TextureKind; }
    int32_t GetLightKeyword() const { return m_Keyword; }
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }
    bool IsVertexLightValid() const { return m_VertexLightValid; }
    void SetVertexLightValid(bool valid) { m_VertexLightValid = valid; }
    bool IsValidToRender() const;
    // Attenuation texture, texture kind, keyword, shader colour, spot values.
    void Precompute();

    ListNode<Light>& GetListNode() { return m_ListNode; }

private:
    void UpdateWorldMatrices();
    void UpdateHaloAndFlare();

    ListNode<Light> m_ListNode{this};
    int32_t m_Type = kLightPoint;
    ColorRGBA m_Color = ColorRGBA(1, 1, 1, 1);
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    FlareReference m_Flare;
    int32_t m_RenderMode = kLightRenderAuto;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Lightmapping = kLightmappingAuto;

    Matrix4x4f m_World2Local;
    Vector3f m_WorldPosition = Vector3f(0, 0, 0);
    ColorRGBA m_ShaderColor = ColorRGBA(0, 0, 0, 0);
    float m_CotanHalfSpotAngle = 0;
    float m_InvCosHalfSpotAngle = 0;
    int32_t m_AttenuationTexture = 0;
    int32_t m_TextureKind = kLightTextureNone;
    int32_t m_Keyword = kLightKeywordDirectional;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
    bool m_VertexLightValid = false;
};

// 25 / range².
float QuadraticAttenuation(float range);
// 1 / (1 + 25 d² / range²).
float LightAttenuateApprox(const Light& light, float squaredDistance);
// The falloff at t = d² / range²: 1 / (1 + 25 t), faded linearly to 0
// between t = 0.64 and 1, 0 beyond.
float LightAttenuateNormalized(float t);
