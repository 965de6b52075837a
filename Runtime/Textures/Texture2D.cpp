/*
 * Manages the texel storage of a 2D texture and its link to the graphics device. InitStorage
 * checks a request and allocates a buffer, and SetImageData installs it and derives the
 * power-of-two flag, device size and texel size from the new fields. Readers find their bytes
 * through GetLevelData, which relies on images lying back to back at a stride of
 * m_CompleteImageSize, and compressed levels are decoded to RGBA32 on the way out. Stored size
 * (m_Width, m_Height) and device size (m_GLWidth, m_GLHeight) are separate and can differ. The two
 * uploaded flags record which device textures exist and steer deletion, sampler updates and
 * restoring.
 */
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Image/Blit.h"
#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Image/PixelImageBuffer.h"
#include "Runtime/Textures/Texture2D_Local.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

KELTO_IMPLEMENT_OBJECT(Texture2D)

namespace
{
// Zero passes because 0 & -1 is 0; the sign test comes first, so a negative v never reaches v - 1.
bool IsPowerOfTwoOrZero(int v) { return v >= 0 && (v & (v - 1)) == 0; }

// Index of the highest set bit of the next power of two of x.
int TopBitOfNextPowerOfTwo(int x)
{
    // For x = 5 the power is 8 and the result 3. Both 0 and 1 give bit 0, so an empty edge counts
    // like an edge of one texel.
    const int p = NextPowerOfTwo(x);
    int bit = 0;
    while ((p >> bit) > 1)
        ++bit;
    return bit;
}
} // namespace

// Rounds up and leaves exact powers alone: 8 stays 8, 9 becomes 16. Zero stays 0, so an empty
// texture keeps an empty device size, and negative values also give 0.
int NextPowerOfTwo(int v)
{
    if (v <= 1)
        return v < 0 ? 0 : v;
    // Unsigned, so that the shift to the top bit is well defined for v above 2^30.
    uint32_t p = 1;
    while (p < uint32_t(v))
        p <<= 1;
    return int(p);
}

// Returns either level itself or a zero-padded copy held in scratch, so the result is valid only
// as long as both the texel data and scratch stay untouched.
const uint8_t* GetLevelAsWholeBlocks(int32_t format, const uint8_t* level, int width, int height, int readWidth,
                                     int readHeight, std::vector<uint8_t>& scratch)
{
    const size_t stored = CalculateImageSize(width, height, format);
    // The two size functions can disagree for edges that are not whole blocks, so the larger one
    // is the bound that keeps a decoder inside the buffer.
    const size_t needed = std::max<size_t>(CalculateBlockImageSize(format, readWidth, readHeight),
                                           CalculateImageSize(readWidth, readHeight, format));
    if (stored >= needed)
        return level;
    scratch.assign(needed, 0);
    std::memcpy(scratch.data(), level, stored);
    return scratch.data();
}

bool IsLoadableTextureFormat(int32_t format)
{
    // 38-40 are valid values that nothing here can size, decode or upload.
    return IsValidTextureFormat(format) && (format < 38 || format > 40);
}

