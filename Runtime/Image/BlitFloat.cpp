// The floating-point side of the blitter: 8-bit layouts to and from float
// and half layouts, float and half between each other, and bilinear scaling
// of 128-bit float layouts. Integer layouts whose channels are not whole
// bytes go through a BGRA32 intermediate.

#include "Runtime/Image/BlitFloat.h"

#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageBuffer.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/UnitToByte.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/HalfConversionTable.h"

#include <algorithm>
#include <cstring>

namespace
{
// Logged when scaling is asked of a layout the float scaler cannot take. The destination is then
// left as it was.
constexpr const char* kFloatOnlyMessage = "Bilinear floating-point blitter is only supported for RGBA float formats";
constexpr const char* kFloatLayoutsMessage =
    "Bilinear floating-point blitter is not supported for different pixel formats";
// Multiplying by this can differ in the last bit from dividing by 255, which the luminance path of
// ConvertBytesToFloat does, so swapping one form for the other can change results.
constexpr float kByteToFloat = 1.0f / 255.0f;

// Widens a half by moving its sign, rebiasing its exponent from 15 to 127 and shifting its
// mantissa up 13 bits: 0x3C00 has exponent 15, which becomes 127, or 1.0. Exponent 31 maps to
// infinity or NaN with the mantissa bits kept.
float FloatBlitHalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            // A subnormal half is a normal float, so the mantissa is shifted until its leading bit
            // reaches bit 10. For 0x0200 one shift leaves e at 0 and the exponent at 112, which is
            // 2^-15. The loop ends because the mantissa is not zero here.
            int e = -1;
            do
            {
                ++e;
                mantissa <<= 1;
            } while (!(mantissa & 0x400));
            bits = sign | (uint32_t(127 - 15 - e) << 23) | ((mantissa & 0x3FF) << 13);
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint16_t FloatBlitFloatToHalf(float value)
{
    // Negative zero also compares equal to 0, so both zeros are stored as positive zero.
    if (value == 0.0f)
        return 0;
    return FloatToHalf(value);
}

float FloatBlitLuminance(float r, float g, float b)
{
    // The grouping sets how the sum rounds. ConvertBytesToFloat adds its terms in the same
    // grouping.
    return 0.299f * r + (0.587f * g + 0.114f * b);
}

// Component index of a float or half channel (its mask's bit), -1 when absent.
int FloatComponent(uint32_t mask)
{
    // Without this test a zero mask would never end the loop below. A mask of 4 gives component 2,
    // at byte 4 of a half pixel or byte 8 of a float pixel.
    if (!mask)
        return -1;
    int k = 0;
    while (!(mask & (1u << k)))
        ++k;
    return k;
}

uint32_t ChannelMask(const PixelFormat& f, int channel)
{
    switch (channel)
    {
    case kPixelChannelBlue: return f.blueMask;
    case kPixelChannelGreen: return f.greenMask;
    case kPixelChannelRed: return f.redMask;
    default: return f.alphaMask;
    }
}

// The five layouts the byte converters read and write directly (BGRA32's
// ARGB8888, ARGB32, BGR24's RGB888, RGB24 and L8); every other integer layout
// goes through the ARGB8888 intermediate, so Alpha8 converts as (0, 0, 0, a)
// just as the integer blitter makes it.
bool IsByteLayout(const PixelFormat& f)
{
    if (!f.IsInteger())
        return false;
    // Built on the first call and shared afterwards; C++ makes this initialization safe when
    // several threads arrive at once.
    static const PixelFormat kLayouts[] = {
        GetPixelFormatForTextureFormat(kTexFormatBGRA32), GetPixelFormatForTextureFormat(kTexFormatARGB32),
        GetPixelFormatForTextureFormat(kTexFormatBGR24), GetPixelFormatForTextureFormat(kTexFormatRGB24),
        GetL8PixelFormat()};
    for (const PixelFormat& layout : kLayouts)
    {
        if (PixelFormatEquals(f, layout))
            return true;
    }
    return false;
}

// The four channels of one float/half pixel in PixelChannel order (blue or
// luminance, green, red, alpha); absent ones read 1.
void ReadFloatPixel(const PixelFormat& f, const uint8_t* pixel, float out[4])
{
    // The component index comes from the layout's masks, so out has one fixed order whatever the
    // order in memory. The copies through memcpy need no alignment of the pixel.
    for (int c = 0; c < 4; ++c)
    {
        const int k = FloatComponent(ChannelMask(f, c));
        if (k < 0)
            out[c] = 1.0f;
        else if (f.IsHalf())
        {
            uint16_t h;
            std::memcpy(&h, pixel + k * 2, 2);
            out[c] = FloatBlitHalfToFloat(h);
        }
        else
            std::memcpy(&out[c], pixel + k * 4, 4);
    }
}

// Channels the layout lacks are skipped, so callers can loop over all four without checking the
// destination.
void WriteFloatChannel(const PixelFormat& f, uint8_t* pixel, int channel, float value)
{
    const int k = FloatComponent(ChannelMask(f, channel));
    if (k < 0)
        return;
    if (f.IsHalf())
    {
        const uint16_t h = FloatBlitFloatToHalf(value);
        std::memcpy(pixel + k * 2, &h, 2);
    }
    else
        std::memcpy(pixel + k * 4, &value, 4);
}

// Must be one of the layouts IsByteLayout accepts. The converters call themselves with an image of
// this layout, and would otherwise never stop recursing.
PixelFormat ByteIntermediateLayout()
{
    return GetPixelFormatForTextureFormat(kTexFormatBGRA32);
}

// Integer source to float or half destination, over the common area of both. A channel the source
// lacks is taken as 255 and so becomes 1.0.
void ConvertBytesToFloat(const ImageReference& d, const ImageReference& s)
{
    if (!IsByteLayout(s.format))
    {
        ImageBuffer bytes(s.width, s.height, ByteIntermediateLayout());
        // If no buffer could be made, the destination stays untouched.
        if (bytes.IsEmpty())
            return;
        Blit(bytes, s, kBlitNoScale);
        ConvertBytesToFloat(d, bytes);
        return;
    }
    const int width = std::min(d.width, s.width), height = std::min(d.height, s.height);
    const int sBytes = s.format.GetBytesPerPixel(), dBytes = d.format.GetBytesPerPixel();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* sp = s.pixels + size_t(y) * size_t(s.rowBytes);
        uint8_t* dp = d.pixels + size_t(y) * size_t(d.rowBytes);
        for (int x = 0; x < width; ++x, sp += sBytes, dp += dBytes)
        {
            int bytes[4];
            // Channels of these layouts are whole bytes, so the top bit divided by 8 is the byte's
            // place in the pixel: bit 23 gives byte 2.
            for (int c = 0; c < 4; ++c)
                bytes[c] = ChannelMask(s.format, c) ? sp[s.format.channelTopBit[c] / 8] : 255;
            // An intensity source has one value, read as blue; it is spread to green and red so
            // that the code below can treat it as a colour.
            if (s.format.IsIntensity())
                bytes[kPixelChannelGreen] = bytes[kPixelChannelRed] = bytes[kPixelChannelBlue];
            if (d.format.IsIntensity())
            {
                // Each byte is scaled to 0..1 before it is weighted. Pure red, 255, 0, 0, gives
                // 0.299.
                const float luminance = (float(bytes[kPixelChannelRed]) / 255.0f) * 0.299f +
                                        ((float(bytes[kPixelChannelGreen]) / 255.0f) * 0.587f +
                                         (float(bytes[kPixelChannelBlue]) / 255.0f) * 0.114f);
                WriteFloatChannel(d.format, dp, kPixelChannelBlue, luminance);
                WriteFloatChannel(d.format, dp, kPixelChannelAlpha, float(bytes[kPixelChannelAlpha]) / 255.0f);
            }
            else
            {
                for (int c = 0; c < 4; ++c)
                    WriteFloatChannel(d.format, dp, c, float(bytes[c]) * kByteToFloat);
            }
        }
    }
}

