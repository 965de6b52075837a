#pragma once
// Texture2D: the texture whose texels the engine keeps in main memory - one
// or more images (6 for cube maps), each with an optional mip chain, back to
// back; row 0 of each level is the bottom row of the picture. The upload
// adapts the images to what the device can hold: unchanged, scaled up to a
// power-of-two size, or padded into one; in the last two cases a second
// (padded) device texture keeps the unscaled image for pixel-exact drawing.
// After upload the CPU copy goes unless the texture is readable.
//
// Thread: main thread, except AwakeAfterThreadedLoad (loading thread), which
// queues the texture for IntegratePendingUploads.

#include "Runtime/Textures/Texture.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Core/Math/ColorRGBA.h"

struct Rectf;

class Texture2D : public Texture
{
    KELTO_DECLARE_OBJECT(Texture2D, Texture)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Storage flags of InitStorage.
    enum StorageFlags : int32_t
    {
        kStorageMipMap = 1 << 0,        // full mip chains
        kStorageKeepPrevious = 1 << 2,  // the previous data and device textures stay
        kStorageUploadFlag = 1 << 3,    // handed to the device as upload flag bit 1
    };
    static constexpr int kMaxSize = 10000;
    // The whole pending batch is uploaded under the queue's lock above this many bytes.
    static constexpr uint32_t kLockedUploadBatchBytes = 512 * 1024;

