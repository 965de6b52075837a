// LoadImage with JPEG and PNG files, the PNG encoder and the JPEG memory source.

#include "Runtime/Textures/Tests/ImageFileTestHelpers.h"
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/JpegMemorySource.h"
#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

namespace
{
// Adds texel access to the texture fixture. The address uses the image's own row stride, and a
// texel counts as 3 bytes for RGB24 and 4 otherwise, so the helper fits just formats of those two
// sizes.
class ImageFileTest : public TexturesTest
{
protected:
    // Texel (x, y) of level 0, y counted from the bottom.
    static const uint8_t* Texel(Texture2D& texture, int x, int y)
    {
        PixelImage image;
        EXPECT_TRUE(texture.GetPixelImage(image, 0, 0));
        const int bytes = texture.GetTextureFormat() == kTexFormatRGB24 ? 3 : 4;
        return image.GetPixels() + size_t(y) * image.GetRowBytes() + size_t(x) * bytes;
    }
};

// Bytes that compress badly, so a JPEG of them is mostly entropy-coded data.
std::vector<uint8_t> NoisyPixels(size_t count)
{
    std::vector<uint8_t> pixels(count);
    uint32_t state = 12345;
    for (uint8_t& pixel : pixels)
    {
        // The fixed start state makes each call return the same bytes; the 32-bit product wraps,
        // and the top byte is used because the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        pixel = uint8_t(state >> 24);
    }
    return pixels;
}

// The error picture, from texel row 0 (bottom) up.
const char* const kExpectedErrorRows[8] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

// A failed ASSERT leaves this helper only; the calling test goes on with its next step.
void ExpectErrorPicture(Texture2D& texture)
{
    ASSERT_EQ(texture.GetImageWidth(), 8);
    ASSERT_EQ(texture.GetImageHeight(), 8);
    ASSERT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    PixelImage image;
    ASSERT_TRUE(texture.GetPixelImage(image, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* texel = image.GetPixels() + y * image.GetRowBytes() + x * 3;
            // Red and white both have 255 in the first channel, so the picture shows in green and
            // blue alone.
            const bool red = kExpectedErrorRows[y][x] == 'R';
            EXPECT_EQ(texel[0], 255) << x << "," << y;
            EXPECT_EQ(texel[1], red ? 0 : 255) << x << "," << y;
            EXPECT_EQ(texel[2], red ? 0 : 255) << x << "," << y;
        }
}
} // namespace

TEST_F(ImageFileTest, JpegRowsAreStoredBottomUp)
{
    // 3 x 2: top row red, green, blue; bottom row white, black, grey.
    const std::vector<uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
    const std::vector<uint8_t> file = MakeTestJpeg(3, 2, 3, pixels);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->LoadImage(file.data(), file.size(), false, false));
    EXPECT_EQ(texture->GetImageWidth(), 3);
    EXPECT_EQ(texture->GetImageHeight(), 2);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    // File row y lands in texel row 1 - y. JPEG is lossy, most of all with such hard colour edges
    // in one block, hence the wide tolerance of 40.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(Texel(*texture, x, 1 - y)[c], pixels[size_t((y * 3 + x) * 3 + c)], 40)
                    << x << "," << y << "," << c;
    // LoadImage also sends the decoded picture to the device.
    EXPECT_FALSE(m_Device->uploads.empty());
}

// A one-component file must still fill an RGB24 texture, with the grey value repeated in the three
// channels. The ramp is smooth, so a tolerance of 3 is enough.
TEST_F(ImageFileTest, GreyscaleJpegGivesEqualChannels)
{
    std::vector<uint8_t> pixels(16 * 16);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    const std::vector<uint8_t> file = MakeTestJpeg(16, 16, 1, pixels);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->LoadImage(file.data(), file.size(), false, false));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* texel = Texel(*texture, x, y);
            EXPECT_EQ(texel[0], texel[1]);
            EXPECT_EQ(texel[0], texel[2]);
            EXPECT_NEAR(texel[0], pixels[size_t((15 - y) * 16 + x)], 3);
        }
}

