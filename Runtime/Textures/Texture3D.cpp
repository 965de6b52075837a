/*
 * Holds a block of voxels in CPU memory and mirrors it to a device texture. The block comes from
 * InitStorage, which CreateBuiltin fills through a generator, or from serialized data through
 * ReadImageData; both drop the previous block and device texture. Neither uploads: UploadToDevice
 * does that later, called by Apply, AwakeAfterLoad or CreateBuiltin. m_Data, m_DataSize and the
 * edges must change together, while m_IsUploaded decides whether the next upload is a first one
 * and whether there is a device texture to delete.
 */
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/Image/Blit.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D_Local.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cstring>

KELTO_IMPLEMENT_OBJECT(Texture3D)

namespace
{
// A power of two shares no bit with its predecessor: 8 & 7 is 0, but 12 & 11 is 8. Zero passes as
// an empty edge; negatives are refused before the subtraction.
bool IsVolumeEdgePowerOfTwo(int v) { return v >= 0 && (v & (v - 1)) == 0; }

bool IsVolumeFormat(int32_t format) { return format >= 1 && format <= 9 && IsValidTextureFormat(format); }

// Meta flag of the fields only the importer sets.
constexpr uint32_t kVolumeMetaNotEditable = 0x10;
// Hidden and not saved, as every built-in texture.
constexpr int32_t kBuiltinVolumeHideFlags = 13;
} // namespace

Texture3D::Texture3D(MemLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    FreeVolume();
    // Named explicitly because a destructor does not reach overrides of derived classes. If the
    // cleanup already ran, the device part does nothing, as m_IsUploaded is false.
    Texture3D::CleanupBeforeDestroy();
}

bool Texture3D::CleanupBeforeDestroy()
{
    DeleteDeviceTexture();
    return Texture::CleanupBeforeDestroy();
}

void Texture3D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

int Texture3D::GetMipCount() const { return m_MipMap ? CalculateMipCount(m_Width, m_Height, m_Depth) : 1; }

uint64_t Texture3D::CalculateVolumeSize(int width, int height, int depth, int32_t format, bool mipmap)
{
    const int levels = mipmap ? CalculateMipCount(width, height, depth) : 1;
    // Summed in 64 bits, since 1024 x 1024 x 1024 texels of 4 bytes are already 4294967296, one
    // more than 32 bits hold. A 4 x 4 x 4 volume of 4-byte texels with mips gives 256 + 32 + 4 =
    // 292.
    uint64_t size = 0;
    for (int k = 0; k < levels; ++k)
        size += uint64_t(GetBytesPerPixel(format)) * uint64_t(std::max(1, width >> k)) *
                uint64_t(std::max(1, height >> k)) * uint64_t(std::max(1, depth >> k));
    // An empty edge holds no texels at all.
    return width > 0 && height > 0 && depth > 0 ? size : 0;
}

