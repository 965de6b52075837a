#pragma once
// RenderTexture: a texture the GPU draws into. It owns up to three device
// surfaces (colour, a resolve surface for multisampling on devices that need
// one, depth) made on demand from a few parameters. Setters refuse changes
// once the texture is created (it has a colour or depth surface). Every
// render texture is listed in one registry so a lost context can release
// them all; they are made again on their next activation.
//
// Thread: main thread only (the registry and the device's active-texture
// record have no lock).

#include "Runtime/Textures/Texture.h"

#include "Runtime/GraphicsDevice/RenderSurface.h"

class RenderTexture : public Texture
{
    KELTO_DECLARE_OBJECT(RenderTexture, Texture)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Colour formats with a meaning of their own.
    enum
    {
        kFormatARGB32 = 0,
        kFormatDepth = 1,
        kFormatARGBHalf = 2,
        kFormatShadowMap = 3,
        kFormatDefault = 7,
        kFormatDefaultHDR = 9,
        kFormatCount = 21,
    };
    // Bits of SetActive / SetActiveMRT.
    enum
    {
        kActiveKeepViewport = 1,
        kActiveResolveAlways = 2,
    };

    // 256 x 256, anti-aliasing 1, colour format 0, depth format 2 (32-bit),
    // 2D, no mip map, clamp; a second device texture ID for the depth surface.
    RenderTexture(MemLabel label, ObjectCreationMode mode);
    // Release, unlink from the registry and give the depth texture ID back.
    ~RenderTexture() override;

    // --- Parameters. Each logs an error and keeps the old value when the
    // texture is created (see the .cpp for the exact texts).
    void SetWidth(int width);
    void SetHeight(int height);
    // 1, 2, 4 or 8.
    void SetAntiAliasing(int samples);
    // 0 none, 1 16-bit, 2 32-bit.
    void SetDepthFormat(int format);
    // 7 becomes the device's default format; depth formats turn anisotropy off.
    void SetColorFormat(int format);
    // 2, 3 (volume) or 4 (cube map).
    void SetDimension(int dimension);
    // Effective only where the device supports mip-mapped render textures.
    void SetMipMap(bool mipmap);
    // Effective only in a linear project and for a format other than the
    // device's default HDR format.
    void SetSRGBReadWrite(bool srgb);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetGenerateMips(bool generate) { m_GenerateMips = generate; }
    // Runtime flags the pool sets.
    void SetDiscardOnReuse(bool discard) { m_DiscardOnReuse = discard; }
    void SetDepthSurfaceHint(bool hint) { m_DepthSurfaceHint = hint; }
    void SetFlipOnActivate(bool flip) { m_FlipOnActivate = flip; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetDiscardOnReuse() const { return m_DiscardOnReuse; }
    bool GetDepthSurfaceHint() const { return m_DepthSurfaceHint; }
    bool IsDepthTexture() const { return m_DepthIsTexture; }
    TextureID GetDepthTextureID() const { return m_DepthTextureID; }
    bool IsCreated() const { return m_ColorSurface.IsValid() || m_DepthSurface.IsValid(); }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
    int GetRegisteredMemorySize() const { return m_RegisteredMemorySize; }

    // --- Device operations.
    // Makes the surfaces; false (with the reason logged) when it cannot.
    bool Create();
    // Destroys the surfaces; the active texture is first taken off the device.
    void Release();
    void DiscardContents();
    // Colour into the resolve surface, when there is one.
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the current target into the texture (created
    // first when needed); the rectangle is clipped to the texture.
    void GrabPixels(int x, int y, int width, int height);

    // Makes texture (null: the back buffer) the render target; false when
    // nothing changed. flags: kActive* bits, 4 and 8 go to the device.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, uint32_t flags = 0);
    static bool SetActiveMRT(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                             RenderTexture** textures, int mipLevel, int face, uint32_t flags);
    // The device's first active render texture (null: the back buffer).
    static RenderTexture* GetActive();
    // Colour, resolve (or null) and depth of texture, or of the back buffer.
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);
    static void SetSRGBWriteForTarget(const RenderTexture* texture);
    // Sign of the vertical texel size for a render target (positive) or not;
    // nothing on devices that render to flipped targets.
    static void UpdateTexelSizeSign(Texture& texture, bool positive);
    // The back buffer becomes active, then every render texture releases.
    static void ReleaseAll();
    // Registered render textures (tests).
    static int GetRegisteredCount();

    // --- Texture.
    int GetDimension() const override { return m_Dimension; }
    bool CopyToPixelImage(const PixelImage&, int) override { return false; }
    int GetImageWidth() const override { return m_Width; }
    int GetImageHeight() const override { return m_Height; }
    bool HasMipMaps() const override { return m_MipMap; }
    int GetMipCount() const override { return 1; }
    void ApplySamplerSettings() override;
    void ReleaseFromDevice(bool) override {}
    void RestoreOnDevice() override {}

    // --- Object.
    // Normalises the parameters, links into the registry, updates the texel
    // size; makes no surface.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Bytes of the surfaces the parameters describe.
    size_t GetMemoryFootprint() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Bytes per pixel of a colour format (0 for an unknown one).
    static int GetColorFormatBytes(int format);
    // Colour format 1 or 3.
    static bool IsDepthColorFormat(int format) { return format == kFormatDepth || format == kFormatShadowMap; }

    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsNativeDepth() const;
    bool IsHalfOrDepthFormat() const;
    // Surfaces destroyed, their bytes taken off the device's counter.
    void DestroySurfaces();
    void UpdateTexelSize();
    bool IsCreatedForSetter(const char* message) const;
    void Link();
    void Unlink();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = kFormatARGB32;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = 2;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_DiscardOnReuse = false;
    bool m_DepthSurfaceHint = false;
    bool m_FlipOnActivate = true;
    bool m_DepthIsTexture = false;
    TextureID m_DepthTextureID;
    RenderSurfaceHandle m_ColorSurface;
    RenderSurfaceHandle m_ResolveSurface;
    RenderSurfaceHandle m_DepthSurface;
    int32_t m_RegisteredMemorySize = 0;
    RenderTexture* m_RegistryNext = nullptr;
    RenderTexture* m_RegistryPrevious = nullptr;
    bool m_Linked = false;
};
