// Texture2D's upload: preparing the device images and handing them over.
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D_Local.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

// One image set as the device receives it; owned unless it is the texel data.
struct Texture2DDeviceImage
{
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int32_t format = 0;
    // Bytes of one image with all its levels, which is also the distance from one image to the
    // next in pixels.
    uint32_t imageSize = 0;
    // False when pixels points into the texture's own m_TexData, which Release must leave alone.
    bool owned = false;
};

namespace
{
bool HasFourByFourBlocks(int32_t format)
{
    // Compressed formats whose images are rows of 4 x 4 blocks (padded copies
    // exist only for them).
    return GetTextureFormatBlockSize(format) == 4 || format == kTexFormatASTC_4x4 ||
           format == kTexFormatASTC_4x4_SET2;
}
} // namespace

// Turns the stored texels into the two images UploadToDevice sends: Prepare either lends the
// storage itself or builds copies at device size, FillLevel fills those copies level by level, and
// Release frees only what was allocated. The caller must release both images after the upload.
class Texture2DUploader
{
public:
    explicit Texture2DUploader(Texture2D& texture) : m_Texture(texture) {}

    // The main and padded images (Texture2D's preparation rules).
    void Prepare(Texture2DDeviceImage& main, Texture2DDeviceImage& padded)
    {
        Texture2D& t = m_Texture;
        if (t.m_TextureDimension != kTexDim2D)
            t.m_TextureDimension = kTexDim2D;
        const int block = GetTextureFormatBlockSize(t.m_TextureFormat);
        // Both edges must be whole blocks: with 4 x 4 blocks a width of 6 leaves 2 over, so the
        // storage cannot go up as it is.
        const bool blockAligned = t.m_Width % block == 0 && t.m_Height % block == 0;
        if (blockAligned && (t.m_PowerOfTwo || t.KeepsNonPowerOfTwoSize()))
        {
            // No copy is needed here, so both results alias m_TexData and neither is owned.
            main = TexelData();
            padded = main;
            t.SetTexelSize(1.0f / float(t.m_Width), 1.0f / float(t.m_Height));
            return;
        }
        const bool compressed = IsCompressedTextureFormat(t.m_TextureFormat);
        Texture2DDeviceImage scaled;
        // Scaling produces new pixel values, so a compressed texture gets its scaled copy in
        // RGBA32 instead of its own format. Mode 6 never uses a scaled copy and skips the cost.
        if (t.m_LightmapFormat != 6)
            scaled = MakeImage(compressed ? kTexFormatRGBA32 : t.m_TextureFormat);
        Texture2DDeviceImage paddedCopy;
        // For other compressed formats paddedCopy keeps null pixels, which the loop and the upload
        // both test.
        if (!compressed || HasFourByFourBlocks(t.m_TextureFormat))
            paddedCopy = MakeImage(t.m_TextureFormat);
        const int mipCount = t.GetMipCount();
        for (int image = 0; image < t.m_ImageCount; ++image)
        {
            for (int level = 0; level < mipCount; ++level)
            {
                // Null when the copy was not wanted or its allocation failed; the other copy is
                // still filled.
                if (scaled.pixels)
                    FillLevel(scaled, image, level, true);
                if (paddedCopy.pixels)
                    FillLevel(paddedCopy, image, level, false);
            }
        }
        if (t.m_LightmapFormat == 6)
        {
            // Copying the struct copies the pointer and the owned mark, so the local paddedCopy
            // must not be released too. The padded result only borrows the storage, which leaves
            // one owner for the block.
            main = paddedCopy.pixels ? paddedCopy : TexelData();
            padded = TexelData();
        }
        else
        {
            main = scaled;
            padded = paddedCopy;
        }
    }

    static void Release(Texture2D& texture, Texture2DDeviceImage& image)
    {
        if (image.owned)
            texture.FreeTextureData(image.pixels);
        // Clearing the struct drops the pointer and the mark, so a second Release does nothing.
        image = Texture2DDeviceImage();
    }

private:
    Texture2DDeviceImage TexelData() const
    {
        Texture2DDeviceImage image;
        image.pixels = m_Texture.m_TexData;
        image.width = m_Texture.m_Width;
        image.height = m_Texture.m_Height;
        image.format = m_Texture.m_TextureFormat;
        image.imageSize = uint32_t(m_Texture.m_CompleteImageSize);
        return image;
    }

    Texture2DDeviceImage MakeImage(int32_t format) const
    {
        const Texture2D& t = m_Texture;
        Texture2DDeviceImage image;
        image.format = format;
        // The size is worked out for the target format, which for a scaled copy can differ from
        // the texture's.
        image.width = Texture2D::GetDeviceSize(t.m_Width, t.m_MipMap, format);
        image.height = Texture2D::GetDeviceSize(t.m_Height, t.m_MipMap, format);
        image.imageSize = t.m_MipMap ? CalculateFullMipChainSize(image.width, image.height, format)
                                     : CalculateImageSize(image.width, image.height, format);
        // One block holds all images back to back. A 4 x 4 RGBA32 chain of 84 bytes for 2 images
        // takes 168.
        image.pixels = t.AllocateTextureData(size_t(image.imageSize) * size_t(t.m_ImageCount), format, false);
        image.owned = image.pixels != nullptr;
        return image;
    }

