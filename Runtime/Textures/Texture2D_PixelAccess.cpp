// Texel reads and writes of Texture2D for scripts, on the CPU copy.

#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Textures/DXTDecoding.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Image/UnitToByte.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cmath>
#include <cstring>

namespace
{
// Reads and writes single texels, blocks of texels and filtered samples in the CPU copy,
// converting between stored bytes and float colours. SetPixel goes through WriteTexel and
// SetPixels through WritePixelBlock, and both end in StoreTexel; GetPixelBilinear goes through
// SampleBilinear to LoadTexel. The public calls check readability and the image index first, a
// refused write changes nothing, and a refused read returns white. Nothing here uploads to the
// device.
constexpr const char* kWriteFormatMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
constexpr const char* kReadFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const ColorRGBA kPixelAccessWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Brings a coordinate into 0 to size - 1, either by clamping to the edge or by repeating. An empty
// size gives 0.
int FoldTexelCoordinate(int coordinate, int size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (coordinate >= 0 && coordinate < size)
        return coordinate;
    if (clamp)
        return coordinate < 0 ? 0 : size - 1;
    // 64 bits keep the sum below from overflowing for extreme coordinates.
    int64_t c = coordinate;
    // In C++ the remainder of a negative number is negative or zero, so enough whole sizes are
    // added first: -5 with size 4 becomes -5 + 2 * 4 = 3.
    if (c < 0)
        c += (1 - c / size) * int64_t(size);
    return int(c % size);
}

unsigned ChannelToBits(float c, int maximum)
{
    // Written as a negated comparison so that NaN also gives 0.
    if (!(c >= 0.0f))
        return 0;
    if (c > 1.0f)
        return unsigned(maximum);
    // Rounds to the nearest step: 0.5 with maximum 31 gives 15.5 + 0.5 = 16.
    return unsigned(c * float(maximum) + 0.5f);
}

// False for formats not written.
bool StoreTexel(uint8_t* texel, int32_t format, const ColorRGBA& colour)
{
    // The bytes are stored in the order the format names them. Alpha8 keeps only alpha, while
    // RGB24 and RGB565 drop it.
    switch (format)
    {
    case kTexFormatAlpha8:
        texel[0] = UnitFloatToByte(colour.a);
        return true;
    case kTexFormatRGB24:
        texel[0] = UnitFloatToByte(colour.r);
        texel[1] = UnitFloatToByte(colour.g);
        texel[2] = UnitFloatToByte(colour.b);
        return true;
    case kTexFormatRGBA32:
        texel[0] = UnitFloatToByte(colour.r);
        texel[1] = UnitFloatToByte(colour.g);
        texel[2] = UnitFloatToByte(colour.b);
        texel[3] = UnitFloatToByte(colour.a);
        return true;
    case kTexFormatARGB32:
        texel[0] = UnitFloatToByte(colour.a);
        texel[1] = UnitFloatToByte(colour.r);
        texel[2] = UnitFloatToByte(colour.g);
        texel[3] = UnitFloatToByte(colour.b);
        return true;
    case kTexFormatRGB565: {
        // Red takes the top 5 bits, green 6, blue the low 5, and the low byte is stored first:
        // pure red is 0xF800, stored as 00 F8.
        const unsigned value =
            (ChannelToBits(colour.r, 31) << 11) | (ChannelToBits(colour.g, 63) << 5) | ChannelToBits(colour.b, 31);
        texel[0] = uint8_t(value);
        texel[1] = uint8_t(value >> 8);
        return true;
    }
    default:
        return false;
    }
}

// Has to list exactly the formats that StoreTexel handles, because the callers test here and then
// ignore StoreTexel's result.
bool IsWritableTexelFormat(int32_t format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32 || format == kTexFormatRGB565;
}

float ByteToChannel(uint8_t b)
{
    return float(b) / 255.0f;
}

// The texel at folded (x, y); false for formats not read.
bool LoadTexel(const uint8_t* pixels, int width, int32_t format, int x, int y, ColorRGBA& out)
{
    if (IsDXTTextureFormat(format))
    {
        // A partly filled block at the right edge still counts, hence the rounding up. At width
        // 10, texel (5, 6) is in block 1 + 1 * 3 = 4.
        const size_t block = size_t(x / 4) + size_t(y / 4) * size_t((width + 3) / 4);
        uint8_t decoded[64];
        DecodeDXTBlock(format, pixels + block * size_t(GetDXTBlockBytes(format)), decoded);
        // The decoded block holds 16 RGBA texels of 4 bytes, row by row; (5, 6) is texel 2 * 4 + 1
        // = 9, at byte 36. The whole block is decoded for each texel read.
        const uint8_t* t = decoded + ((y % 4) * 4 + (x % 4)) * 4;
        out = ColorRGBA(ByteToChannel(t[0]), ByteToChannel(t[1]), ByteToChannel(t[2]), ByteToChannel(t[3]));
        return true;
    }
    const size_t rowBytes = size_t(GetRowBytes(width, format));
    switch (format)
    {
    case kTexFormatAlpha8:
        // Alpha8 has no colour, so it reads as white with the stored alpha.
        out = ColorRGBA(1.0f, 1.0f, 1.0f, ByteToChannel(pixels[size_t(y) * rowBytes + size_t(x)]));
        return true;
    case kTexFormatRGB24: {
        const uint8_t* t = pixels + size_t(y) * rowBytes + size_t(x) * 3;
        out = ColorRGBA(ByteToChannel(t[0]), ByteToChannel(t[1]), ByteToChannel(t[2]), 1.0f);
        return true;
    }
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32: {
        const uint8_t* t = pixels + size_t(y) * rowBytes + size_t(x) * 4;
        if (format == kTexFormatRGBA32)
            out = ColorRGBA(ByteToChannel(t[0]), ByteToChannel(t[1]), ByteToChannel(t[2]), ByteToChannel(t[3]));
        else if (format == kTexFormatARGB32)
            out = ColorRGBA(ByteToChannel(t[1]), ByteToChannel(t[2]), ByteToChannel(t[3]), ByteToChannel(t[0]));
        else
            out = ColorRGBA(ByteToChannel(t[2]), ByteToChannel(t[1]), ByteToChannel(t[0]), ByteToChannel(t[3]));
        return true;
    }
    default:
        return false;
    }
}

// floor, as the sampler takes it; far-out and non-finite positions are
// pulled in so the integer conversion stays defined.
int SampleFloor(float value, float& fraction)
{
    if (!std::isfinite(value))
        value = 0.0f;
    value = std::fmax(std::fmin(value, 1.0e9f), -1.0e9f);
    // Conversion to int truncates towards zero, so negative values are first moved down by just
    // under 1: -0.25 gives -1 with a fraction of 0.75.
    const int whole = value < 0.0f ? int(value - 0.99999994f) : int(value);
    fraction = value - float(whole);
    return whole;
}
} // namespace

