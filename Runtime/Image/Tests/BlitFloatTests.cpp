// The blitter's float and half paths (through Blit).

#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Makes a zeroed image with packed rows. The result points into storage, so the vector must
// outlive it and must not reallocate while it is in use.
ImageReference FloatBlitImage(int width, int height, int32_t format, std::vector<uint8_t>& storage)
{
    const PixelFormat layout = GetPixelFormatForTextureFormat(format);
    storage.assign(size_t(width) * height * layout.GetBytesPerPixel(), 0);
    return ImageReference(width, height, width * layout.GetBytesPerPixel(), layout, storage.data());
}

std::vector<float> AsFloats(const std::vector<uint8_t>& bytes)
{
    // The byte count must be a multiple of 4, as the copy below takes all bytes while the vector
    // holds only whole floats.
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Writes in place without resizing, so references made by FloatBlitImage stay valid; bytes must
// already be large enough.
void PutFloats(std::vector<uint8_t>& bytes, const std::vector<float>& values)
{
    std::memcpy(bytes.data(), values.data(), values.size() * 4);
}
} // namespace

TEST(BlitFloat, BytesToFloatAndBack)
{
    const float k = 1.0f / 255.0f;
    std::vector<uint8_t> rgbaBytes, floatBytes;
    ImageReference rgba = FloatBlitImage(1, 1, kTexFormatRGBA32, rgbaBytes);
    ImageReference argbFloat = FloatBlitImage(1, 1, kTexFormatARGBFloat, floatBytes);
    rgbaBytes = {255, 0, 128, 255};
    // Assigning the vector may move its storage, so the pointer is taken again.
    rgba.pixels = rgbaBytes.data();
    Blit(argbFloat, rgba, kBlitNoScale);
    // ARGBFloat stores alpha first, so bytes 255, 0, 128, 255 in red, green, blue, alpha order
    // come out as alpha 1, red 1, green 0, blue 128/255.
    EXPECT_EQ(AsFloats(floatBytes), (std::vector<float>{1.0f, 1.0f, 0.0f, 128 * k}));

    // Floats out of range clamp; RGB565 goes through the byte intermediate.
    PutFloats(floatBytes, {0.5f, 1.5f, -0.2f, 0.2f});
    Blit(rgba, argbFloat, kBlitNoScale);
    // Red 1.5 clamps to 255 and green -0.2 to 0; blue 0.2 x 255 is 51, and alpha 0.5 x 255 = 127.5
    // rounds up to 128.
    EXPECT_EQ(rgbaBytes, (std::vector<uint8_t>{255, 0, 51, 128}));
    std::vector<uint8_t> rgb565Bytes;
    ImageReference rgb565 = FloatBlitImage(1, 1, kTexFormatRGB565, rgb565Bytes);
    PutFloats(floatBytes, {1.0f, 1.0f, 0.0f, 0.0f});
    Blit(rgb565, argbFloat, kBlitNoScale);
    // Full red is 0xF800, stored low byte first.
    EXPECT_EQ(rgb565Bytes, (std::vector<uint8_t>{0x00, 0xF8}));

    // Alpha8 is none of the five byte layouts: it goes through ARGB8888, where
    // its colour is black, as in the integer blitter.
    std::vector<uint8_t> alphaBytes = {64};
    const ImageReference alpha(1, 1, 1, GetPixelFormatForTextureFormat(kTexFormatAlpha8), alphaBytes.data());
    Blit(argbFloat, alpha, kBlitNoScale);
    EXPECT_EQ(AsFloats(floatBytes), (std::vector<float>{64 * k, 0.0f, 0.0f, 0.0f}));
    std::vector<uint8_t> halfBytes, bgraBytes;
    const ImageReference half = FloatBlitImage(1, 1, kTexFormatRGBAHalf, halfBytes);
    Blit(half, alpha, kBlitNoScale);
    std::vector<uint16_t> halves(4);
    std::memcpy(halves.data(), halfBytes.data(), 8);
    // Alpha is the fourth half in RGBAHalf, though it was the first float above.
    EXPECT_EQ(halves, (std::vector<uint16_t>{0, 0, 0, FloatToHalf(64 * k)}));
    const ImageReference bgra = FloatBlitImage(1, 1, kTexFormatBGRA32, bgraBytes);
    Blit(bgra, alpha, kBlitNoScale);
    EXPECT_EQ(bgraBytes, (std::vector<uint8_t>{0, 0, 0, 64})) << "the integer blitter agrees";

    // Intensity (L8) source into float: red = green = blue = its byte.
    std::vector<uint8_t> luminanceBytes = {51};
    // The layout is passed directly because no texture format stands for it. With no alpha mask in
    // the source, the alpha expected below is 1.
    const ImageReference luminance(1, 1, 1, GetL8PixelFormat(), luminanceBytes.data());
    Blit(argbFloat, luminance, kBlitNoScale);
    EXPECT_EQ(AsFloats(floatBytes), (std::vector<float>{1.0f, 51 * k, 51 * k, 51 * k}));
}