TEST_F(ImageFileTest, TruncatedJpegDecodesWhatItHas)
{
    const std::vector<uint8_t> pixels = NoisyPixels(64 * 64 * 3);
    const std::vector<uint8_t> file = MakeTestJpeg(64, 64, 3, pixels);
    Texture2D* texture = NewTexture();
    // The noise makes the coded picture data dominate the file, so the cut at two thirds falls
    // inside it and not in the header tables. Decoding still has to succeed.
    ASSERT_TRUE(texture->DecodeJPEG(file.data(), file.size() * 2 / 3));
    EXPECT_EQ(texture->GetImageWidth(), 64);
    for (int x = 0; x < 64; ++x) // the top row was in the data
        EXPECT_NEAR(Texel(*texture, x, 63)[0], pixels[size_t(x) * 3], 40) << x;
}

// Whatever its colour type and bit depth, a PNG becomes ARGB32, with alpha 255 where the file
// carries none. The one-row pictures keep row order out of these cases.
TEST_F(ImageFileTest, PngColourTypesDecodeToARGB)
{
    struct Case
    {
        const char* name;
        TestPngOptions options;
        std::vector<uint8_t> rows; // 2 x 1 picture
        uint8_t expected[2][4];    // ARGB
    };
    // The row byte 0b01000000 holds two 2-bit indices from the high bits down. The first is 1,
    // giving entry (40, 50, 60) with alpha 128; the second is 0, giving (10, 20, 30) with alpha 0.
    TestPngOptions palette;
    palette.bitDepth = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {10, 20, 30, 40, 50, 60};
    palette.transparency = {0, 128};
    // Samples are big-endian pairs and the high byte is kept: 1, 2 is 0x0102 and becomes 1.
    TestPngOptions rgb16;
    rgb16.bitDepth = 16;
    TestPngOptions grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    TestPngOptions greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // A single bit is stretched to the full range, so 1 becomes 255 and 0 stays 0.
    TestPngOptions grey1;
    grey1.colorType = PNG_COLOR_TYPE_GRAY;
    grey1.bitDepth = 1;
    TestPngOptions rgba;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    const std::vector<Case> cases = {
        {"2-bit palette with tRNS", palette, {0b01000000}, {{128, 40, 50, 60}, {0, 10, 20, 30}}},
        {"16-bit RGB", rgb16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {{255, 1, 3, 5}, {255, 7, 9, 11}}},
        {"grey", grey, {7, 200}, {{255, 7, 7, 7}, {255, 200, 200, 200}}},
        {"grey with alpha", greyAlpha, {7, 9, 200, 100}, {{9, 7, 7, 7}, {100, 200, 200, 200}}},
        {"1-bit grey", grey1, {0b10000000}, {{255, 255, 255, 255}, {255, 0, 0, 0}}},
        {"RGBA", rgba, {1, 2, 3, 4, 5, 6, 7, 8}, {{4, 1, 2, 3}, {8, 5, 6, 7}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = MakeTestPng(2, 1, c.options, c.rows);
        // DecodePNG is called directly, since LoadImage would report success even for a file that
        // failed to decode.
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->DecodePNG(file.data(), file.size()));
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        for (int x = 0; x < 2; ++x)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(Texel(*texture, x, 0)[b], c.expected[x][b]) << x << "," << b;
    }
}

TEST_F(ImageFileTest, InterlacedPngMatchesThePicture)
{
    TestPngOptions options;
    options.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    options.interlaced = true;
    // 9 x 7 is no multiple of the 8 x 8 interlacing pattern, so the passes have to deal with
    // partly filled blocks at the edges.
    std::vector<uint8_t> rows(9 * 7 * 4);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i * 7 + 3);
    const std::vector<uint8_t> file = MakeTestPng(9, 7, options, rows);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->LoadImage(file.data(), file.size(), false, false));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const uint8_t* source = rows.data() + (y * 9 + x) * 4;
            const uint8_t* texel = Texel(*texture, x, 6 - y);
            // The file stores RGBA and the texture ARGB, so alpha moves from byte 3 to byte 0 and
            // the colours shift up by one.
            EXPECT_EQ(texel[0], source[3]);
            EXPECT_EQ(texel[1], source[0]);
            EXPECT_EQ(texel[2], source[1]);
            EXPECT_EQ(texel[3], source[2]);
        }
}

