/*
 * Turns one level of a block-compressed texture into packed RGBA32 by routing the format to the
 * DXT, ETC2 or PVRTC decoder. The checks run in a fixed order, format, PVRTC edges, empty sizes,
 * then null pointers, and the destination is written only after they pass. DXT images are walked
 * here because their decoder handles single blocks; the other families take the whole image in one
 * call.
 */
#include "Runtime/Textures/CompressedImageDecoding.h"

#include "Runtime/Textures/DXTDecoding.h"
#include "Runtime/Textures/ETC2Decoding.h"
#include "Runtime/Textures/PVRTCDecoding.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstring>

namespace
{
// Blocks left to right, top to bottom, ceil(width / 4) x ceil(height / 4) of
// them; texels outside the destination are dropped.
void DecodeDXTImage(int32_t format, const uint8_t* source, int width, int height, uint8_t* destination,
                    int destinationWidth, int destinationHeight)
{
    const int blockBytes = GetDXTBlockBytes(format);
    uint8_t texels[64];
    for (int by = 0; by < height; by += 4)
    {
        for (int bx = 0; bx < width; bx += 4)
        {
            // Blocks beyond the destination are decoded too, which keeps source in step with the
            // block grid.
            DecodeDXTBlock(format, source, texels);
            source += blockBytes;
            // With a destination 6 wide, bx 4 leaves 2 columns and bx 8 gives -2. The columns > 0
            // test then stops the copy before the negative count becomes a huge size_t.
            const int columns = destinationWidth - bx < 4 ? destinationWidth - bx : 4;
            for (int row = 0; row < 4 && by + row < destinationHeight && columns > 0; ++row)
                std::memcpy(destination + (size_t(by + row) * size_t(destinationWidth) + size_t(bx)) * 4,
                            texels + row * 16, size_t(columns) * 4);
        }
    }
}
} // namespace

bool DecodeCompressedTextureLevel(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                  int destinationHeight, uint32_t* destination)
{
    // The range test here and the 2-bit flag passed to DecodePVRTCImage both depend on the order
    // of the PVRTC enum values.
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    const bool known = pvrtc || IsDXTTextureFormat(format) || format == kTexFormatETC2_RGB ||
                       format == kTexFormatETC2_RGBA1 || format == kTexFormatETC2_RGBA8;
    if (!known)
        return false;
    // PVRTC blocks are addressed by wrapping within power-of-two edges;
    // other sizes would read outside the level.
    if (pvrtc && ((width & (width - 1)) != 0 || (height & (height - 1)) != 0))
        return false;
    // An empty level has nothing to decode; missing memory for a real one is a failure.
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return true;
    // Tested after the empty sizes, so null pointers with an empty level still succeed.
    if (!source || !destination)
        return false;
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        DecodePVRTCImage(source, width, height, format <= kTexFormatPVRTC_RGBA2, out, destinationWidth,
                         destinationHeight);
        break;
    case kTexFormatETC2_RGB:
        DecodeETC2RGBImage(out, source, width, height, destinationWidth, destinationHeight);
        break;
    case kTexFormatETC2_RGBA1:
        DecodeETC2RGBA1Image(out, source, width, height, destinationWidth, destinationHeight);
        break;
    case kTexFormatETC2_RGBA8:
        DecodeETC2RGBA8Image(out, source, width, height, destinationWidth, destinationHeight);
        break;
    default:
        // Only DXT formats get here, since the known test has turned away the rest.
        DecodeDXTImage(format, source, width, height, out, destinationWidth, destinationHeight);
        break;
    }
    return true;
}

bool DecodeCompressedImageToRGBA32(int32_t format, const uint8_t* source, int width, int height,
                                   uint8_t* destination)
{
    return DecodeCompressedTextureLevel(format, width, height, source, width, height,
                                        reinterpret_cast<uint32_t*>(destination));
}
