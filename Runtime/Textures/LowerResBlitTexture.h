#pragma once
// LowerResBlitTexture: the texture through which the platform layer draws a
// frame rendered at a reduced resolution onto the display. It owns no
// pixels: the present code sets its size to the rendered size, its texel
// size and its device texture to the rendering's native texture. Not a
// registered class: it reports the Texture class ID and keeps only a name.
//
// Thread: main thread only.

#include "Runtime/Textures/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemLabel label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    int32_t GetClassID() const override { return Texture::kClassID; }

    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

    // --- Texture.
    int GetDimension() const override { return 2; }
    bool CopyToPixelImage(const PixelImage&, int) override { return false; }
    int GetImageWidth() const override { return m_Width; }
    int GetImageHeight() const override { return m_Height; }
    bool HasMipMaps() const override { return false; }
    int GetMipCount() const override { return 1; }
    void ApplySamplerSettings() override {}
    void ReleaseFromDevice(bool) override {}
    void RestoreOnDevice() override {}

    // The one texture, made on first use (hidden, runtime instance ID).
    static LowerResBlitTexture* Create();

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