TEST_F(ImageFileTest, GammaChunkCorrectsForDisplayGammaTwo)
{
    TestPngOptions options;
    options.colorType = PNG_COLOR_TYPE_GRAY;
    const std::vector<uint8_t> rows = {64, 128};
    options.gamma = 1.0 / 2.2;
    const std::vector<uint8_t> withGamma = MakeTestPng(2, 1, options, rows);
    // Zero leaves the gAMA chunk out, so this file must come through unchanged.
    options.gamma = 0.0;
    const std::vector<uint8_t> withoutGamma = MakeTestPng(2, 1, options, rows);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->DecodePNG(withoutGamma.data(), withoutGamma.size()));
    EXPECT_EQ(Texel(*texture, 1, 0)[1], 128);
    // Decoding into the same texture replaces the earlier texels.
    ASSERT_TRUE(texture->DecodePNG(withGamma.data(), withGamma.size()));
    for (int x = 0; x < 2; ++x)
    {
        // The exponent is 1 / (2.0 x 1 / 2.2) = 1.1, so 64 becomes about 55.7 and 128 about 119.5.
        // The tolerance of 1 absorbs the library's rounding.
        const double expected = 255.0 * std::pow(rows[size_t(x)] / 255.0, 1.0 / (2.0 / 2.2));
        EXPECT_NEAR(Texel(*texture, x, 0)[1], expected, 1.0);
    }
}

// LoadImage reports success for data it cannot decode and fills the texture with a fixed 8 x 8
// picture, so the failure shows in the texels and not in the return value. The cases fail at
// different depths: format detection, header, storage size and row data.
TEST_F(ImageFileTest, UndecodableDataGivesTheErrorPicture)
{
    const std::vector<uint8_t> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0};
    std::vector<uint8_t> hugePng;
    {
        TestPngOptions options;
        hugePng = MakeTestPng(2, 1, options, {1, 2, 3, 4, 5, 6});
        // IHDR width 20000: refused by the storage before any row is read.
        hugePng[16] = 0;
        hugePng[17] = 0;
        // The width is a big-endian field at offset 16, after the 8-byte signature and the chunk's
        // length and type; 0x4E20 is 20000.
        hugePng[18] = 0x4E;
        hugePng[19] = 0x20;
        // The checksum covers the 4 type bytes and 13 data bytes from offset 12, so it is stored
        // at 12 + 17 = 29, high byte first. Left stale, it would get the file rejected for its
        // checksum before the width mattered.
        const uLong crc = crc32(crc32(0, nullptr, 0), hugePng.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            hugePng[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    }
    std::vector<uint8_t> hugeJpeg = MakeTestJpeg(8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 90));
    bool widened = false;
    // After the marker come a 2-byte length, one precision byte and a 2-byte height, which puts
    // the width at i + 7. The bound of i + 8 keeps both writes inside the file.
    for (size_t i = 0; i + 8 < hugeJpeg.size() && !widened; ++i)
    {
        // Start-of-frame width 20000.
        if (hugeJpeg[i] == 0xFF && (hugeJpeg[i + 1] == 0xC0 || hugeJpeg[i + 1] == 0xC2))
        {
            hugeJpeg[i + 7] = 0x4E;
            hugeJpeg[i + 8] = 0x20;
            widened = true;
        }
    }
    ASSERT_TRUE(widened);
    // Just the start and end markers, with no frame between them.
    const std::vector<uint8_t> cmykLike = {0xFF, 0xD8, 0xFF, 0xD9};
    // A chunk that claims 788 MB: refused at the end of the data, not read to its claimed end.
    std::vector<uint8_t> hugeChunk = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0x2F, 0x00, 0x11, 0x00};
    // The signature and length take 12 bytes; these 18 supply a chunk type of four letters and 14
    // bytes of data, far fewer than claimed.
    hugeChunk.resize(hugeChunk.size() + 18, 'L');
    std::vector<uint8_t> cutPng;
    {
        TestPngOptions options;
        cutPng = MakeTestPng(16, 16, options, NoisyPixels(16 * 16 * 3));
        // Noise compresses badly, so half the file ends within the pixel data, after a valid
        // header.
        cutPng.resize(cutPng.size() / 2);
    }
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"seven bytes", {1, 2, 3, 4, 5, 6, 7}},
        {"neither JPEG nor PNG", std::vector<uint8_t>(100, 0x42)},
        {"PNG signature only", pngSignature},
        {"PNG wider than a texture may be", hugePng},
        {"JPEG wider than a texture may be", hugeJpeg},
        {"empty JPEG", cmykLike},
        {"PNG chunk longer than the data", hugeChunk},
        {"PNG cut in half", cutPng},
        {"nothing", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->LoadImage(c.data.data(), c.data.size(), false, false));
        ExpectErrorPicture(*texture);
    }
}

