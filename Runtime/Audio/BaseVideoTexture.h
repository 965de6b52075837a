#pragma once
// BaseVideoTexture: the abstract texture whose pixels come from a moving
// picture (here only the device camera, WebCamTexture). The picture lives in
// a device texture that may be larger than it (power-of-two sizes on devices
// without non-power-of-two support); a readable texture also keeps a CPU copy
// with one extra row and column repeating the picture's edge, so bilinear
// sampling at the border does not mix in texels outside it. The UV scale
// tells materials which part of the texture holds the picture.
//
// Every live video texture is in one list, in creation order; the audio
// module drives it: the playing ones update once per rendered frame, all
// pause when a level loads and all stop when the player quits.
//
// Not a registered class of its own; not serialized beyond Texture.
//
// Thread: main thread only.

#include "Runtime/Textures/Texture.h"

#include <cstdint>
#include <vector>

class BaseVideoTexture : public Texture
{
public:
    using Super = Texture;

    // Texture's constructor, the defaults below, appended to the list.
    BaseVideoTexture(MemLabel label, ObjectCreationMode mode);
    // Frees the CPU copy, leaves the list (the others keep their order) and
    // deletes the device texture.
    ~BaseVideoTexture() override;

    // --- Texture.
    int GetDimension() const override { return 2; }
    // A view of the picture (rows of paddedWidth pixels) blitted into the
    // destination; false without a CPU copy.
    bool CopyToPixelImage(const PixelImage& destination, int imageIndex) override;
    int GetImageWidth() const override { return m_VideoWidth; }
    int GetImageHeight() const override { return m_VideoHeight; }
    int GetGLWidth() const override { return m_TextureWidth; }
    int GetGLHeight() const override { return m_TextureHeight; }
    bool HasMipMaps() const override { return false; }
    int GetMipCount() const override { return 1; }
    // The device content comes from the source; nothing to release or restore.
    void ReleaseFromDevice(bool) override {}
    void RestoreOnDevice() override {}

    // --- Video.
    // Sizes the texture for a width x height picture and, when readable,
    // makes the CPU copy (opaque black); then the device texture.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    // The CPU copy: paddedWidth x paddedHeight pixels of 4 bytes; null when none.
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    // Takes the source's newest picture (runs each frame while playing).
    virtual void UpdateVideoFrame() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoRotationAngle() { return 0; }
    virtual bool IsVideoVerticallyMirrored() { return false; }
    // The texture format of the pixels (5: four bytes, alpha first).
    virtual int GetPixelFormat() const { return 5; }
    virtual bool CanSetReadable(bool readable) { return readable; }

    // The device texture from the CPU copy (or a blank one of the texture's
    // size), its sampling and the UV scale; uploadFrame also uploads the
    // picture into a larger texture.
    void CreateDeviceTexture(bool uploadFrame);
    // The picture's last row and column repeated into the padding, then the
    // padded picture uploaded into the device texture.
    void UploadFrame();

    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    bool IsReadable() const { return m_IsReadable; }
    void SetReadable(bool readable) { m_IsReadable = readable; }

    // For each texture in list order: clear its updated flag, then, when
    // playing, its frame update (a texture an update adds or removes is seen).
    static void UpdateAllVideoTextures();
    static void PauseAllVideoTextures();
    // Stop, then the two device hooks (nothing for video textures).
    static void StopAllVideoTextures();
    static const std::vector<BaseVideoTexture*>& GetVideoTextureList();

protected:
    // Deletes the device texture and uploads pixels as a new one of the texture's size.
    void UploadFullImage(const uint32_t* pixels);
    // The allocation behind m_ImageBuffer, one row before it.
    uint32_t* m_ImageAllocation = nullptr;
    uint32_t* m_ImageBuffer = nullptr;
    int32_t m_VideoWidth = 16;
    int32_t m_VideoHeight = 16;
    int32_t m_TextureWidth = 16;
    int32_t m_TextureHeight = 16;
    int32_t m_PaddedWidth = 0;
    int32_t m_PaddedHeight = 0;
    bool m_IsPlaying = false;
    bool m_UpdatedThisFrame = false;
    bool m_IsReadable = true;
};
