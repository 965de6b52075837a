/*
 * Holds a light's settings and keeps what follows from them current: attenuation texture, keyword,
 * shader colour, cone factors, world-to-light matrix and the entries in the halo and flare
 * managers. Loading, transform changes and several setters meet in Precompute, which ends in
 * UpdateHaloAndFlare. That step reads the world position and the shader colour, so both must be
 * fresh before it runs. Transform changes do not refresh the matrix while the light is outside the
 * managers, so AddToManager does it first; RemoveFromManager gives the halo and flare back.
 */
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/RenderingServices.h"
#include "Runtime/Rendering/RenderingTransfer_Local.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(Light)

namespace
{
const uint32_t kLightMetaSimple = 0x800;
const uint32_t kLightMetaLightmapData = 0x800000;
constexpr float kLightPi = 3.1415927f;

void LightTransformChangedHandler(Object* receiver, int32_t, MessageData&)
{
    static_cast<Light*>(receiver)->TransformChanged();
}
} // namespace

Light::Light(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_World2Local.SetIdentity();
}

Light::~Light()
{
    m_ListNode.Unlink();
}

void Light::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &LightTransformChangedHandler, kMessageParameterInt);
    CreateLightManager();
}

void Light::CleanupClass()
{
    DestroyLightManager();
}