// The limit is inclusive and applies to width and height alike: 32 loads, while 33 in either
// direction gives the error picture and one console line.
TEST_F(ImageFileTest, ImagesLargerThanTheDeviceAllowsAreRefusedWithOneLine)
{
    // The capability is global, so the old limit is put back at the end for the tests that follow.
    const int savedLimit = g_GraphicsCaps.maxTextureSize;
    g_GraphicsCaps.maxTextureSize = 32;
    TestPngOptions options;
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
        bool loads;
    } cases[] = {
        {"PNG at the limit", MakeTestPng(32, 2, options, std::vector<uint8_t>(32 * 2 * 3, 7)), true},
        {"PNG one wider", MakeTestPng(33, 2, options, std::vector<uint8_t>(33 * 2 * 3, 7)), false},
        {"JPEG one taller", MakeTestJpeg(8, 33, 3, std::vector<uint8_t>(8 * 33 * 3, 7)), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A capture per case keeps the message count from adding up across the loop.
        ConsoleCapture console;
        Texture2D* texture = NewTexture();
        // EXPECT is used in this loop, and not ASSERT, so a failure still reaches the line that
        // restores the limit.
        EXPECT_TRUE(texture->LoadImage(c.data.data(), c.data.size(), false, false));
        if (c.loads)
            EXPECT_EQ(texture->GetImageWidth(), 32);
        else
            ExpectErrorPicture(*texture);
        EXPECT_EQ(console.Count("larger than the maximum texture size 32: not loaded"), c.loads ? 0 : 1);
    }
    g_GraphicsCaps.maxTextureSize = savedLimit;
}

TEST_F(ImageFileTest, NonReadableLoadDropsTheCpuCopy)
{
    TestPngOptions options;
    const std::vector<uint8_t> file = MakeTestPng(2, 1, options, {1, 2, 3, 4, 5, 6});
    Texture2D* texture = NewTexture();
    // The last argument gives up CPU access: afterwards the texels exist on the device, but
    // GetPixelImage has nothing to return.
    ASSERT_TRUE(texture->LoadImage(file.data(), file.size(), false, true));
    PixelImage image;
    EXPECT_FALSE(texture->GetPixelImage(image, 0, 0));
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsUnreloadable());
    EXPECT_TRUE(texture->IsUploaded());
    // A later load into the same texture stores new texels again.
    ASSERT_TRUE(texture->DecodePNG(file.data(), file.size()));
    // Byte 0 is alpha, so byte 1 is the red value 1 of the first pixel.
    EXPECT_EQ(Texel(*texture, 0, 0)[1], 1);
}

TEST_F(ImageFileTest, DecodingKeepsTheMipFlag)
{
    Texture2D* texture = NewTexture();
    // The texture starts with mip levels, and this flag has to survive although the size and the
    // texels are replaced.
    ASSERT_TRUE(texture->InitStorage(4, 4, kTexFormatARGB32, Texture2D::kStorageMipMap, 1, nullptr));
    TestPngOptions options;
    const std::vector<uint8_t> file = MakeTestPng(2, 2, options, std::vector<uint8_t>(12, 90));
    ASSERT_TRUE(texture->LoadImage(file.data(), file.size(), false, false));
    EXPECT_TRUE(texture->HasMipMaps());
    // The picture is 2 x 2, so the chain is 2 x 2 and 1 x 1; the old 4 x 4 storage had three
    // levels.
    EXPECT_EQ(texture->GetImageMipCount(), 2);
    PixelImage level1;
    ASSERT_TRUE(texture->GetPixelImage(level1, 0, 1));
    EXPECT_EQ(level1.GetPixels()[1], 90);
}

