// Texture2D's serialized form.
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Textures/Texture2D_Local.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>

namespace
{
// Meta flag of the storage fields that only the importer sets.
constexpr uint32_t kMetaNotEditable = 0x10;
} // namespace

// One field list serves reading and writing, so the order of these calls is the data layout:
// moving, adding or dropping one changes how stored textures are read.
template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kMetaNotEditable);
    transfer.Transfer(m_Height, "m_Height", kMetaNotEditable);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kMetaNotEditable);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", kMetaHidden);
    transfer.Transfer(m_MipMap, "m_MipMap", kMetaNotEditable);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kMetaNotEditable);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", kMetaNotEditable);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaHidden);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // Reading comes after the whole field list because ReadImageData judges the byte count against
    // the edges, format and image fields just filled.
    if constexpr (TransferFunction::IsReading())
    {
        ReadImageData(transfer);
    }
    else
    {
        // Stays 0 without texels, so a null m_TexData is never paired with a positive count. Six
        // images of 1024 bytes write 6144.
        uint32_t byteCount = 0;
        if (m_TexData && m_ImageCount > 0 && m_CompleteImageSize > 0)
            byteCount = uint32_t(m_ImageCount) * uint32_t(m_CompleteImageSize);
        transfer.TransferTypeless(byteCount, "image data", kMetaHidden);
        transfer.TransferTypelessData(byteCount, m_TexData);
    }
}

void Texture2D::ReadImageData(StreamReadTransfer& transfer)
{
    uint32_t byteCount = 0;
    transfer.TransferTypeless(byteCount, "image data", kMetaHidden);
    // The old texels go before the checks, because the fields already describe the new image and
    // would no longer match them.
    FreeTextureData(m_TexData);
    m_TexData = nullptr;
    DeleteDeviceTextures();

    // Everything below is bounded by what the file holds: byteCount is never
    // more than the bytes left, and nothing larger than it is allocated.
    bool valid = true;
    // The range and format checks come first so that the mip chain size below is computed only
    // from bounded edges and a loadable format.
    if (m_Width < 0 || m_Width > kMaxSize || m_Height < 0 || m_Height > kMaxSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        valid = false;
    }
    else if (!IsLoadableTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        valid = false;
    }
    // 64 bits hold the product of two 32-bit fields: 65536 images of 65536 bytes would wrap to 0
    // in 32 bits and pass the check.
    uint64_t needed = 0;
    if (valid)
    {
        const int levels = m_MipMap ? CalculateMipCount(m_Width, m_Height, 1) : 1;
        // The least one image may occupy. A 4 x 4 RGBA32 texture with mips has 64 + 16 + 4 = 84
        // bytes, so two images need at least 168.
        const uint64_t chain = CalculateMipChainSize64(m_Width, m_Height, m_TextureFormat, levels);
        const bool hasPixels = m_Width > 0 && m_Height > 0;
        needed = uint64_t(std::max(m_ImageCount, 0)) * uint64_t(std::max(m_CompleteImageSize, 0));
        // Images of no bytes still count: more of them than the file has
        // bytes (beyond a cube map's six) describe nothing real.
        const bool tooManyImages = m_ImageCount > 6 && uint64_t(m_ImageCount) > byteCount;
        if (m_ImageCount < 0 || m_CompleteImageSize < 0 || uint64_t(m_CompleteImageSize) < chain ||
            (hasPixels && m_ImageCount < 1) || needed > byteCount || tooManyImages)
        {
            ErrorStringObject(FormatString("Texture '%s' has %u bytes of image data for %d images of %d bytes; its "
                                           "size, format and mip chain need %llu bytes per image",
                                           GetName(), byteCount, m_ImageCount, m_CompleteImageSize,
                                           static_cast<unsigned long long>(chain)),
                              GetInstanceID());
            valid = false;
        }
    }
    if (valid)
        m_TexData = AllocateTextureData(size_t(needed), m_TextureFormat, false);
    if (m_TexData)
    {
        // The check above guarantees needed <= byteCount, so the narrowing and the subtraction
        // cannot wrap. Skipping the surplus leaves the stream just behind the image data.
        transfer.GetCachedReader().ReadDirect(m_TexData, size_t(needed));
        transfer.TransferTypelessData(byteCount - uint32_t(needed), nullptr);
    }
    else
    {
        // The texture keeps no image: nothing describes data that is not there.
        transfer.TransferTypelessData(byteCount, nullptr);
        // Reached by a failed allocation as well as by rejected fields.
        m_Width = 0;
        m_Height = 0;
        m_CompleteImageSize = 0;
        m_ImageCount = 0;
    }
    // Done last on both paths, so that the derived state follows the final edges, including the
    // zeros of a dropped image.
    SetDeviceSizeFromStorage();
    UpdatePowerOfTwoFlag();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Texture2D)