void Light::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Type = kLightPoint;
    m_Color = ColorRGBA(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_Cookie = PPtr<Texture>();
    m_DrawHalo = false;
    m_ActuallyLightmapped = false;
    m_Flare = FlareReference();
    m_RenderMode = kLightRenderAuto;
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingAuto;
    // These belong to the default angle of 30 degrees: cot(15) = 3.7320508 and 1 / cos(15) =
    // 1.0352762. Change them together with m_SpotAngle above.
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (Texture* cookie = m_Cookie)
    {
        const bool isCube = cookie->GetClassID() == ClassID::Cubemap;
        // A point light needs a cubemap and the other types must not have one; a mismatch drops
        // the cookie. Only spot cookies must be square as well.
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetImageWidth() != cookie->GetImageHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    // Keeps half the angle between 0.5 and 89.5 degrees, where Precompute can divide by its
    // tangent and cosine.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::AwakeAfterLoad(AwakeMode mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // The position has to be renewed before Precompute, which places the halo and flare with it.
    // An inactive or disabled light shows neither, so it can keep the old one.
    if (!(mode & 1) && GetEnabled())
    {
        Kelto::GameObject* go = GetGameObjectPtr();
        if (go && go->IsActiveInHierarchy())
            UpdateWorldMatrices();
    }
    m_VertexLightValid = false;
    Precompute();
}

void Light::AddToManager()
{
    UpdateWorldMatrices();
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
    UpdateHaloAndFlare();
}

void Light::RemoveFromManager()
{
    m_ListNode.Unlink();
    if (m_HaloHandle != 0)
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
    if (m_FlareHandle != -1)
        GetFlareManager().DeleteFlare(m_FlareHandle);
    // Reset even when there is no halo manager. AddHalo can give a deleted number to another
    // light, and a handle kept here would then change that light's halo.
    m_HaloHandle = 0;
    m_FlareHandle = -1;
}

void Light::TransformChanged()
{
    if (m_IsInManagers)
    {
        UpdateWorldMatrices();
        Precompute();
    }
    m_VertexLightValid = false;
}

void Light::UpdateWorldMatrices()
{
    Kelto::GameObject* go = GetGameObjectPtr();
    Transform* transform = go ? go->GetTransform() : nullptr;
    if (!transform)
        return;
    // Without scale, lengths in light space stay in world units and row 2 stays a unit vector for
    // GetDirection. A light without a transform keeps its previous matrix and position.
    m_World2Local = transform->GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform->GetPosition();
}

// Brings both effects in line with the current state, so it can be called after any change: it
// adds a missing entry, updates an existing one or deletes one no longer wanted. A handle of 0
// means no halo and -1 no flare.
void Light::UpdateHaloAndFlare()
{
    Kelto::GameObject* go = GetGameObjectPtr();
    const bool live = go && go->IsActiveInHierarchy() && GetEnabled();
    const RenderSettings* settings = GetRenderSettingsPtr();
    HaloManager* halos = GetHaloManagerPtr();
    if (m_DrawHalo && live && halos)
    {
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        if (m_HaloHandle != 0)
        {
            const float strength = settings ? settings->GetHaloStrength() : 0.0f;
            // Alpha is part of the scale and is then scaled itself. Strength 0.5, intensity 1 and
            // alpha 0.5 give 0.25: a red of 1 becomes 0.25 * 255 + 0.5, cut to 64, and alpha
            // becomes 0.125, stored as 32. Without render settings the strength is 0, so colour
            // and size are 0 too.
            const float scale = strength * m_Intensity * m_Color.a;
            const auto channel = [scale](float c) { return uint8_t(std::clamp(c * scale, 0.0f, 1.0f) * 255.0f + 0.5f); };
            halos->UpdateHalo(m_HaloHandle, Color32(channel(m_Color.r), channel(m_Color.g), channel(m_Color.b),
                                                   channel(m_Color.a)),
                              1u << go->GetLayer(), m_WorldPosition, strength * m_Range);
        }
    }
    else if (m_HaloHandle != 0)
    {
        if (halos)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }

    Flare* flare = PPtr<Flare>(m_Flare.instanceID).Dereference();
    if (flare && live)
    {
        const bool directional = m_Type == kLightDirectional;
        FlareManager& flares = GetFlareManager();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        // Layers 1 and 2 never hide a flare.
        constexpr uint32_t kFlareIgnoredLayers = 6;
        // For a directional light the direction takes the place of the position, and the flag
        // tells the two apart. The colour already includes the intensity.
        flares.UpdateFlare(m_FlareHandle, flare, directional ? GetDirection() : m_WorldPosition, directional,
                           m_ShaderColor, settings ? settings->GetFlareStrength() : 1.0f, 1u << go->GetLayer(),
                           kFlareIgnoredLayers, settings ? settings->GetFlareFadeSpeed() : 3.0f);
    }
    else if (m_FlareHandle != -1)
    {
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

Matrix4x4f Light::GetLocalToWorldMatrix() const
{
    // Inverted on each call, not cached. The source matrix has no scale, so the result has none
    // either.
    Matrix4x4f out;
    InvertMatrix4x4Affine(m_World2Local, out);
    return out;
}

// The inverse of a rotation is its transpose, so the axis can be read without inverting the
// matrix. An unrotated light gives (0, 0, 1).
Vector3f Light::GetDirection() const
{
    // Row 2 of the rotation-only world-to-light matrix is the light's +z.
    return Vector3f(m_World2Local.Get(2, 0), m_World2Local.Get(2, 1), m_World2Local.Get(2, 2));
}

void Light::SetType(int32_t type)
{
    m_Type = type;
    m_VertexLightValid = false;
    Precompute();
}

void Light::SetColor(const ColorRGBA& color)
{
    m_Color = color;
    m_VertexLightValid = false;
    Precompute();
}

void Light::SetIntensity(float intensity)
{
    // Values outside 0 to 8 move to the nearer end: 10 is stored as 8.
    m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    m_VertexLightValid = false;
    Precompute();
}

void Light::SetRange(float range)
{
    m_Range = range;
    m_VertexLightValid = false;
}

void Light::SetSpotAngle(float degrees)
{
    m_SpotAngle = degrees;
    m_VertexLightValid = false;
    Precompute();
}

void Light::SetCookie(PPtr<Texture> cookie)
{
    m_Cookie = cookie;
    Precompute();
}

bool Light::HasCookie() const
{
    return static_cast<Texture*>(m_Cookie) != nullptr;
}

int32_t Light::GetLightmappingForRender() const
{
    // An area light answers baked only, whatever mode is stored. For other types the stored mode
    // counts only while m_ActuallyLightmapped is set.
    if (m_Type == kLightArea)
        return kLightmappingBakedOnly;
    return m_ActuallyLightmapped ? m_Lightmapping : kLightmappingRealtimeOnly;
}

int32_t Light::GetShadowResolution() const
{
    // -1 means the light makes no choice of its own and follows the quality settings.
    return m_Shadows.m_Resolution != -1 ? m_Shadows.m_Resolution : GetQualityShadowResolution();
}

bool Light::IsValidToRender() const
{
    // The attenuation functions divide by the squared range, so a range of 0 is refused. Types
    // other than spot and point pass untested.
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8f;
    return true;
}

void Light::Precompute()
{
    Texture* cookie = m_Cookie;
    const RenderingServices& services = GetRenderingServices();
    switch (m_Type)
    {
    case kLightPoint:
        m_TextureKind = kLightTexturePointFalloff;
        if (cookie)
        {
            m_AttenuationTexture = cookie->GetInstanceID();
            m_Keyword = kLightKeywordPointCookie;
        }
        else
        {
            m_AttenuationTexture = services.getLightFalloffTexture ? services.getLightFalloffTexture() : 0;
            m_Keyword = kLightKeywordPoint;
        }
        break;
    case kLightDirectional:
        m_AttenuationTexture = cookie ? cookie->GetInstanceID() : 0;
        m_TextureKind = cookie ? kLightTextureDirectionalCookie : kLightTextureNone;
        m_Keyword = cookie ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightSpot:
        m_AttenuationTexture = cookie                             ? cookie->GetInstanceID()
                               : services.getDefaultSpotCookie ? services.getDefaultSpotCookie()
                                                                 : 0;
        // Kind and keyword are the same with and without a cookie, because a spot light falls back
        // on the default cookie texture.
        m_TextureKind = kLightTextureSpot;
        m_Keyword = kLightKeywordSpot;
        break;
    // Other types keep the texture, kind and keyword that were set before.
    default:
        break;
    }

    ColorRGBA color = m_Color;
    // Converted before the intensity is applied, as the conversion is not linear: 0.5 at intensity
    // 2 gives about 0.21 * 2 = 0.43, while converting the product 1.0 would give 1.
    if (GetRenderingActiveColorSpace() == 1)
        color = GammaToLinearSpace(color);
    m_ShaderColor = ColorRGBA(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity,
                              color.a * m_Intensity);

    // A spot angle of 90 degrees has a half angle of 45, which gives a cotangent of 1 and 1 / cos
    // = 1.414.
    const float halfAngle = m_SpotAngle * 0.5f * (kLightPi / 180.0f);
    m_CotanHalfSpotAngle = 1.0f / std::tan(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);
    UpdateHaloAndFlare();
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the calls below is the order of the stored data, so fields can't be moved
    // freely. Derived values and the halo and flare handles are not stored; they are made anew
    // after loading.
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", kLightMetaSimple);
    transfer.Transfer(m_Color, "m_Color", kLightMetaSimple);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kLightMetaSimple);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kLightMetaSimple);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kLightMetaSimple);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kLightMetaLightmapData);
    // Pads the data after the two bools, so that m_Flare starts aligned.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    LayerMaskTransfer mask{&m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Light)

float QuadraticAttenuation(float range)
{
    // This is k in 1 / (1 + k * d * d). Range 10 gives 0.25, which at d = 10 leaves 1 / 26 of the
    // light.
    return 25.0f / (range * range);
}

float LightAttenuateApprox(const Light& light, float squaredDistance)
{
    const float range = light.GetRange();
    // Does not reach 0 at the range: the result there is still 1 / 26, about 0.038.
    return 1.0f / (1.0f + 25.0f * squaredDistance / (range * range));
}

float LightAttenuateNormalized(float t)
{
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < 0.64f)
        return a;
    if (t > 1.0f)
        return 0.0f;
    // t is squared distance over squared range, so 0.64 lies at 0.8 of the range. From there the
    // factor falls from 1 to 0 at t = 1, which ends the light exactly at its range. For t = 0.82
    // the result is 1 / 21.5 * 0.5 = 0.023.
    return a * ((t - 0.64f) / (0.64f - 1.0f) + 1.0f);
}