namespace
{
// Decodes with a second library, so that a mistake shared by our encoder and decoder cannot hide
// itself. An empty result means failure, and width and height are then 0 if the header could not
// be read.
std::vector<uint8_t> DecodeWithSpng(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height)
{
    spng_ctx* context = spng_ctx_new(0);
    // The context reads from the caller's buffer, so the file must stay alive until the context is
    // freed.
    spng_set_png_buffer(context, file.data(), file.size());
    spng_ihdr header{};
    std::vector<uint8_t> out;
    if (spng_get_ihdr(context, &header) == 0)
    {
        size_t size = 0;
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
        out.resize(size);
        if (spng_decode_image(context, out.data(), size, SPNG_FMT_RGBA8, 0) != 0)
            out.clear();
    }
    width = header.width;
    height = header.height;
    spng_ctx_free(context);
    return out;
}
} // namespace

TEST_F(ImageFileTest, EncodedPngDecodesToTheSamePixels)
{
    // Row 0 red, row 1 blue: the file's first row is blue.
    uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 255, 128};
    // Row 0 is the bottom of the picture and the stride is 8 bytes. The encoder has to write the
    // rows in reverse, which the swapped halves compared below confirm.
    const PixelImage image(2, 2, 8, kTexFormatRGBA32, pixels);
    std::vector<uint8_t> file;
    ASSERT_TRUE(WritePNGToMemory(image, file));
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> decoded = DecodeWithSpng(file, width, height);
    ASSERT_EQ(decoded.size(), 16u);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.begin() + 8),
              std::vector<uint8_t>(pixels + 8, pixels + 16));
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + 8, decoded.end()), std::vector<uint8_t>(pixels, pixels + 8));

    // A larger ARGB32 picture through our encoder and our decoder again.
    std::vector<uint8_t> argb(37 * 19 * 4);
    // Mixing the index with a shifted copy of itself varies the bytes between channels and rows,
    // so swapped channels or misplaced rows would show.
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = uint8_t((i * 31) ^ (i >> 3));
    const PixelImage big(37, 19, 37 * 4, kTexFormatARGB32, argb.data());
    ASSERT_TRUE(WritePNGToMemory(big, file));
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->DecodePNG(file.data(), file.size()));
    PixelImage back;
    ASSERT_TRUE(texture->GetPixelImage(back, 0, 0));
    // The comparison below reads the rows as one block, which needs a stride without padding.
    ASSERT_EQ(back.GetRowBytes(), 37 * 4);
    EXPECT_EQ(std::vector<uint8_t>(back.GetPixels(), back.GetPixels() + argb.size()), argb);

    // RGB565 goes out as RGB; an empty view gives no file.
    uint16_t rgb565[1] = {0xF800};
    ASSERT_TRUE(WritePNGToMemory(PixelImage(1, 1, 2, kTexFormatRGB565, reinterpret_cast<uint8_t*>(rgb565)), file));
    const std::vector<uint8_t> red = DecodeWithSpng(file, width, height);
    ASSERT_EQ(red.size(), 4u);
    // 0xF800 has the five red bits set; 31 x 8 is 248, as the low three bits are left at zero.
    EXPECT_EQ(red[0], 248); // the blitter's 5-bit red
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[3], 255);
    EXPECT_FALSE(WritePNGToMemory(PixelImage(), file));
    // A failed encode must also clear the file left over from the call before.
    EXPECT_TRUE(file.empty());
}

namespace
{
// Extends libjpeg's error manager. The callbacks cast cinfo->err back to this type, so pub must
// stay the first member.
struct JpegSourceTestErrors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int warnings = 0;
    int lastCode = 0;
};

void JpegSourceTestEmit(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<JpegSourceTestErrors*>(cinfo->err);
    // Level -1 marks a warning. Just the premature-end warning is counted, and as nothing is
    // forwarded, the library prints no trace output.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        ++errors->warnings;
}

// libjpeg requires that error_exit does not return, so control jumps to the point the test set
// with setjmp. A test that can hit a fatal error must therefore set that point first.
[[noreturn]] void JpegSourceTestExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegSourceTestErrors*>(cinfo->err);
    errors->lastCode = cinfo->err->msg_code;
    std::longjmp(errors->jump, 1);
}

