/*
 * Implements the state shared by texture kinds and carries it to its two consumers, the graphics
 * device and the texture environments. A changed sampler setting is stored, sent to the device
 * with the effective anisotropy, and its mip bias is then handed to the environments. Environments
 * are reached only through optional service hooks, and each is told its slot in the list so that
 * removal needs no search. Without a device, settings are still stored and the device calls are
 * skipped.
 */
#include "Runtime/Textures/Texture.h"

#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(Texture)

TextureID CreateDeviceTextureID()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    return device ? device->CreateTextureID() : TextureID();
}

void FreeDeviceTextureID(TextureID texture)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (device && texture.IsValid())
        device->FreeTextureID(texture);
}

Texture::Texture(MemLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_DeviceTextureID(CreateDeviceTextureID()), m_TexEnvs(kMemDynamicArray)
{
}

// Harmless after an earlier clean-up: the ID is then invalid and the list empty, so neither step
// has anything left to do.
Texture::~Texture() { Texture::CleanupBeforeDestroy(); }

bool Texture::CleanupBeforeDestroy()
{
    FreeDeviceTextureID(m_DeviceTextureID);
    m_DeviceTextureID = TextureID();
    DetachAllTexEnvs();
    return true;
}

TextureID Texture::EnsureDeviceTextureID()
{
    // Covers a texture constructed before a device existed; with still no device the ID stays
    // invalid and the next call tries again.
    if (!m_DeviceTextureID.IsValid())
        m_DeviceTextureID = CreateDeviceTextureID();
    return m_DeviceTextureID;
}

void Texture::CheckConsistency()
{
    m_TextureSettings.m_FilterMode = std::clamp(m_TextureSettings.m_FilterMode, 0, 2);
    m_TextureSettings.m_WrapMode = std::clamp(m_TextureSettings.m_WrapMode, 0, 1);
}

// Sampler settings, UV scale, texel size and environments keep their values.
void Texture::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetTexelSize(float x, float y)
{
    m_TexelSizeX = x;
    m_TexelSizeY = y;
}

void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
}

// --- Sampler settings.

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySamplerSettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySamplerSettings();
}

void Texture::SetMipBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySamplerSettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySamplerSettings();
}

int Texture::GetDeviceColorSpace() const { return QueryActiveColorSpace() == 1 ? m_ColorSpace : 0; }

int Texture::GetEffectiveAnisoLevel() const
{
    // Tested ahead of the limits, so forced anisotropy cannot raise a texture that has it off or
    // uses point filtering.
    if (m_TextureSettings.m_Aniso == 0 || m_TextureSettings.m_FilterMode == 0)
        return 1;
    int minAniso = 1, maxAniso = 16;
    GetAnisoLimits(minAniso, maxAniso);
    // With limits 9 and 16, a level of 2 gives 9 and 20 gives 16. The limits are stored unchecked;
    // should the lower exceed the upper, testing in this order still gives a defined result, which
    // std::clamp would not.
    if (m_TextureSettings.m_Aniso < minAniso)
        return minAniso;
    if (m_TextureSettings.m_Aniso > maxAniso)
        return maxAniso;
    return m_TextureSettings.m_Aniso;
}

void Texture::ApplySettingsToTexture(TextureID texture, int dimension, bool hasMips, int colorSpace) const
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device || !texture.IsValid())
        return;
    device->SetTextureParams(texture, TextureDimension(dimension), m_TextureSettings.m_FilterMode,
                             m_TextureSettings.m_WrapMode, GetEffectiveAnisoLevel(), hasMips, colorSpace);
}

void Texture::ApplySamplerSettings()
{
    ApplySettingsToTexture(m_DeviceTextureID, GetDimension(), HasMipMaps(), GetDeviceColorSpace());
    // SetTextureParams carries no mip bias, so it travels separately, and does so even when there
    // is no device.
    ApplyMipBiasToTexEnvs();
}

// --- Texture environments.

void Texture::AddTexEnv(Shadewright::TexEnv* texEnv)
{
    const TextureServices& services = GetTextureServices();
    // The size before the append is the slot the environment is about to occupy.
    if (services.setTexEnvBackReference)
        services.setTexEnvBackReference(texEnv, this, int(m_TexEnvs.size()));
    m_TexEnvs.push_back(texEnv);
}

void Texture::RemoveTexEnv(Shadewright::TexEnv* texEnv, int index)
{
    // The index comes from the caller, so it must be in range and hold this very environment; a
    // stale one would otherwise remove a neighbour.
    if (index < 0 || size_t(index) >= m_TexEnvs.size() || m_TexEnvs[size_t(index)] != texEnv)
        return;
    const TextureServices& services = GetTextureServices();
    Shadewright::TexEnv* last = m_TexEnvs[m_TexEnvs.size() - 1];
    // Removing slot 0 of A, B, C leaves C, B. When the entry is itself the last, this assigns it
    // to itself and its back reference is not rewritten, only cleared below.
    m_TexEnvs[size_t(index)] = last;
    if (last != texEnv && services.setTexEnvBackReference)
        services.setTexEnvBackReference(last, this, index);
    m_TexEnvs.pop_back();
    if (services.setTexEnvBackReference)
        services.setTexEnvBackReference(texEnv, nullptr, 0);
}

void Texture::ApplyMipBiasToTexEnvs()
{
    const TextureServices& services = GetTextureServices();
    if (!services.setTexEnvMipBias)
        return;
    for (Shadewright::TexEnv* texEnv : m_TexEnvs)
        services.setTexEnvMipBias(texEnv, m_TextureSettings.m_MipBias);
}

void Texture::ApplyUVScaleToTexEnvs()
{
    const TextureServices& services = GetTextureServices();
    if (!services.setTexEnvUVScale)
        return;
    for (Shadewright::TexEnv* texEnv : m_TexEnvs)
        services.setTexEnvUVScale(texEnv, m_UVScaleX, m_UVScaleY);
}

void Texture::DetachAllTexEnvs()
{
    const TextureServices& services = GetTextureServices();
    if (services.setTexEnvBackReference)
    {
        for (Shadewright::TexEnv* texEnv : m_TexEnvs)
            services.setTexEnvBackReference(texEnv, nullptr, 0);
    }
    // Runs even without a hook, so no pointers to environments remain in the list.
    m_TexEnvs.ClearAndFree();
}