// Float or half source to integer destination. Values are rounded to bytes only at the end, by
// UnitFloatToByte; a layout without whole-byte channels is then packed from BGRA32 by Blit.
void ConvertFloatToBytes(const ImageReference& d, const ImageReference& s)
{
    const int width = std::min(d.width, s.width), height = std::min(d.height, s.height);
    if (!IsByteLayout(d.format))
    {
        // Only the common area goes through the intermediate, so the rest of
        // the destination keeps what it held.
        ImageBuffer bytes(width, height, ByteIntermediateLayout());
        if (bytes.IsEmpty())
            return;
        ConvertFloatToBytes(bytes, s);
        Blit(d, bytes, kBlitNoScale);
        return;
    }
    const int sBytes = s.format.GetBytesPerPixel(), dBytes = d.format.GetBytesPerPixel();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* sp = s.pixels + size_t(y) * size_t(s.rowBytes);
        uint8_t* dp = d.pixels + size_t(y) * size_t(d.rowBytes);
        for (int x = 0; x < width; ++x, sp += sBytes, dp += dBytes)
        {
            float v[4];
            ReadFloatPixel(s.format, sp, v);
            uint8_t bytes[4];
            // Of an intensity pixel only blue, which holds the luminance, and alpha are used. An
            // alpha the layout lacks was read as 1.
            if (s.format.IsIntensity())
            {
                bytes[kPixelChannelRed] = bytes[kPixelChannelGreen] = bytes[kPixelChannelBlue] =
                    UnitFloatToByte(v[kPixelChannelBlue]);
                bytes[kPixelChannelAlpha] = UnitFloatToByte(v[kPixelChannelAlpha]);
            }
            else
            {
                for (int c = 0; c < 4; ++c)
                    bytes[c] = UnitFloatToByte(v[c]);
            }
            // Writes only the channels the destination has; the other converted bytes are dropped.
            for (int c = 0; c < 4; ++c)
                if (ChannelMask(d.format, c))
                    dp[d.format.channelTopBit[c] / 8] = bytes[c];
        }
    }
}