    // No texel data, size 0, format ARGB32, readable; a padded device texture ID.
    Texture2D(MemLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    // --- Texture.
    int GetDimension() const override { return m_TextureDimension; }
    bool CopyToPixelImage(const PixelImage& destination, int imageIndex) override;
    TextureID GetPaddedTextureID() const override;
    int GetImageWidth() const override { return m_Width; }
    int GetImageHeight() const override { return m_Height; }
    bool KeepsNonPowerOfTwoSize() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMaps() const override { return m_MipMap; }
    int GetMipCount() const override;
    void ApplySamplerSettings() override;
    void ReleaseFromDevice(bool force) override;
    void RestoreOnDevice() override;

    // --- Object.
    bool CleanupBeforeDestroy() override;
    // Uploads unless the mode has no bit besides bit 2 and there is no texel
    // data, or the texture was read on the loading thread and is uploaded.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Loading thread: queues the texture for IntegratePendingUploads.
    void AwakeAfterThreadedLoad() override;
    // The base part, then default sampler settings.
    void ResetToDefaults() override;
    // 192: the texel data is not counted.
    size_t GetMemoryFootprint() const override { return 192; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Storage and upload.
    // No texel data: logs "No Texture memory available to upload"; a zero
    // edge stops silently. Otherwise the main (and maybe padded) image goes up.
    virtual void UploadToDevice(bool fullReupload);
    // Checks the size (0..10000, "Texture has out of range width / height")
    // and the format ("TextureFormat is invalid!"), allocates imageCount
    // images filled with 0xCD (or records nativeTexture with the device and
    // holds no texel data) and replaces the old storage; nothing is uploaded.
    // False, keeping the old state, on any failure (sizes beyond 32 bits
    // without a message).
    virtual bool InitStorage(int width, int height, int32_t format, int32_t flags, int imageCount,
                             void* nativeTexture);
    // GenerateMipMapsForAllImages, then UploadToDevice (false).
    virtual void RegenerateMipsAndUpload();
    virtual void UploadKeepingMipMaps();
    // Nothing without texel data or mip chain; compressed formats log
    // "Rebuilding mipmaps of compressed textures is not supported".
    virtual void GenerateMipMapsForAllImages();

    // makeNoLongerReadable drops the CPU copy after the upload for good.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // A new empty storage of that size and format (readable textures only,
    // uncompressed formats only); nothing is uploaded.
    bool Resize(int width, int height, int32_t format, bool mipmap);
    // A view of level mip of image; false without texel data or for a
    // compressed format.
    bool GetPixelImage(PixelImage& out, int image, int mip) const;
    // Level mip of image 0 as packed RGBA32 into destination; the edges of a
    // compressed level are first raised to the format's minimum size
    // (GetMinimumTextureSize), and destination must hold that many pixels.
    bool ReadMipAsRGBA32(int mip, uint8_t* destination);
    // The mip count of the texel data (not of the device texture).
    int GetImageMipCount() const;
    void DeleteDeviceTextures();
    // Level for a destination size: the smallest level at least that big.
    int GetLevelForSize(int width, int height) const;
    // Extracts image into destination: bilinear scaling, or a copy with the
    // edges padded.
    bool ExtractInto(const PixelImage& destination, bool scale, int image);

    // --- Images from files (JPEG or PNG in memory).
    // Decodes and uploads. Undecodable data leaves the 8 x 8 error picture
    // and still returns true; false only when even that cannot be stored.
    // compress has no effect: no device here compresses on load.
    bool LoadImage(const uint8_t* data, size_t size, bool compress, bool markNonReadable);
    // Each stores RGB24 (JPEG) or ARGB32 (PNG) texels on success, keeping
    // the mip flag; false on undecodable data or a size the storage refuses
    // (the storage may then be new and unfilled).
    bool DecodeJPEG(const uint8_t* data, size_t size);
    bool DecodePNG(const uint8_t* data, size_t size);

    // --- Atlases.
    // Packs count textures (null entries allowed, repeats packed once) into
    // atlas, at most maxSize (and the device's limit) on each edge, shrinking
    // them when they do not fit; rects receives each input's place in [0, 1]
    // atlas coordinates ((0, 0, 0, 0) for null). With upload the atlas gets
    // its mip levels and goes to the device, dropping its CPU copy for good
    // with makeNoLongerReadable. False (rects of textures unwritten, the
    // atlas unchanged) when nothing fits after 100 shrink rounds.
    static bool PackIntoAtlas(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* rects,
                              int padding, bool upload, bool makeNoLongerReadable);

    // --- Texel access for scripts (the CPU copy only; Apply uploads).
    // Colours are floats; failures log an error and change nothing, and
    // failed reads give opaque white.
    // True when there is texel data; otherwise logs why there is none.
    bool CheckReadable() const;
    // Coordinates outside the image wrap, or clamp with wrap mode clamp.
    void SetPixel(int image, int x, int y, const ColorRGBA& colour);
    // blockWidth x blockHeight colours, rows from y upward, into level mip.
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colourCount, const ColorRGBA* colours, int mip,
                   int image);
    // Level 0, no half-texel offset: u = 0 is the centre of texel 0.
    ColorRGBA GetPixelBilinear(int image, float u, float v) const;
    // Alpha8, RGB24, RGBA32, ARGB32 and RGB565 are written.
    static void WriteTexel(const PixelImage& view, int x, int y, bool clamp, const ColorRGBA& colour);
    static void WritePixelBlock(uint8_t* pixels, int width, int height, int32_t format, int x, int y,
                                int blockWidth, int blockHeight, int colourCount, const ColorRGBA* colours);
    // Alpha8, RGB24, RGBA32, ARGB32, BGRA32 and DXT1/3/5 are read.
    static ColorRGBA SampleBilinear(const uint8_t* pixels, int width, int height, int32_t format, bool clamp,
                                    float u, float v);

    // The device size of one edge (power-of-two rounding as the device needs).
    static int GetDeviceSize(int size, bool mipmap, int32_t format);
    static bool DeviceKeepsNonPowerOfTwo(bool mipmapped);
    // Main thread: uploads what the loading thread queued.
    static void IntegratePendingUploads();
    // How many textures are queued (tests).
    static size_t GetPendingUploadCount();
    // Class hooks: the persistent manager runs IntegratePendingUploads before
    // it wakes objects read on the loading thread.
    static void InitializeClass();
    static void CleanupClass();

    // --- Fields.
    uint8_t* GetRawImageData() { return m_TexData; }
    const uint8_t* GetRawImageData() const { return m_TexData; }
    int32_t GetTextureFormat() const { return m_TextureFormat; }
    int32_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetStorageFlags() const { return m_StorageFlags; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsReadAllowed() const { return m_ReadAllowed; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    // Kept off the device-loss reload (a texture whose texels live only on the device).
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_IsUploaded; }
    bool IsPaddedUploaded() const { return m_IsPaddedUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    int32_t GetStoredDimension() const { return m_TextureDimension; }

protected:
    friend class Texture2DUploader;

    // Main-memory texel data of size bytes plus the format's reserve.
    uint8_t* AllocateTextureData(size_t size, int32_t format, bool fill) const;
    void FreeTextureData(uint8_t* data) const;
    void UpdatePowerOfTwoFlag();
    // Replaces the storage (InitStorage step 5).
    void SetImageData(int width, int height, int32_t format, int32_t flags, int imageCount, uint32_t imageSize,
                      uint8_t* data);
    // Takes the texture off the pending-upload list (destruction).
    void RemoveFromPendingUploads();
    // GL size from the storage's size, format and mip flag; texel size from it.
    void SetDeviceSizeFromStorage();
    // The image data of the read transfer: checked against the other fields
    // and bounded by the file.
    void ReadImageData(StreamReadTransfer& transfer);
    // Level 0 of image 0 with that size and format (a new storage when the
    // current one differs or holds no texels); false when none can be had.
    bool PrepareDecodeTarget(int width, int height, int32_t format, PixelImage& out);
    // First byte of level of image in the texel data.
    uint8_t* GetLevelData(int image, int level) const;

    uint8_t* m_TexData = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = kTexFormatARGB32;
    int32_t m_CompleteImageSize = 0;
    TextureID m_PaddedTextureID;
    int32_t m_ImageCount = 0;
    int32_t m_TextureDimension = 0;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    int32_t m_StorageFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_IsUploaded = false;
    bool m_IsPaddedUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    bool m_IsPendingUpload = false; // on the pending-upload list (under its lock)
};
