// Texture2D texel access for scripts and the DXT block decoder.

#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Textures/DXTDecoding.h"
#include "Runtime/Image/PixelImage.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <random>

#include <squish.h>

namespace
{
// Supplies zeroed textures and direct access to their bytes, so tests can check what a call stored
// without going through the reading code.
class PixelAccessTest : public TexturesTest
{
protected:
    // Wrap mode 0 repeats and 1 clamps, as the tests below show. The storage has a single level
    // and one image.
    Texture2D* MakeTexture(int width, int height, int32_t format, int wrapMode = 0)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitStorage(width, height, format, 0, 1, nullptr));
        // Tests take a zero byte to mean that nothing was written, so the storage has to start
        // cleared.
        std::memset(texture->GetRawImageData(), 0, size_t(texture->GetCompleteImageSize()));
        texture->GetSettings().m_WrapMode = wrapMode;
        return texture;
    }
    static const uint8_t* TexelBytes(Texture2D& texture, int x, int y)
    {
        const int bytes = GetBytesPerPixel(texture.GetTextureFormat());
        // Valid for level 0 of the first image only, with rows packed without padding.
        return texture.GetRawImageData() + (y * texture.GetImageWidth() + x) * bytes;
    }
};

void ExpectColour(const ColorRGBA& actual, const ColorRGBA& expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "channel " << i;
}
} // namespace

// Covers clamping, rounding and channel order. 0.5 becomes 127.5 and is stored as 128, 2.0 and
// -1.0 end at 255 and 0, and the 16-bit red 0xF800 lies in memory as 00 F8.
TEST_F(PixelAccessTest, SetPixelWritesEachFormat)
{
    const struct
    {
        int32_t format;
        ColorRGBA colour;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {kTexFormatRGBA32, ColorRGBA(0.5f, 2.0f, -1.0f, 1.0f), {128, 255, 0, 255}},
        {kTexFormatARGB32, ColorRGBA(0.2f, 0.4f, 0.6f, 0.8f), {204, 51, 102, 153}},
        {kTexFormatRGB24, ColorRGBA(1.0f, 0.0f, 0.5f, 0.0f), {255, 0, 128}},
        {kTexFormatAlpha8, ColorRGBA(0.0f, 0.0f, 0.0f, 0.25f), {64}},
        {kTexFormatRGB565, ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f), {0x00, 0xF8}},
        {kTexFormatRGB565, ColorRGBA(0.0f, 1.0f, 1.0f, 1.0f), {0xFF, 0x07}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        Texture2D* texture = MakeTexture(4, 4, c.format);
        texture->SetPixel(0, 1, 2, c.colour);
        EXPECT_EQ(std::vector<uint8_t>(TexelBytes(*texture, 1, 2), TexelBytes(*texture, 1, 2) + c.bytes.size()),
                  c.bytes);
    }
}

// Repeating must give a non-negative remainder: -5 in a height of 4 lands on row 3, not on -1. The
// smallest int is a multiple of 4 and so maps to column 0; it also catches code that negates the
// coordinate.
TEST_F(PixelAccessTest, SetPixelOutsideTheImageWrapsOrClamps)
{
    const struct
    {
        int wrapMode, x, y, expectedX, expectedY;
    } cases[] = {
        {0, -1, 0, 3, 0}, {1, -1, 0, 0, 0}, {0, 4, 5, 0, 1}, {1, 9, 9, 3, 3}, {0, -8, -5, 0, 3}, {0, -2147483647 - 1, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wrapMode << " " << c.x << "," << c.y);
        Texture2D* texture = MakeTexture(4, 4, kTexFormatRGBA32, c.wrapMode);
        texture->SetPixel(0, c.x, c.y, ColorRGBA(1, 1, 1, 1));
        EXPECT_EQ(TexelBytes(*texture, c.expectedX, c.expectedY)[0], 255);
    }
}