    void FillLevel(Texture2DDeviceImage& target, int image, int level, bool scale)
    {
        Texture2D& t = m_Texture;
        // Prepare loops over the texture's level count, but the target has its own edges and maybe
        // fewer levels; writing past its last one would run into the next image.
        if (level >= (t.m_MipMap ? CalculateMipCount(target.width, target.height, 1) : 1))
            return;
        // Edges stop at 1: level 3 of a 16 x 4 target is 2 x 1.
        const int w = std::max(1, target.width >> level);
        const int h = std::max(1, target.height >> level);
        const size_t levelSize = CalculateImageSize(w, h, target.format);
        // Skips the earlier images and then the larger levels. In a 4 x 4 RGBA32 target with mips,
        // level 1 of image 2 starts at 2 * 84 + 64 = 232.
        uint8_t* start = target.pixels + CalculateMipChainSize(target.width, target.height, target.format, level) +
                         size_t(image) * target.imageSize;
        bool filled;
        if (!scale && IsCompressedTextureFormat(target.format))
        {
            // Blocks are copied without decoding, so the source is the stored level matching the
            // wanted size, clamped to the levels the image really has.
            const int source = std::clamp(t.GetLevelForSize(w, h), 0, t.GetImageMipCount() - 1);
            const int sw = std::max(1, t.m_Width >> source), sh = std::max(1, t.m_Height >> source);
            // Must outlive the copy below, since from may point into it.
            std::vector<uint8_t> padded;
            const uint8_t* from = GetLevelAsWholeBlocks(target.format, t.GetLevelData(image, source), sw, sh, sw, sh,
                                                        padded);
            filled = CopyBlockImage(target.format, from, sw, sh, start, w, h, true);
        }
        else
        {
            // The PixelImage wraps start, so the extraction writes straight into the target.
            filled = t.ExtractInto(PixelImage(w, h, GetRowBytes(w, target.format), target.format, start), scale, image);
        }
        // A level nothing could fill (a format without a decoder) goes up as zeros.
        if (!filled)
            std::memset(start, 0, levelSize);
    }

    Texture2D& m_Texture;
};

// Prepares the images, sends the main one and, if the device size differs from the stored size,
// the padded one, then drops the CPU texels of a texture that is not readable.
void Texture2D::UploadToDevice(bool fullReupload)
{
    if (!m_TexData)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    // Also protects the remainders and reciprocals in Prepare from zero edges.
    if (m_Width == 0 || m_Height == 0)
        return;
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    EnsureDeviceTextureID();
    if (!m_PaddedTextureID.IsValid())
        m_PaddedTextureID = CreateDeviceTextureID();

    Texture2DUploader uploader(*this);
    Texture2DDeviceImage main, padded;
    uploader.Prepare(main, padded);
    // In this mode the device image has the size of main, so the device size and texel size are
    // taken from it before anything is sent.
    if (m_LightmapFormat == 6)
    {
        m_GLWidth = main.width;
        m_GLHeight = main.height;
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    }
    // Null if the copy could not be allocated; m_IsUploaded then keeps its value.
    if (main.pixels)
    {
        const int mipCount = GetMipCount();
        // Keeps at least the smallest level: with 5 levels and 7 to skip, the base level is 4.
        const int baseLevel = std::max(0, std::min(GetSkippedMipLevels(), mipCount - 1));
        const int colorSpace = GetDeviceColorSpace();
        const uint32_t storageFlag = (m_StorageFlags & kStorageUploadFlag) ? 2u : 0u;
        // Bit 0 is set for a full or first upload, so m_IsUploaded may only be raised after this
        // call.
        device->UploadTexture2D(m_DeviceTextureID, TextureDimension(GetDimension()), main.pixels, int(main.imageSize),
                                main.width, main.height, main.format, mipCount,
                                ((fullReupload || !m_IsUploaded) ? 1u : 0u) | storageFlag, baseLevel, m_LightmapFormat,
                                colorSpace);
        ApplySettingsToTexture(m_DeviceTextureID, GetDimension(), m_MipMap, colorSpace);
        m_IsUploaded = true;
        if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != 6 && padded.pixels)
        {
            // Remembers the state before the flag is raised, as the upload below needs to know
            // whether it is the first.
            const bool firstPadded = !m_IsPaddedUploaded;
            m_IsPaddedUploaded = true;
            device->UploadTexture2D(GetPaddedTextureID(), TextureDimension(GetDimension()), padded.pixels,
                                    int(padded.imageSize), padded.width, padded.height, padded.format, mipCount,
                                    ((fullReupload || firstPadded) ? 1u : 0u) | storageFlag, baseLevel,
                                    m_LightmapFormat, colorSpace);
            ApplySettingsToTexture(GetPaddedTextureID(), GetDimension(), m_MipMap, colorSpace);
        }
    }
    // Comes before the storage is freed, so no image is left pointing at freed texels.
    Texture2DUploader::Release(*this, main);
    Texture2DUploader::Release(*this, padded);
    // Another upload then needs the texels loaded again. The zero size also makes Transfer write
    // an empty image block.
    if (!m_IsReadable)
    {
        FreeTextureData(m_TexData);
        m_TexData = nullptr;
        m_CompleteImageSize = 0;
    }
}