// Gives each test a fresh decompressor wired to the recording error handlers. TearDown destroys it
// even when a test ended early or jumped out of a decode.
class JpegMemorySourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // jpeg_std_error fills in the whole table, so the two overrides must come after it, and
        // all of it before jpeg_create_decompress.
        m_Info.err = jpeg_std_error(&m_Errors.pub);
        m_Errors.pub.emit_message = JpegSourceTestEmit;
        m_Errors.pub.error_exit = JpegSourceTestExit;
        jpeg_create_decompress(&m_Info);
    }
    void TearDown() override { jpeg_destroy_decompress(&m_Info); }

    jpeg_decompress_struct m_Info;
    JpegSourceTestErrors m_Errors;
};
} // namespace

// With no data the source warns once and supplies an end marker, FF D9. The header reader expects
// FF D8 first, so it stops with JERR_NO_SOI.
TEST_F(JpegMemorySourceTest, EmptyBlockWarnsThenIsNotAJpeg)
{
    SetJpegMemorySource(&m_Info, nullptr, 0);
    if (setjmp(m_Errors.jump) == 0)
        jpeg_read_header(&m_Info, TRUE);
    EXPECT_EQ(m_Errors.warnings, 1);
    EXPECT_EQ(m_Errors.lastCode, JERR_NO_SOI);
}

TEST_F(JpegMemorySourceTest, SkipPastTheEndRefillsWithMarkers)
{
    const uint8_t data[4] = {1, 2, 3, 4};
    SetJpegMemorySource(&m_Info, data, sizeof(data));
    jpeg_source_mgr* source = m_Info.src;
    (*source->skip_input_data)(&m_Info, 10);
    // Skipping 10 uses up the 4 real bytes and leaves 6; each refill brings a 2-byte marker, so
    // three refills and three warnings cover the rest exactly and leave the buffer empty.
    EXPECT_EQ(m_Errors.warnings, 3);
    EXPECT_EQ(source->bytes_in_buffer, 0u);
    (*source->skip_input_data)(&m_Info, 0);
    // A skip of zero must not trigger a refill, even with the buffer empty.
    EXPECT_EQ(m_Errors.warnings, 3);
    (*source->fill_input_buffer)(&m_Info);
    ASSERT_EQ(source->bytes_in_buffer, 2u);
    // FF D9 is the end-of-image marker, which lets the decoder finish in an orderly way.
    EXPECT_EQ(source->next_input_byte[0], 0xFF);
    EXPECT_EQ(source->next_input_byte[1], 0xD9);

    // A new block on the same object reuses the record.
    SetJpegMemorySource(&m_Info, data, sizeof(data));
    // The pointer must be the same, which shows that a second call resets the existing source and
    // does not allocate another.
    EXPECT_EQ(m_Info.src, source);
    EXPECT_EQ(source->next_input_byte, data);
    EXPECT_EQ(source->bytes_in_buffer, 4u);
}

TEST_F(JpegMemorySourceTest, CutFileWarnsOncePerRefill)
{
    const std::vector<uint8_t> file = MakeTestJpeg(32, 32, 3, NoisyPixels(32 * 32 * 3));
    SetJpegMemorySource(&m_Info, file.data(), file.size() / 2);
    // A fatal error would land here a second time with a nonzero value, skip the block and leave
    // its code in lastCode for the check below.
    if (setjmp(m_Errors.jump) == 0)
    {
        jpeg_read_header(&m_Info, TRUE);
        jpeg_start_decompress(&m_Info);
        std::vector<uint8_t> row(32 * 3);
        JSAMPROW rows[1] = {row.data()};
        // The cut loses picture data but not the loop's end: the decoder fills in the missing part
        // and still delivers all 32 rows.
        while (m_Info.output_scanline < m_Info.output_height)
            jpeg_read_scanlines(&m_Info, rows, 1);
        jpeg_finish_decompress(&m_Info);
    }
    EXPECT_EQ(m_Errors.lastCode, 0);
    // How often the source is refilled depends on the decoder, so the test asks for at least one
    // warning.
    EXPECT_GE(m_Errors.warnings, 1);
    EXPECT_EQ(m_Info.output_scanline, 32u);
}