TEST_F(PixelAccessTest, RefusalsLogAndWriteNothing)
{
    ConsoleCapture console;
    Texture2D* argb4444 = MakeTexture(4, 4, kTexFormatARGB4444);
    argb4444->SetPixel(0, 0, 0, ColorRGBA(1, 1, 1, 1));
    EXPECT_TRUE(console.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_EQ(argb4444->GetRawImageData()[0], 0);

    Texture2D* texture = MakeTexture(4, 4, kTexFormatRGBA32);
    // The second texture has a format that can be written, so the refusals from here on come from
    // the other arguments. A plain 2D texture has just image 0.
    texture->SetPixel(1, 0, 0, ColorRGBA(1, 1, 1, 1));
    EXPECT_TRUE(console.Contains("SetPixel called on an undefined image (valid values are 0 - 0"));
    const ColorRGBA colours[4] = {ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1),
                                  ColorRGBA(1, 1, 1, 1)};
    texture->SetPixels(0, 0, 2, 2, 3, colours, 0, 0);
    EXPECT_TRUE(console.Contains("Array size must be at least width*height"));
    // The mip count is one past the last level, the smallest invalid value.
    texture->SetPixels(0, 0, 2, 2, 4, colours, texture->GetMipCount(), 0);
    EXPECT_TRUE(console.Contains("Invalid mip level"));
    // Columns 3 and 4 are asked for, and only the second is outside the 4-pixel width.
    texture->SetPixels(3, 0, 2, 2, 4, colours, 0, 0);
    EXPECT_TRUE(console.Contains("Texture rectangle is out of bounds"));
    texture->SetPixels(0, 0, -1, 2, 4, colours, 0, 0);
    EXPECT_TRUE(console.Contains("Width and height must be positive"));
    texture->SetPixels(0, 0, 2, 2, 4, colours, 0, 3);
    EXPECT_TRUE(console.Contains("SetPixels called on an undefined image (valid values are 0 - 0"));
    // One check covers all the refused writes above, since any texel they had touched would no
    // longer be zero.
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 0);

    texture->SetName("Sky");
    texture->Apply(false, true);
    // Drops the earlier messages, so the expectations that follow can be met only by the reads
    // below.
    console.Clear();
    ExpectColour(texture->GetPixelBilinear(0, 0, 0), ColorRGBA(1, 1, 1, 1));
    EXPECT_TRUE(console.Contains("Texture 'Sky' is not readable, the texture memory can not be accessed from "
                                 "scripts. You can make the texture readable in the Texture Import Settings."));

    // RGB565 can be written through SetPixels but not sampled. The storage is zeroed, so the white
    // result is the refusal value and cannot come from the texels.
    Texture2D* rgb565 = MakeTexture(2, 2, kTexFormatRGB565);
    ExpectColour(rgb565->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBA(1, 1, 1, 1));
    EXPECT_TRUE(console.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

// The colours are taken row by row and placed at the rectangle's corner. Texels left of the
// rectangle must stay zero, which shows that the row step is the texture's width and not the
// rectangle's.
TEST_F(PixelAccessTest, SetPixelsWritesABlockOfALevel)
{
    Texture2D* texture = MakeTexture(4, 4, kTexFormatRGB565);
    const ColorRGBA colours[4] = {ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 0, 1, 1),
                                  ColorRGBA(1, 1, 1, 1)};
    texture->SetPixels(2, 0, 2, 2, 4, colours, 0, 0);
    const uint8_t* row0 = texture->GetRawImageData();
    // A row is 4 texels of 2 bytes.
    const uint8_t* row1 = row0 + 8;
    EXPECT_EQ(std::vector<uint8_t>(row0, row0 + 8), (std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0xF8, 0xE0, 0x07}));
    EXPECT_EQ(std::vector<uint8_t>(row1, row1 + 8), (std::vector<uint8_t>{0, 0, 0, 0, 0x1F, 0x00, 0xFF, 0xFF}));

    // Level 1 of a mip-mapped 4 x 4 starts behind level 0.
    Texture2D* mipped = NewTexture();
    ASSERT_TRUE(mipped->InitStorage(4, 4, kTexFormatAlpha8, Texture2D::kStorageMipMap, 1, nullptr));
    mipped->SetPixels(1, 1, 1, 1, 1, colours + 3, 1, 0);
    // Level 0 takes 16 bytes at one byte per texel. Level 1 is 2 x 2, so its texel (1, 1) is 1 * 2
    // + 1 = 3 bytes further on.
    EXPECT_EQ(mipped->GetRawImageData()[16 + 3], 255);
}