// Converts between float and half layouts in either direction, over the common area. It does not
// scale.
void ConvertFloatToFloat(const ImageReference& d, const ImageReference& s)
{
    const int width = std::min(d.width, s.width), height = std::min(d.height, s.height);
    const int sBytes = s.format.GetBytesPerPixel(), dBytes = d.format.GetBytesPerPixel();
    const bool halfToHalf = s.format.IsHalf() && d.format.IsHalf();
    const bool sameKind = s.format.IsIntensity() == d.format.IsIntensity();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* sp = s.pixels + size_t(y) * size_t(s.rowBytes);
        uint8_t* dp = d.pixels + size_t(y) * size_t(d.rowBytes);
        for (int x = 0; x < width; ++x, sp += sBytes, dp += dBytes)
        {
            // Half to half without a change between intensity and colour moves the raw 16 bits.
            // Going through float would turn negative zero into positive zero.
            if (halfToHalf && sameKind)
            {
                for (int c = 0; c < 4; ++c)
                {
                    const int dk = FloatComponent(ChannelMask(d.format, c));
                    // Skips channels the destination lacks. For intensity layouts only blue,
                    // holding the luminance, and alpha are copied.
                    if (dk < 0 || (s.format.IsIntensity() && c != kPixelChannelBlue && c != kPixelChannelAlpha))
                        continue;
                    const int sk = FloatComponent(ChannelMask(s.format, c));
                    // A channel only the destination has is set to 1, the value ReadFloatPixel
                    // gives for an absent one.
                    if (sk < 0)
                        WriteFloatChannel(d.format, dp, c, 1.0f);
                    else
                        std::memcpy(dp + dk * 2, sp + sk * 2, 2);
                }
                continue;
            }
            float v[4];
            ReadFloatPixel(s.format, sp, v);
            // Luminance becomes an equal red, green and blue; in the other direction the colour is
            // weighted down to one value, stored as blue. Between two layouts of one kind the
            // values pass unchanged.
            if (s.format.IsIntensity() && !d.format.IsIntensity())
                v[kPixelChannelRed] = v[kPixelChannelGreen] = v[kPixelChannelBlue];
            else if (!s.format.IsIntensity() && d.format.IsIntensity())
                v[kPixelChannelBlue] = FloatBlitLuminance(v[kPixelChannelRed], v[kPixelChannelGreen], v[kPixelChannelBlue]);
            for (int c = 0; c < 4; ++c)
                WriteFloatChannel(d.format, dp, c, v[c]);
        }
    }
}

// The same 16.16 stepping as the integer blitter's bilinear case: 4 pixels to 2 gives a step of
// 2.0 and a start of 0.5. When enlarging, the division truncates, so 2 pixels to 4 ends at 65535,
// just short of pixel 1, with almost all its weight.
void FloatBlitSteps(int source, int destination, int64_t& start, int64_t& step)
{
    if (destination < source)
    {
        step = (int64_t(source) << 16) / destination;
        start = (step >> 1) - 0x8000;
    }
    else
    {
        start = 0;
        step = destination > 1 ? ((int64_t(source) << 16) - 0x10000) / (destination - 1) : 0;
    }
}

