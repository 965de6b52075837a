#pragma once
// Texture3D: a volume of width x height x depth texels of an uncompressed
// format (values 1 to 9), with an optional mip chain halving all three
// edges. Level k follows level k - 1, slice after slice, rows packed. Every
// edge is a power of two of at most 1024; the CPU copy always stays, and it
// is uploaded only on devices with 3D texture support.
//
// Thread: main thread.

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Image/TextureFormat.h"

class Texture3D : public Texture
{
    KELTO_DECLARE_OBJECT(Texture3D, Texture)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    static constexpr int kMaxEdge = 1024;

    // Empty, format ARGB32, no mip chain.
    Texture3D(MemLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    // --- Texture.
    int GetDimension() const override { return kTexDim3D; }
    // Slice 0 of level 0, scaled bilinearly into destination; false without data.
    bool CopyToPixelImage(const PixelImage& destination, int imageIndex) override;
    int GetImageWidth() const override { return m_Width; }
    int GetImageHeight() const override { return m_Height; }
    bool HasMipMaps() const override { return m_MipMap; }
    int GetMipCount() const override;
    // Deletes the device texture whatever force says (the data stays).
    void ReleaseFromDevice(bool force) override;
    void RestoreOnDevice() override { UploadToDevice(true); }

    // --- Object.
    bool CleanupBeforeDestroy() override;
    // Uploads unless the mode has no bit besides bit 2 and there is no data.
    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    size_t GetMemoryFootprint() const override { return m_DataSize; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // New storage filled with 0xCD, replacing the old one and its device
    // texture; nothing is uploaded. Logs and returns false (keeping the old
    // state) for an edge that is not a power of two ("Texture3D has non-power
    // of two size"; 0 passes), a format other than 1..9 ("Invalid texture
    // format for Texture3D"), an edge above 1024 ("Texture3D has out of range
    // width / height / depth"), or memory that cannot be had (no message).
    bool InitStorage(int width, int height, int depth, int32_t format, bool mipmap);
    // With updateMipmaps GenerateMipMaps first; then UploadToDevice (false).
    void Apply(bool updateMipmaps);
    // Levels 1 upward from level 0 (slice pairs averaged); nothing without
    // data or mip chain.
    void GenerateMipMaps();
    // The whole chain to the device when it has 3D texture support; nothing
    // otherwise.
    void UploadToDevice(bool fullReupload);
    void DeleteDeviceTexture();

    int GetDepth() const { return m_Depth; }
    int32_t GetTextureFormat() const { return m_Format; }
    uint8_t* GetImageData() { return m_Data; }
    const uint8_t* GetImageData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_IsUploaded; }

    // The built-in maker: a hidden volume without mip levels, its voxels
    // generated slice by slice and uploaded.
    static Texture* CreateBuiltin(int width, int height, int depth, int32_t format, int filterMode,
                                  BuiltinVoxelGenerator generator);

private:
    // Bytes of the levels of a volume (the format's bytes per texel).
    static uint64_t CalculateVolumeSize(int width, int height, int depth, int32_t format, bool mipmap);
    uint8_t* AllocateVolume(size_t size, int32_t format) const;
    void FreeVolume();
    // The image data of the read transfer, checked against the other fields.
    void ReadImageData(StreamReadTransfer& transfer);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_IsUploaded = false;
};