Texture2D::Texture2D(MemLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_PaddedTextureID(CreateDeviceTextureID())
{
}

Texture2D::~Texture2D()
{
    // The queue entry goes first, so that the pending-upload list cannot hand out a texture whose
    // texels are already freed.
    RemoveFromPendingUploads();
    FreeTextureData(m_TexData);
    m_TexData = nullptr;
    DeleteDeviceTextures();
    Texture2D::CleanupBeforeDestroy();
}

bool Texture2D::CleanupBeforeDestroy()
{
    // Device textures must be deleted while m_PaddedTextureID is still valid; only then is the ID
    // given back and reset. The CPU copy is not freed here, that is left to the destructor.
    RemoveFromPendingUploads();
    DeleteDeviceTextures();
    FreeDeviceTextureID(m_PaddedTextureID);
    m_PaddedTextureID = TextureID();
    return Texture::CleanupBeforeDestroy();
}

void Texture2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

uint8_t* Texture2D::AllocateTextureData(size_t size, int32_t format, bool fill) const
{
    // Uncompressed data gets one spare pixel at the end, e.g. 64 + 4 bytes for a 4 x 4 RGBA32
    // image. InitStorage allows for this reserve in its 32-bit limit.
    const size_t reserve = IsCompressedTextureFormat(format) ? 0 : size_t(GetBytesPerPixel(format));
    // FreeTextureData picks its label by the same rule; the two must stay in step, or memory is
    // released under a different label than it was allocated with.
    const MemLabel label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
    uint8_t* data = static_cast<uint8_t*>(
        MallocWithLabel(size + reserve, 32, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (data && fill)
        std::memset(data, 0xCD, size + reserve);
    return data;
}

void Texture2D::FreeTextureData(uint8_t* data) const
{
    if (data)
        FreeWithLabel(data, GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture);
}

// --- Sizes.

int Texture2D::GetDeviceSize(int size, bool mipmap, int32_t format)
{
    const int npot = g_GraphicsCaps.npotSupport;
    const int block = GetTextureFormatBlockSize(format);
    // Whole blocks first: with a block size of 4, an edge of 5 becomes 8.
    int s = (size + block - 1) / block * block;
    // Covers the case DeviceKeepsNonPowerOfTwo would let through: at npotSupport 1 without mips, a
    // compressed edge of 100 would stay 100, but with this cap it becomes 128.
    if (IsCompressedTextureFormat(format) && npot < 2 && g_GraphicsCaps.npotCompressedNeedsPowerOfTwo)
        s = NextPowerOfTwo(s);
    return DeviceKeepsNonPowerOfTwo(mipmap) ? s : NextPowerOfTwo(s);
}

bool Texture2D::DeviceKeepsNonPowerOfTwo(bool mipmapped)
{
    // Level 2 keeps such sizes with or without mips, level 1 only without mips, and level 0 not at
    // all.
    return mipmapped ? g_GraphicsCaps.npotSupport == 2 : g_GraphicsCaps.npotSupport > 0;
}

bool Texture2D::KeepsNonPowerOfTwoSize() const
{
    // Has to agree with the rounding in GetDeviceSize, including its special case for compressed
    // formats at npotSupport 1.
    const int npot = g_GraphicsCaps.npotSupport;
    if (npot == 0)
        return false;
    if (npot == 1 && g_GraphicsCaps.npotCompressedNeedsPowerOfTwo && IsCompressedTextureFormat(m_TextureFormat))
        return false;
    return DeviceKeepsNonPowerOfTwo(m_MipMap);
}

// Counts levels of the device size, which may exceed the stored size (100 scaled up to 128).
// Walking the texel data needs GetImageMipCount instead.
int Texture2D::GetMipCount() const { return m_MipMap ? CalculateMipCount(m_GLWidth, m_GLHeight, 1) : 1; }

int Texture2D::GetImageMipCount() const { return m_MipMap ? CalculateMipCount(m_Width, m_Height, 1) : 1; }

int Texture2D::GetLevelForSize(int width, int height) const
{
    // Each edge is compared by its rounded-up power of two, and the edge that shrinks more
    // decides: 256 x 256 into 64 x 64 gives 8 - 6 = 2, and so does 64 x 256. Enlarging gives 0.
    // The result is not limited to the levels that exist, so callers must clamp it.
    return std::max({0, TopBitOfNextPowerOfTwo(m_Width) - TopBitOfNextPowerOfTwo(width),
                     TopBitOfNextPowerOfTwo(m_Height) - TopBitOfNextPowerOfTwo(height)});
}

void Texture2D::UpdatePowerOfTwoFlag()
{
    m_PowerOfTwo = IsPowerOfTwoOrZero(m_Width) && IsPowerOfTwoOrZero(m_Height);
    // At this support level an unmipmapped odd size can reach the device unscaled, so the wrap
    // mode is overwritten. Mipmapped textures are scaled to a power of two and keep theirs.
    if (!m_PowerOfTwo && !m_MipMap && g_GraphicsCaps.npotSupport == 1)
        m_TextureSettings.m_WrapMode = 1;
}

void Texture2D::SetDeviceSizeFromStorage()
{
    m_GLWidth = GetDeviceSize(m_Width, m_MipMap, m_TextureFormat);
    m_GLHeight = GetDeviceSize(m_Height, m_MipMap, m_TextureFormat);
    // Texel size follows the device size, not the stored one. The lower bound of 1 avoids dividing
    // by zero for an empty texture.
    SetTexelSize(1.0f / float(std::max(m_GLWidth, 1)), 1.0f / float(std::max(m_GLHeight, 1)));
}

// --- Storage.

bool Texture2D::InitStorage(int width, int height, int32_t format, int32_t flags, int imageCount, void* nativeTexture)
{
    if (width < 0 || width > kMaxSize || height < 0 || height > kMaxSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsLoadableTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    // Sizes are computed in 64 bits so that the limit below sees the true total. Ten unmipmapped
    // 10000 x 10000 RGBA32 images take 4,000,000,000 bytes and fit; eleven take 4,400,000,000 and
    // are refused.
    const uint64_t imageSize = (flags & kStorageMipMap) ? CalculateMipChainSize64(width, height, format,
                                                                                   CalculateMipCount(width, height, 1))
                                                        : CalculateMipChainSize64(width, height, format, 1);
    const uint64_t total = uint64_t(std::max(imageCount, 0)) * imageSize;
    if (imageCount < 0 || total + uint64_t(kMaxBytesPerPixel) > UINT32_MAX)
        return false;

    uint8_t* data = nullptr;
    if (nativeTexture)
    {
        GfxDevice* device = GetGfxDeviceNoCheck();
        if (device)
            device->RegisterNativeTexture(EnsureDeviceTextureID(), device->WrapNativeTexture(nativeTexture));
    }
    else
    {
        // The new buffer is allocated while the old one is still held. A failure therefore leaves
        // the texture as it was, at the price of both being in memory for a moment.
        data = AllocateTextureData(size_t(total), format, true);
        if (!data)
            return false;
    }
    SetImageData(width, height, format, flags, imageCount, uint32_t(imageSize), data);
    return true;
}

// Takes ownership of data, which may be null. Without kStorageKeepPrevious the old buffer is freed
// at once, so data must not be the current m_TexData in that case; with the flag, passing the
// current buffer keeps it.
void Texture2D::SetImageData(int width, int height, int32_t format, int32_t flags, int imageCount,
                             uint32_t imageSize, uint8_t* data)
{
    if (!(flags & kStorageKeepPrevious))
    {
        FreeTextureData(m_TexData);
        m_TexData = nullptr;
        DeleteDeviceTextures();
    }
    else if (m_TexData != data)
    {
        // The previous CPU copy is replaced all the same; only the device
        // textures stay until the next upload.
        FreeTextureData(m_TexData);
    }
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    // Bytes of one image with its mip chain, not of all images: this is the stride between images.
    m_CompleteImageSize = int32_t(imageSize);
    m_TexData = data;
    m_MipMap = (flags & kStorageMipMap) != 0;
    m_StorageFlags = flags;
    m_ImageCount = imageCount;
    // Both calls read the size, format and mip flag assigned above, so they have to come last.
    UpdatePowerOfTwoFlag();
    SetDeviceSizeFromStorage();
}

bool Texture2D::Resize(int width, int height, int32_t format, bool mipmap)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The result has a single image and no storage flag except the mip one, so old texels and
    // device textures are dropped.
    return InitStorage(width, height, format, mipmap ? kStorageMipMap : 0, 1, nullptr);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Both flags are set before the upload, since that is when the CPU copy of an unreadable
        // texture goes. Being unreloadable then stops RestoreOnDevice from looking for texels, and
        // ReleaseFromDevice from deleting the device texture unless forced.
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed textures go up with the mips they have, which avoids the error
    // GenerateMipMapsForAllImages would log.
    if (updateMipmaps && !IsCompressedTextureFormat(m_TextureFormat))
        RegenerateMipsAndUpload();
    else
        UploadKeepingMipMaps();
}

void Texture2D::RegenerateMipsAndUpload()
{
    GenerateMipMapsForAllImages();
    UploadToDevice(false);
}

void Texture2D::UploadKeepingMipMaps() { UploadToDevice(false); }

void Texture2D::GenerateMipMapsForAllImages()
{
    if (!m_TexData || !m_MipMap || m_Width == 0 || m_Height == 0)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    for (int image = 0; image < m_ImageCount; ++image)
        GenerateMipMaps(m_TexData + size_t(image) * size_t(m_CompleteImageSize), m_Width, m_Height, 1,
                        m_TextureFormat);
}

// --- Pixel access.

uint8_t* Texture2D::GetLevelData(int image, int level) const
{
    // Skips whole images, then the levels before the wanted one: level 2 of an 8 x 8 RGBA32 image
    // starts 256 + 64 = 320 bytes in. Nothing is range-checked, so callers validate image, level
    // and m_TexData first.
    return m_TexData + size_t(image) * size_t(m_CompleteImageSize) +
           CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, level);
}

bool Texture2D::GetPixelImage(PixelImage& out, int image, int mip) const
{
    // A texture with an empty edge holds no pixels, whatever its other edge.
    if (!m_TexData || m_Width <= 0 || m_Height <= 0 || IsCompressedTextureFormat(m_TextureFormat) || image < 0 ||
        image >= m_ImageCount || mip < 0 || mip >= GetImageMipCount())
        return false;
    // Edges halve separately and stop at 1: level 2 of an 8 x 2 image is 2 x 1.
    const int width = std::max(1, m_Width >> mip);
    const int height = std::max(1, m_Height >> mip);
    // The view points into m_TexData and dangles once the storage is replaced or freed.
    out = PixelImage(width, height, GetRowBytes(width, m_TextureFormat), m_TextureFormat, GetLevelData(image, mip));
    return !out.IsEmpty();
}

bool Texture2D::ReadMipAsRGBA32(int mip, uint8_t* destination)
{
    PixelImage level;
    if (GetPixelImage(level, 0, mip))
    {
        PixelImage(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, destination)
            .BlitFrom(level, kBlitNoScale);
        return true;
    }
    // GetPixelImage also fails for missing data and bad levels, not just for compressed formats,
    // so the conditions are tested again here.
    if (!m_TexData || !IsCompressedTextureFormat(m_TextureFormat) || mip < 0 || mip >= GetImageMipCount() ||
        m_ImageCount < 1 || m_Width <= 0 || m_Height <= 0)
        return false;
    const int minimum = GetMinimumTextureSize(m_TextureFormat);
    const int levelWidth = std::max(1, m_Width >> mip), levelHeight = std::max(1, m_Height >> mip);
    // With a minimum of 4, a 2 x 2 level is written as 4 x 4, so destination needs 64 bytes rather
    // than 16.
    const int width = std::max(levelWidth, minimum);
    const int height = std::max(levelHeight, minimum);
    // Levels are stored in their own size's bytes, which may be fewer than
    // the decoder reads for the raised or rounded-up size.
    std::vector<uint8_t> blocks;
    if (width % minimum == 0 && height % minimum == 0)
        return DecodeCompressedImageToRGBA32(
            m_TextureFormat,
            GetLevelAsWholeBlocks(m_TextureFormat, GetLevelData(0, mip), levelWidth, levelHeight, width, height, blocks),
            width, height, destination);
    // Sizes that are not a multiple of the minimum are decoded into a larger buffer: a width of 10
    // with a minimum of 4 decodes as 12, and the unscaled blit below leaves out the surplus.
    PixelImageBuffer decoded((width + minimum - 1) / minimum * minimum, (height + minimum - 1) / minimum * minimum,
                             kTexFormatRGBA32);
    const uint8_t* levelBlocks = GetLevelAsWholeBlocks(m_TextureFormat, GetLevelData(0, mip), levelWidth, levelHeight,
                                                       decoded.GetWidth(), decoded.GetHeight(), blocks);
    if (!DecodeCompressedImageToRGBA32(m_TextureFormat, levelBlocks, decoded.GetWidth(), decoded.GetHeight(),
                                       decoded.GetPixels()))
        return false;
    PixelImage(width, height, width * 4, kTexFormatRGBA32, destination).BlitFrom(decoded, kBlitNoScale);
    return true;
}

bool Texture2D::CopyToPixelImage(const PixelImage& destination, int imageIndex)
{
    return ExtractInto(destination, true, imageIndex);
}

bool Texture2D::ExtractInto(const PixelImage& destination, bool scale, int image)
{
    if (!m_TexData)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    if (image < 0 || image >= m_ImageCount || m_Width <= 0 || m_Height <= 0)
        return false;
    // The wanted level may not be stored: 64 x 64 from an unmipmapped 256 x 256 texture asks for
    // level 2 and gets level 0.
    const int level = std::clamp(GetLevelForSize(destination.GetWidth(), destination.GetHeight()), 0,
                                 GetImageMipCount() - 1);
    const int sw = std::max(1, m_Width >> level);
    const int sh = std::max(1, m_Height >> level);
    // Declared outside the branch because source becomes a view into it and is read by the blits
    // at the end.
    PixelImageBuffer decoded;
    PixelImage source;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        decoded.SetSize(std::max(4, (sw + 3) / 4 * 4), std::max(4, (sh + 3) / 4 * 4), kTexFormatRGBA32, false);
        // Unaligned levels of some formats are stored in fewer bytes than their blocks.
        std::vector<uint8_t> blocks;
        const uint8_t* data = GetLevelAsWholeBlocks(m_TextureFormat, GetLevelData(image, level), sw, sh,
                                                    decoded.GetWidth(), decoded.GetHeight(), blocks);
        if (!DecodeCompressedImageToRGBA32(m_TextureFormat, data, decoded.GetWidth(), decoded.GetHeight(),
                                           decoded.GetPixels()))
            return false;
        // Cuts off the texels added by rounding to blocks of 4, so a 5-wide level decoded as 8
        // does not bleed into the scaled result.
        source = decoded.GetSubImage(0, 0, sw, sh);
    }
    else
    {
        source = PixelImage(sw, sh, GetRowBytes(sw, m_TextureFormat), m_TextureFormat, GetLevelData(image, level));
    }
    if (scale)
        destination.BlitFrom(source, kBlitScaleBilinear);
    else
    {
        destination.BlitFrom(source, kBlitNoScale);
        // When a 100 x 100 level goes into a 128 x 128 destination, the blit leaves 28 columns and
        // rows over, which are filled here.
        PadImageEdges(destination, sw, sh);
    }
    return true;
}

// --- Device.

TextureID Texture2D::GetPaddedTextureID() const
{
    return m_IsPaddedUploaded ? m_PaddedTextureID : m_DeviceTextureID;
}

void Texture2D::DeleteDeviceTextures()
{
    // The device may already be gone; the flags are cleared even so, and the IDs stay reserved for
    // the next upload.
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (m_IsUploaded)
    {
        if (device)
            device->DeleteTexture(m_DeviceTextureID);
        m_IsUploaded = false;
    }
    if (m_IsPaddedUploaded)
    {
        // GetPaddedTextureID returns the padded ID only while m_IsPaddedUploaded is set, so the
        // flag must be cleared after this call; otherwise the main ID would be deleted instead.
        if (device)
            device->DeleteTexture(GetPaddedTextureID());
        m_IsPaddedUploaded = false;
    }
}

void Texture2D::ApplySamplerSettings()
{
    const int colorSpace = GetDeviceColorSpace();
    ApplySettingsToTexture(m_DeviceTextureID, GetDimension(), m_MipMap, colorSpace);
    if (m_IsPaddedUploaded)
        ApplySettingsToTexture(m_PaddedTextureID, GetDimension(), m_MipMap, colorSpace);
    ApplyMipBiasToTexEnvs();
}

void Texture2D::ReleaseFromDevice(bool force)
{
    // Unreloadable textures are spared unless forced, because RestoreOnDevice does nothing for
    // them.
    if (!m_IsUnreloadable || force)
        DeleteDeviceTextures();
}

void Texture2D::RestoreOnDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData || m_IsReadable)
    {
        UploadToDevice(true);
        return;
    }
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return;
    // Rereading the object would replace sampler settings changed since it was loaded, so they are
    // saved, put back and applied to the device again.
    const GLTextureSettings saved = m_TextureSettings;
    manager->ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySamplerSettings();
}

void Texture2D::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // A texture just created from code may have no texels yet; uploading it would only log an
    // error. Mode 0 is treated the same way.
    if ((mode & ~kAwakeCreatedFromCodeBit) == 0 && !m_TexData)
        return;
    if ((mode & kAwakeThreadedBit) && m_IsUploaded)
        return;
    UploadToDevice(false);
}