uint8_t* Texture3D::AllocateVolume(size_t size, int32_t format) const
{
    // One texel more than asked for is allocated, and m_DataSize never counts it. Callers must
    // handle null.
    return static_cast<uint8_t*>(MallocWithLabel(size + size_t(GetBytesPerPixel(format)), 32, kMemTexture,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

void Texture3D::FreeVolume()
{
    if (m_Data)
        FreeWithLabel(m_Data, kMemTexture);
    m_Data = nullptr;
}

bool Texture3D::InitStorage(int width, int height, int depth, int32_t format, bool mipmap)
{
    if (!IsVolumeEdgePowerOfTwo(width) || !IsVolumeEdgePowerOfTwo(height) || !IsVolumeEdgePowerOfTwo(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsVolumeFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxEdge || height > kMaxEdge || depth > kMaxEdge)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const uint64_t size = CalculateVolumeSize(width, height, depth, format, mipmap);
    // Leaves room for the extra texel of AllocateVolume, so that the padded size also fits in 32
    // bits.
    if (size + uint64_t(kMaxBytesPerPixel) > UINT32_MAX)
        return false;
    // Allocated before any member changes, so running out of memory leaves the old volume intact.
    // Both blocks exist for a moment.
    uint8_t* data = AllocateVolume(size_t(size), format);
    if (!data)
        return false;
    std::memset(data, 0xCD, size_t(size) + size_t(GetBytesPerPixel(format)));
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipmap;
    // Must run before m_Data is overwritten, or the old block would leak. Deleting the device
    // texture also makes the next upload count as a first one.
    FreeVolume();
    DeleteDeviceTexture();
    m_Data = data;
    m_DataSize = uint32_t(size);
    // An edge of 0 counts as 1 to avoid dividing by zero; a width of 16 gives 0.0625.
    SetTexelSize(1.0f / float(std::max(width, 1)), 1.0f / float(std::max(height, 1)));
    return true;
}

void Texture3D::Apply(bool updateMipmaps)
{
    // The levels come first because the upload sends the whole chain at once.
    if (updateMipmaps)
        GenerateMipMaps();
    UploadToDevice(false);
}

void Texture3D::GenerateMipMaps()
{
    // The lower levels are written in place behind level 0, in space that exists only if the
    // storage was sized with a mip chain.
    if (!m_MipMap || !m_Data || m_DataSize == 0)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    ::GenerateMipMaps(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UploadToDevice(bool fullReupload)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!g_GraphicsCaps.has3DTextures || !device || !m_Data || m_DataSize == 0)
        return;
    EnsureDeviceTextureID();
    // The last argument is 1 for a full or first upload, so m_IsUploaded is set only afterwards.
    device->UploadTexture3D(m_DeviceTextureID, m_Data, int(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                            GetMipCount(), (fullReupload || !m_IsUploaded) ? 1u : 0u);
    ApplySamplerSettings();
    m_IsUploaded = true;
}

void Texture3D::DeleteDeviceTexture()
{
    if (!m_IsUploaded)
        return;
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->DeleteTexture(m_DeviceTextureID);
    // Cleared even when there is no device, so a later upload starts afresh.
    m_IsUploaded = false;
}

void Texture3D::ReleaseFromDevice(bool) { DeleteDeviceTexture(); }

bool Texture3D::CopyToPixelImage(const PixelImage& destination, int)
{
    if (!m_Data || m_DataSize == 0)
        return false;
    // Slices follow one another from m_Data, so an image of one slice's size at the start of the
    // block is slice 0. The image index is ignored.
    const PixelImage slice(m_Width, m_Height, GetRowBytes(m_Width, m_Format), m_Format, m_Data);
    destination.BlitFrom(slice, kBlitScaleBilinear);
    return true;
}

void Texture3D::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    if ((mode & ~kAwakeCreatedFromCodeBit) == 0 && !m_Data)
        return;
    UploadToDevice(false);
}

Texture* Texture3D::CreateBuiltin(int width, int height, int depth, int32_t format, int filterMode,
                                  BuiltinVoxelGenerator generator)
{
    Texture3D* texture = KELTO_NEW(Texture3D, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(texture);
    texture->ResetToDefaults();
    // Runs while there is no data, so this mode returns early and nothing is uploaded yet.
    texture->AwakeAfterLoad(AwakeMode(kAwakeCreatedFromCodeBit));
    texture->SetHideFlags(kBuiltinVolumeHideFlags);
    if (!texture->InitStorage(width, height, depth, format, false))
        return texture;
    texture->GetSettings().m_FilterMode = filterMode;
    texture->SetAnisoLevel(0);
    texture->ApplySamplerSettings();
    const int bpp = GetBytesPerPixel(format);
    // Moves one texel per call with x fastest, matching the packed layout. In a 4 x 4 x 4 volume,
    // voxel (1, 2, 3) is number 3 * 16 + 2 * 4 + 1 = 57.
    uint8_t* voxel = texture->m_Data;
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, voxel += bpp)
                generator(voxel, x, y, z, width, height, depth);
    // Waits for the generator, as InitStorage leaves only filler bytes.
    texture->UploadToDevice(false);
    return texture;
}

// --- Serialized form.

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kVolumeMetaNotEditable);
    transfer.Transfer(m_Height, "m_Height", kVolumeMetaNotEditable);
    transfer.Transfer(m_Depth, "m_Depth", kVolumeMetaNotEditable);
    // The format is stored unsigned but kept signed, so it passes through a local; when writing,
    // the copy back changes nothing.
    uint32_t format = uint32_t(m_Format);
    transfer.Transfer(format, "m_Format", kVolumeMetaNotEditable);
    m_Format = int32_t(format);
    transfer.Transfer(m_MipMap, "m_MipMap", kVolumeMetaNotEditable);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", kVolumeMetaNotEditable);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if constexpr (TransferFunction::IsReading())
    {
        ReadImageData(transfer);
    }
    else
    {
        uint32_t byteCount = m_Data ? m_DataSize : 0;
        transfer.TransferTypeless(byteCount, "image data", kMetaHidden);
        transfer.TransferTypelessData(byteCount, m_Data);
    }
}

void Texture3D::ReadImageData(StreamReadTransfer& transfer)
{
    uint32_t byteCount = 0;
    transfer.TransferTypeless(byteCount, "image data", kMetaHidden);
    // m_DataSize still holds the value read from the file, so every path below sets it to match
    // m_Data.
    FreeVolume();
    DeleteDeviceTexture();
    // The fields must describe no more texels than the file holds, or every
    // later reader of the volume would run past its end.
    const bool edgesValid = IsVolumeEdgePowerOfTwo(m_Width) && IsVolumeEdgePowerOfTwo(m_Height) &&
                            IsVolumeEdgePowerOfTwo(m_Depth) && m_Width <= kMaxEdge && m_Height <= kMaxEdge &&
                            m_Depth <= kMaxEdge && IsVolumeFormat(m_Format);
    // The size is computed only from checked edges and format, which keeps the sum far from 64-bit
    // overflow.
    const uint64_t needed = edgesValid ? CalculateVolumeSize(m_Width, m_Height, m_Depth, m_Format, m_MipMap) : 0;
    if (!edgesValid || needed > byteCount)
    {
        ErrorStringObject(FormatString("Texture3D '%s' has %u bytes of image data; its size %d x %d x %d, format %d "
                                       "and mip chain need more or are invalid",
                                       GetName(), byteCount, m_Width, m_Height, m_Depth, m_Format),
                          GetInstanceID());
        // The bytes are skipped even for a rejected volume, so the stream ends up behind the image
        // data.
        transfer.TransferTypelessData(byteCount, nullptr);
        m_Width = m_Height = m_Depth = 0;
        m_DataSize = 0;
        SetTexelSize(1.0f, 1.0f);
        return;
    }
    if (needed == 0)
    {
        // An empty edge: no texels, whatever bytes follow.
        transfer.TransferTypelessData(byteCount, nullptr);
        m_DataSize = 0;
        SetTexelSize(1.0f / float(std::max(m_Width, 1)), 1.0f / float(std::max(m_Height, 1)));
        return;
    }
    // The whole block is kept, surplus included: if 292 bytes are needed and 300 are stored, the
    // size is 300.
    m_DataSize = byteCount;
    m_Data = AllocateVolume(byteCount, m_Format);
    transfer.TransferTypelessData(byteCount, m_Data);
    // Without memory the edges stay but the size becomes 0, which upload, mip generation and
    // copying treat as no data.
    if (!m_Data)
        m_DataSize = 0;
    SetTexelSize(1.0f / float(std::max(m_Width, 1)), 1.0f / float(std::max(m_Height, 1)));
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Texture3D)
