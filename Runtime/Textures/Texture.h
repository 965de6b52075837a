#pragma once
// Texture: the abstract base of every texture kind. It owns what they share:
// the device texture ID, the sampler settings and their application to the
// graphics device, the texel size and UV scale shaders see, and the list of
// texture environments that currently show the texture. Its static part
// holds the global texture settings the quality settings drive (anisotropy
// mode and limits, skipped mip levels) and the passes that release and
// re-upload every texture.
//
// Thread: main thread only (the global settings and environment lists have
// no lock).

#include "Runtime/Textures/GLTextureSettings.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Core/Memory/DynamicArray.h"

class PixelImage;
namespace Shadewright
{
class TexEnv;
}

class Texture : public NamedObject
{
    KELTO_DECLARE_OBJECT(Texture, NamedObject)

    // Default sampler settings, lightmap format and colour space 0, UV scale
    // and texel size (1, 1), no environments, and a device texture ID from
    // the current device (0 while there is none: one is taken at first use).
    Texture(MemLabel label, ObjectCreationMode mode);
    // Runs Texture::CleanupBeforeDestroy, so the ID goes back even for an
    // object that was never cleaned up.
    ~Texture() override = 0;

    // --- Operations of every texture kind.
    // 2 for 2D textures, 3 for 3D, 4 for cube maps.
    virtual int GetDimension() const = 0;
    // Decodes image imageIndex into destination, scaled to its size from the
    // best-matching mip level; false when it cannot.
    virtual bool CopyToPixelImage(const PixelImage& destination, int imageIndex) = 0;
    // The device texture that holds the unscaled image; base: the main one.
    virtual TextureID GetPaddedTextureID() const { return m_DeviceTextureID; }
    virtual int GetImageWidth() const = 0;
    virtual int GetImageHeight() const = 0;
    virtual bool KeepsNonPowerOfTwoSize() const { return false; }
    // Size of the device texture; base: the image size.
    virtual int GetGLWidth() const { return GetImageWidth(); }
    virtual int GetGLHeight() const { return GetImageHeight(); }
    virtual bool HasMipMaps() const = 0;
    // Mip levels of the device texture.
    virtual int GetMipCount() const = 0;
    // The sampler settings to the device texture, then the mip bias to the
    // environments.
    virtual void ApplySamplerSettings();
    // Deletes the device texture(s); a texture whose CPU data cannot be
    // re-created may decline unless forced.
    virtual void ReleaseFromDevice(bool force) = 0;
    // Uploads again after a release.
    virtual void RestoreOnDevice() = 0;

    // --- Object.
    // Returns the device texture ID and detaches every environment.
    bool CleanupBeforeDestroy() override;
    // Clamps the filter mode to 0..2 and the wrap mode to 0..1.
    void CheckConsistency() override;
    // Lightmap format and colour space 0.
    void ResetToDefaults() override;
    bool IgnoreInDependencyScan() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // --- Sampler settings: each stores a differing value and then applies
    // the sampler settings; an equal value does nothing.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetMipBias(float bias);
    void SetColorSpace(int colorSpace);
    // Stores the colour space without touching the device.
    void SetColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    float GetMipBias() const { return m_TextureSettings.m_MipBias; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    void SetAnisoLevel(int level) { m_TextureSettings.m_Aniso = level; }
    int GetColorSpace() const { return m_ColorSpace; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    void SetLightmapFormat(int format) { m_LightmapFormat = format; }
    TextureID GetTextureID() const { return m_DeviceTextureID; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetTexelSize(float x, float y);
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    void SetUVScale(float x, float y);
    // The anisotropy level handed to the device: 1 when m_Aniso is 0 or the
    // filter is point, else m_Aniso clamped to the global limits.
    int GetEffectiveAnisoLevel() const;

    // --- Texture environments (called by the material system).
    // Appends; stores (this, index) as the environment's back reference.
    void AddTexEnv(Shadewright::TexEnv* texEnv);
    // Constant time: the last entry moves into index (its back reference
    // follows) and the removed environment is detached. An index that does
    // not hold texEnv is ignored.
    void RemoveTexEnv(Shadewright::TexEnv* texEnv, int index);
    void ApplyMipBiasToTexEnvs();
    void ApplyUVScaleToTexEnvs();
    // Detaches every environment and frees the list.
    void DetachAllTexEnvs();
    int GetTexEnvCount() const { return int(m_TexEnvs.size()); }
    Shadewright::TexEnv* GetTexEnv(int index) const { return m_TexEnvs[size_t(index)]; }

    // --- Global texture settings.
    // Stores both; logs "gUserMinAniso < 1" for min <= 0 and
    // "gUserMaxAniso > 16" for max > 16, storing them all the same.
    static void SetAnisoLimits(int minAniso, int maxAniso);
    static void GetAnisoLimits(int& minAniso, int& maxAniso);
    // 0 off, 1 per texture, 2 forced (9..16); any other value as 1. A change
    // sets the limits and applies every loaded texture's sampler settings.
    static void SetAnisotropicTexturesMode(int mode);
    static int GetAnisotropicTexturesMode();
    // Top mip levels 2D uploads leave out. A change with reload releases and
    // restores every texture (procedural textures excepted).
    static void SetSkippedMipLevels(int levels, bool reload);
    static int GetSkippedMipLevels();
    // Every texture (by instance ID): release (then detach its environments)
    // and/or restore; then the procedural materials and sprites.
    static void ReloadAllOnDevice(bool release, bool restore, bool forceRelease);
    // Back to the initial global settings (start-up, tests).
    static void ResetGlobalSettings();

    // Class hooks: the device's texture reload service is ours while the
    // class is initialised.
    static void InitializeClass();
    static void CleanupClass();

protected:
    // Applies the settings to one device texture.
    void ApplySettingsToTexture(TextureID texture, int dimension, bool hasMips, int colorSpace) const;
    // m_ColorSpace while the active colour space is linear, else 0.
    int GetDeviceColorSpace() const;
    // The device texture ID, taken now when the texture was made without a device.
    TextureID EnsureDeviceTextureID();

    GLTextureSettings m_TextureSettings;
    TextureID m_DeviceTextureID;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    DynamicArray<Shadewright::TexEnv*> m_TexEnvs;
};

// A device texture ID from the current device; 0 when none exists.
TextureID CreateDeviceTextureID();
// Gives the ID back to the current device (nothing for 0 or without device).
void FreeDeviceTextureID(TextureID texture);