TEST(BlitFloat, FloatAndHalfConvertBetweenEachOther)
{
    std::vector<uint8_t> floatBytes, halfBytes, backBytes;
    ImageReference argbFloat = FloatBlitImage(2, 1, kTexFormatARGBFloat, floatBytes);
    ImageReference half = FloatBlitImage(2, 1, kTexFormatRGBAHalf, halfBytes);
    ImageReference back = FloatBlitImage(2, 1, kTexFormatARGBFloat, backBytes);
    // The negative zero sits in the first pixel's green.
    PutFloats(floatBytes, {1.0f, 0.5f, -0.0f, 2.0f, 0.25f, 3.0f, -1.0f, 0.125f});
    Blit(half, argbFloat, kBlitNoScale);
    std::vector<uint16_t> halves(8);
    std::memcpy(halves.data(), halfBytes.data(), 16);
    // RGBAHalf: red, green, blue, alpha.
    EXPECT_EQ(halves, (std::vector<uint16_t>{FloatToHalf(0.5f), 0, FloatToHalf(2.0f), FloatToHalf(1.0f),
                                             FloatToHalf(3.0f), FloatToHalf(-1.0f), FloatToHalf(0.125f),
                                             FloatToHalf(0.25f)}));
    Blit(back, half, kBlitNoScale);
    // A float comparison treats 0.0f and -0.0f as equal, so this check alone would not notice the
    // sign.
    EXPECT_EQ(AsFloats(backBytes), (std::vector<float>{1.0f, 0.5f, 0.0f, 2.0f, 0.25f, 3.0f, -1.0f, 0.125f}));

    // Half to half of another size without scaling copies bits of the common area.
    std::vector<uint8_t> wideBytes;
    ImageReference wide = FloatBlitImage(3, 1, kTexFormatRGBAHalf, wideBytes);
    Blit(wide, half, kBlitNoScale);
    // Two pixels of 8 bytes are common to both images; the third pixel of the wide one is not
    // checked.
    EXPECT_EQ(std::vector<uint8_t>(wideBytes.begin(), wideBytes.begin() + 16), halfBytes);
}