// Needs equal layouts of four 32-bit floats; otherwise it logs an error and writes nothing.
// BlitFloat brings mixed integer and float pairs into this form through a temporary image.
void ScaleBilinearFloat(const ImageReference& d, const ImageReference& s)
{
    if (!PixelFormatEquals(d.format, s.format))
    {
        ErrorString(kFloatLayoutsMessage);
        return;
    }
    if (d.format.GetBitsPerPixel() != 128 || !d.format.IsFloat())
    {
        ErrorString(kFloatOnlyMessage);
        return;
    }
    int64_t startX, stepX, startY, stepY;
    FloatBlitSteps(s.width, d.width, startX, stepX);
    FloatBlitSteps(s.height, d.height, startY, stepY);
    int64_t fy = startY;
    for (int y = 0; y < d.height; ++y, fy += stepY)
    {
        // The clamps keep both rows inside the source. At the bottom edge the row below is the
        // last row again, so blending has no effect there.
        const int row = std::clamp(int(fy >> 16), 0, s.height - 1);
        const int nextRow = std::min(row + 1, s.height - 1);
        // Turns the low 16 bits into a weight from 0 up to, but not including, 1: 0x8000 gives
        // 0.5.
        const float v = float(fy & 0xFFFF) * (1.0f / 65536.0f);
        // Rows are addressed as float arrays, so the pixel pointer and row length must keep them
        // aligned for floats.
        const float* r0 = reinterpret_cast<const float*>(s.pixels + size_t(row) * size_t(s.rowBytes));
        const float* r1 = reinterpret_cast<const float*>(s.pixels + size_t(nextRow) * size_t(s.rowBytes));
        float* out = reinterpret_cast<float*>(d.pixels + size_t(y) * size_t(d.rowBytes));
        int64_t fx = startX;
        for (int x = 0; x < d.width; ++x, fx += stepX)
        {
            const int column = std::clamp(int(fx >> 16), 0, s.width - 1);
            const int next = std::min(column + 1, s.width - 1);
            const float u = float(fx & 0xFFFF) * (1.0f / 65536.0f);
            // The four components are filtered alike, so their channel order does not matter.
            for (int k = 0; k < 4; ++k)
            {
                const float a = r0[column * 4 + k], b = r0[next * 4 + k];
                const float c = r1[column * 4 + k], e = r1[next * 4 + k];
                // Blends along x in both rows, then between the rows. With u and v both 0.5, each
                // of the four pixels counts for 0.25.
                out[x * 4 + k] = (1.0f - v) * (a * (1.0f - u) + b * u) + v * (c * (1.0f - u) + e * u);
            }
        }
    }
}
} // namespace

// Picks a converter by which side is integer, and adds a scaling step when sizes differ and a
// scaling mode is set. At least one side must be non-integer, which Blit has checked. Failures are
// logged or silent, since nothing is returned.
void BlitFloat(const ImageReference& destination, const ImageReference& source, int mode)
{
    const ImageReference& d = destination;
    const ImageReference& s = source;
    // Both scaling modes lead to the bilinear scaler here. Without scaling, only the common area
    // is converted.
    const bool scaling = (d.width != s.width || d.height != s.height) &&
                         (mode == kBlitScaleNearest || mode == kBlitScaleBilinear);
    const bool sourceInteger = s.format.IsInteger(), destinationInteger = d.format.IsInteger();
    if (sourceInteger && !destinationInteger)
    {
        if (!scaling)
        {
            ConvertBytesToFloat(d, s);
            return;
        }
        // The scaler takes 32-bit floats only, so a half destination is refused before any memory
        // is spent.
        if (d.format.IsHalf())
        {
            ErrorString(kFloatOnlyMessage);
            return;
        }
        // Converted at the source size first, in the destination's layout, because the scaler
        // needs two equal layouts.
        ImageBuffer temporary(s.width, s.height, d.format);
        if (temporary.IsEmpty())
            return;
        ConvertBytesToFloat(temporary, s);
        ScaleBilinearFloat(d, temporary);
        return;
    }
    if (!sourceInteger && destinationInteger)
    {
        if (!scaling)
        {
            ConvertFloatToBytes(d, s);
            return;
        }
        if (s.format.IsHalf())
        {
            ErrorString(kFloatOnlyMessage);
            return;
        }
        // Here scaling comes first, into a temporary of the destination's size in the source's
        // layout, so filtering works on the full float values and rounding to bytes happens once.
        ImageBuffer temporary(d.width, d.height, s.format);
        if (temporary.IsEmpty())
            return;
        ScaleBilinearFloat(temporary, s);
        ConvertFloatToBytes(d, temporary);
        return;
    }
    if (!scaling)
    {
        ConvertFloatToFloat(d, s);
        return;
    }
    // Half layouts are never scaled; only the message depends on whether the two layouts match.
    // Two float layouts go on to the scaler, which checks them itself.
    if (s.format.IsHalf() && d.format.IsHalf())
        ErrorString(PixelFormatEquals(s.format, d.format) ? kFloatOnlyMessage : kFloatLayoutsMessage);
    else if (s.format.IsHalf() || d.format.IsHalf())
        ErrorString(kFloatLayoutsMessage);
    else
        ScaleBilinearFloat(d, s);
}