// The data pointer alone decides; m_IsReadable only selects which message explains the refusal.
bool Texture2D::CheckReadable() const
{
    if (m_TexData)
        return true;
    if (m_IsReadable)
        ErrorString(FormatString("Texture '%s' has no data", GetName()));
    else
        ErrorString(FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                 "You can make the texture readable in the Texture Import Settings.",
                                 GetName()));
    return false;
}

// The format is tested before the empty view, so an unsupported format is reported even when
// there's nothing to write. Coordinates outside the image are folded back in, not refused.
void Texture2D::WriteTexel(const PixelImage& view, int x, int y, bool clamp, const ColorRGBA& colour)
{
    if (!IsWritableTexelFormat(view.GetFormat()))
    {
        ErrorString(kWriteFormatMessage);
        return;
    }
    if (view.IsEmpty())
        return;
    x = FoldTexelCoordinate(x, view.GetWidth(), clamp);
    y = FoldTexelCoordinate(y, view.GetHeight(), clamp);
    const int bytes = GetBytesPerPixel(view.GetFormat());
    StoreTexel(view.GetPixels() + size_t(y) * size_t(view.GetRowBytes()) + size_t(x) * size_t(bytes),
               view.GetFormat(), colour);
}

void Texture2D::SetPixel(int image, int x, int y, const ColorRGBA& colour)
{
    if (!CheckReadable())
        return;
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorString(FormatString("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    PixelImage view;
    if (!GetPixelImage(view, image, 0))
    {
        // Compressed formats get the format message here, since WriteTexel and its own test are
        // never reached.
        ErrorString(IsCompressedTextureFormat(m_TextureFormat) ? kWriteFormatMessage
                                                               : "Unable to retrieve image reference");
        return;
    }
    // Any wrap mode other than 0 is treated as clamp.
    WriteTexel(view, x, y, m_TextureSettings.m_WrapMode != 0, colour);
}

// Every check comes before the first write, so a refused block leaves all texels unchanged. Unlike
// WriteTexel, it doesn't fold coordinates: the rectangle must lie inside the level.
void Texture2D::WritePixelBlock(uint8_t* pixels, int width, int height, int32_t format, int x, int y,
                                int blockWidth, int blockHeight, int colourCount, const ColorRGBA* colours)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kWriteFormatMessage);
        return;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return;
    }
    // The product is taken in 64 bits so that large block sizes can't overflow and pass the test.
    // Extra colours are allowed and ignored.
    if (int64_t(colourCount) < int64_t(blockWidth) * blockHeight || !colours)
    {
        ErrorString("Array size must be at least width*height");
        return;
    }
    // A block may touch the far edge: at width 16 and x = 12, a block 4 wide passes and one 5 wide
    // is refused.
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return;
    }
    if (!IsWritableTexelFormat(format))
    {
        ErrorString(kWriteFormatMessage);
        return;
    }
    const size_t rowBytes = size_t(GetRowBytes(width, format));
    const size_t bytes = size_t(GetBytesPerPixel(format));
    for (int r = 0; r < blockHeight; ++r)
    {
        // The first row of colours goes to row y, and the following ones to increasing rows.
        uint8_t* row = pixels + size_t(y + r) * rowBytes + size_t(x) * bytes;
        for (int c = 0; c < blockWidth; ++c)
            StoreTexel(row + size_t(c) * bytes, format, colours[size_t(r) * size_t(blockWidth) + size_t(c)]);
    }
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colourCount, const ColorRGBA* colours,
                          int mip, int image)
{
    // An empty block is a silent no-op, while a negative size goes on to the error in
    // WritePixelBlock.
    if (blockWidth == 0 || blockHeight == 0 || !CheckReadable())
        return;
    if (mip < 0 || mip >= GetMipCount() || mip >= GetImageMipCount())
    {
        ErrorString("Invalid mip level");
        return;
    }
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorString(
            FormatString("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    // Level edges are halved per mip but never fall below 1: 256 x 4 at mip 3 is 32 x 1.
    WritePixelBlock(GetLevelData(image, mip), std::max(1, m_Width >> mip), std::max(1, m_Height >> mip),
                    m_TextureFormat, x, y, blockWidth, blockHeight, colourCount, colours);
}

// Blends the texel at the floor of the scaled position with its neighbours in x, in y and in both.
// No half-texel offset is applied, so u = 0.5 at width 4 gives texel 2 exactly.
ColorRGBA Texture2D::SampleBilinear(const uint8_t* pixels, int width, int height, int32_t format, bool clamp,
                                    float u, float v)
{
    // This list matches what LoadTexel can read, which is why its result may be ignored in the
    // loop below.
    const bool readable = IsDXTTextureFormat(format) || format == kTexFormatAlpha8 || format == kTexFormatRGB24 ||
                          format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatBGRA32;
    if (!readable)
    {
        ErrorString(kReadFormatMessage);
        return kPixelAccessWhite;
    }
    if (!pixels || width <= 0 || height <= 0)
        return kPixelAccessWhite;
    float tx = 0.0f, ty = 0.0f;
    const int x0 = SampleFloor(u * float(width), tx);
    const int y0 = SampleFloor(v * float(height), ty);
    ColorRGBA c[4];
    for (int i = 0; i < 4; ++i)
    {
        // Bit 0 of i steps in x and bit 1 in y. Each neighbour is folded separately: at width 4
        // and u = 0.9, x0 is 3 and its neighbour 4 becomes 0 when repeating or 3 when clamping.
        const int x = FoldTexelCoordinate(x0 + (i & 1), width, clamp);
        const int y = FoldTexelCoordinate(y0 + (i >> 1), height, clamp);
        LoadTexel(pixels, width, format, x, y, c[i]);
    }
    // Each of the two rows is blended in x with tx first, then the results are blended in y with
    // ty.
    return (c[0] * (1.0f - tx) + c[1] * tx) * (1.0f - ty) + (c[2] * (1.0f - tx) + c[3] * tx) * ty;
}

// Samples level 0 only, with the texture's wrap mode deciding how positions outside 0 to 1 are
// folded.
ColorRGBA Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckReadable())
        return kPixelAccessWhite;
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorString(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                 m_ImageCount - 1));
        return kPixelAccessWhite;
    }
    return SampleBilinear(GetLevelData(image, 0), m_Width, m_Height, m_TextureFormat,
                          m_TextureSettings.m_WrapMode != 0, u, v);
}