TEST(BlitFloat, ScalingTable)
{
    std::vector<uint8_t> a, b;
    // Scaling pairs that the float blitter must refuse, each with the console message it has to
    // print.
    const struct
    {
        const char* name;
        int sourceFormat, destinationFormat;
        const char* message;
    } refused[] = {
        {"half to half", kTexFormatRGBAHalf, kTexFormatRGBAHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {"float to half", kTexFormatARGBFloat, kTexFormatRGBAHalf,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {"half to float", kTexFormatRGBAHalf, kTexFormatARGBFloat,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {"bytes to half", kTexFormatRGBA32, kTexFormatRGBAHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {"half to bytes", kTexFormatRGBAHalf, kTexFormatRGBA32,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        const ImageReference source = FloatBlitImage(2, 2, c.sourceFormat, a);
        const ImageReference destination = FloatBlitImage(4, 4, c.destinationFormat, b);
        // A fill that the zeroed source could not produce by a plain copy; if every byte still has
        // it afterwards, the refused blit wrote nothing. The refill keeps the vector's size, so
        // destination still points at it.
        std::fill(b.begin(), b.end(), uint8_t(0x5A));
        Blit(destination, source, kBlitScaleBilinear);
        EXPECT_TRUE(console.Contains(c.message));
        EXPECT_EQ(std::count(b.begin(), b.end(), uint8_t(0x5A)), std::ptrdiff_t(b.size()));
    }

    // 2 x 2 float into 4 x 4: steps of 0x5555, so the far corner sits at
    // fraction 0xFFFF of the last source pair (within 2^-16 of it).
    std::vector<uint8_t> sourceBytes, destinationBytes;
    const ImageReference source = FloatBlitImage(2, 2, kTexFormatARGBFloat, sourceBytes);
    const ImageReference destination = FloatBlitImage(4, 4, kTexFormatARGBFloat, destinationBytes);
    // Four floats per pixel, alpha first. Red is 0, 3 in the upper row and 6, 9 in the lower one,
    // so the position along each axis can be read from the result.
    PutFloats(sourceBytes, {0, 0, 0, 0, 1, 3, 3, 3, 0, 6, 6, 6, 1, 9, 9, 9});
    // Nearest is requested, yet the values expected below are interpolated ones.
    Blit(destination, source, kBlitScaleNearest);
    const std::vector<float> out = AsFloats(destinationBytes);
    EXPECT_EQ(out[1], 0.0f);
    // Three steps of 0x5555 reach 0xFFFF, not 0x10000, so the last column gets 3 x 65535 / 65536,
    // short of 3 by exactly the tolerance.
    EXPECT_NEAR(out[3 * 4 + 1], 3.0f, 3.0f / 65536.0f);
    EXPECT_NEAR(out[12 * 4 + 1], 6.0f, 6.0f / 65536.0f);
    // The corner falls short along both axes, by 3/65536 across and 6/65536 down, which stays
    // within the doubled tolerance.
    EXPECT_NEAR(out[15 * 4 + 1], 9.0f, 2 * 9.0f / 65536.0f);
    // One step lands at about a third of the way from 0 to 3, close to 1; picking the nearest
    // pixel could only give 0 or 3.
    EXPECT_FLOAT_EQ(out[1 * 4 + 1], 3.0f * float(0x5555) / 65536.0f);
    EXPECT_FLOAT_EQ(out[2 * 4 + 1], 3.0f * float(0xAAAA) / 65536.0f);

    // RGB24 into a larger ARGBFloat with nearest: still bilinear.
    std::vector<uint8_t> rgbBytes = {0, 0, 0, 255, 255, 255};
    // One row of two packed 3-byte pixels, black and then white.
    const ImageReference rgb(2, 1, 6, GetPixelFormatForTextureFormat(kTexFormatRGB24), rgbBytes.data());
    std::vector<uint8_t> wideBytes;
    const ImageReference wide = FloatBlitImage(4, 1, kTexFormatARGBFloat, wideBytes);
    Blit(wide, rgb, kBlitScaleNearest);
    const std::vector<float> row = AsFloats(wideBytes);
    // A red strictly between 0 and 1 can only come from mixing the black and the white pixel.
    EXPECT_GT(row[1 * 4 + 1], 0.0f);
    EXPECT_LT(row[1 * 4 + 1], 1.0f);
    // RGB24 has no alpha, so the first float must be filled with 1.
    EXPECT_EQ(row[0], 1.0f);

    // Float scaled down into bytes.
    std::vector<uint8_t> smallBytes;
    const ImageReference small = FloatBlitImage(1, 1, kTexFormatRGBA32, smallBytes);
    // Rewrites the pixels behind source, which still points at the same storage: the left column
    // becomes black and the right one white, all with alpha 1.
    PutFloats(sourceBytes, {1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1});
    Blit(small, source, kBlitScaleBilinear);
    // The single pixel mixes both columns equally: 0.5 x 255 = 127.5 rounds to 128, while alpha
    // stays 255.
    EXPECT_EQ(smallBytes, (std::vector<uint8_t>{128, 128, 128, 255}));
}