// Sampling scales u and v by the size with no half-texel shift, so u = 0.5 in a width of 2 is
// exactly texel 1 and u = 0.25 is halfway between texels 0 and 1. At (0.25, 0.25) all four texels
// count equally, and the one with zero alpha brings alpha to 0.75.
TEST_F(PixelAccessTest, GetPixelBilinearBlendsNeighbours)
{
    Texture2D* texture = MakeTexture(2, 2, kTexFormatRGBA32);
    const ColorRGBA texels[4] = {ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 0, 1, 1),
                                 ColorRGBA(1, 1, 1, 0)};
    texture->SetPixels(0, 0, 2, 2, 4, texels, 0, 0);
    const struct
    {
        float u, v;
        ColorRGBA expected;
    } cases[] = {
        {0.5f, 0.5f, texels[3]},
        {0.0f, 0.0f, texels[0]},
        {0.25f, 0.0f, ColorRGBA(0.5f, 0.5f, 0, 1)},
        {-0.25f, 0.0f, ColorRGBA(0.5f, 0.5f, 0, 1)}, // wraps: between texel 1 and texel 0
        {0.25f, 0.25f, ColorRGBA(0.5f, 0.5f, 0.5f, 0.75f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.v);
        ExpectColour(texture->GetPixelBilinear(0, c.u, c.v), c.expected);
    }
    // Clamped, u beyond the right edge reads the last column only.
    texture->GetSettings().m_WrapMode = 1;
    // 0.75 * 2 = 1.5 lies between columns 1 and 2, and column 2 is clamped to 1. Repeating would
    // mix in half of texel 0.
    ExpectColour(texture->GetPixelBilinear(0, 0.75f, 0.0f), texels[1]);

    // ARGB32, BGRA32, RGB24 and Alpha8 decode to the same colour.
    const ColorRGBA colour(0.2f, 0.4f, 0.6f, 0.8f);
    // The channels are whole bytes (51, 102, 153, 204), so storing and reading back loses nothing.
    // What a format cannot hold reads as 1: alpha for RGB24, the colour for Alpha8.
    for (int32_t format : {kTexFormatARGB32, kTexFormatRGB24, kTexFormatAlpha8})
    {
        Texture2D* other = MakeTexture(1, 1, format);
        other->SetPixel(0, 0, 0, colour);
        const ColorRGBA read = other->GetPixelBilinear(0, 0, 0);
        const ColorRGBA expected = format == kTexFormatRGB24   ? ColorRGBA(0.2f, 0.4f, 0.6f, 1)
                                   : format == kTexFormatAlpha8 ? ColorRGBA(1, 1, 1, 0.8f)
                                                                : colour;
        ExpectColour(read, expected);
    }
    // Given as raw bytes, because BGRA32 is not among the formats SetPixel lists as supported. In
    // a 1 x 1 image every coordinate blends the same texel with itself.
    const uint8_t bgra[4] = {153, 102, 51, 204};
    ExpectColour(Texture2D::SampleBilinear(bgra, 1, 1, kTexFormatBGRA32, false, 0.3f, 0.9f), colour);
}

TEST_F(PixelAccessTest, DXTTexturesAreSampledThroughTheirBlocks)
{
    // Two DXT1 blocks of red and blue end points: the first all blue (index 1), the second all red.
    const uint8_t blocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55,
                                0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
    ExpectColour(Texture2D::SampleBilinear(blocks, 8, 4, kTexFormatDXT1, true, 0.0f, 0.0f), ColorRGBA(0, 0, 1, 1));
    // 0.5 * 8 = 4 is the first column of the second block.
    ExpectColour(Texture2D::SampleBilinear(blocks, 8, 4, kTexFormatDXT1, true, 0.5f, 0.0f), ColorRGBA(1, 0, 0, 1));
    // A 6 x 4 DXT1 image still has two blocks per row.
    ExpectColour(Texture2D::SampleBilinear(blocks, 6, 4, kTexFormatDXT1, true, 4.0f / 6.0f, 0.0f),
                 ColorRGBA(1, 0, 0, 1));
}

// Requires byte-for-byte agreement, so the rounding of the in-between colours and alphas must
// match libsquish as well. The fixed seed gives the same blocks on each run.
TEST(DXTDecodingTest, MatchesLibsquishOnRandomBlocks)
{
    std::mt19937 random(68);
    for (int32_t format : {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5})
    {
        const int squishFlags = format == kTexFormatDXT1 ? squish::kDxt1
                                : format == kTexFormatDXT3 ? squish::kDxt3
                                                           : squish::kDxt5;
        for (int n = 0; n < 2000; ++n)
        {
            // Sized for the largest format; a DXT1 block uses only the first 8 bytes.
            uint8_t block[16];
            for (uint8_t& byte : block)
                byte = uint8_t(random());
            if (n % 4 == 0) // equal endpoints hit the 3-colour and 5-alpha modes' edge
            {
                // The colour end points start at byte 0 in DXT1 but at byte 8 in the other two
                // formats, behind eight bytes of alpha.
                block[format == kTexFormatDXT1 ? 2 : 10] = block[format == kTexFormatDXT1 ? 0 : 8];
                block[format == kTexFormatDXT1 ? 3 : 11] = block[format == kTexFormatDXT1 ? 1 : 9];
                block[1] = block[0];
            }
            uint8_t ours[64], theirs[64];
            DecodeDXTBlock(format, block, ours);
            squish::Decompress(theirs, block, squishFlags);
            ASSERT_EQ(std::memcmp(ours, theirs, 64), 0) << "format " << format << " block " << n;
        }
    }
}

// The right blocks contribute two columns and the lower ones a single row. The distinct alphas
// tell which block a pixel came from: (5, 0) is in block 1, (0, 4) in block 2 and (5, 4) in block
// 3.
TEST(DXTDecodingTest, ImagesWithPartialBlocksAreClipped)
{
    // 6 x 5 DXT5: 2 x 2 blocks, white, each with its own alpha (10, 20, 30, 40).
    std::vector<uint8_t> blocks(4 * 16, 0);
    for (int b = 0; b < 4; ++b)
    {
        blocks[size_t(b) * 16 + 0] = uint8_t(10 * (b + 1)); // alpha0, all indices 0
        // The first colour end point becomes 0xFFFF, and the zero indices select it for all 16
        // pixels.
        blocks[size_t(b) * 16 + 8] = 0xFF;
        blocks[size_t(b) * 16 + 9] = 0xFF;
    }
    // The last four bytes are a guard behind the 120 bytes of the image.
    std::vector<uint8_t> image(6 * 5 * 4 + 4, 0xAB);
    ASSERT_TRUE(DecodeCompressedImageToRGBA32(kTexFormatDXT5, blocks.data(), 6, 5, image.data()));
    EXPECT_EQ(image[(0 * 6 + 5) * 4 + 3], 20);
    EXPECT_EQ(image[(4 * 6 + 0) * 4 + 3], 30);
    EXPECT_EQ(image[(4 * 6 + 5) * 4 + 3], 40);
    EXPECT_EQ(image[6 * 5 * 4], 0xAB); // nothing written past the image
    // The size and the pointers are acceptable here, so the format alone causes the refusal.
    EXPECT_FALSE(DecodeCompressedImageToRGBA32(kTexFormatATC_RGB, blocks.data(), 4, 4, image.data()));
}
