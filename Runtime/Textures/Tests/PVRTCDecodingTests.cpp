// PVRTC decoding through the compressed-level decoder.

#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
std::array<uint8_t, 8> PVRTCBlock(uint32_t modulation, uint32_t colours)
{
    std::array<uint8_t, 8> block{};
    for (int i = 0; i < 4; ++i)
    {
        block[size_t(i)] = uint8_t(modulation >> (8 * i));
        block[size_t(4 + i)] = uint8_t(colours >> (8 * i));
    }
    return block;
}

// count copies of one block.
std::vector<uint8_t> SameBlocks(const std::array<uint8_t, 8>& block, int count)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i)
        data.insert(data.end(), block.begin(), block.end());
    return data;
}

std::vector<uint8_t> DecodePVRTC(int format, const std::vector<uint8_t>& data, int width, int height)
{
    std::vector<uint8_t> out(size_t(width) * height * 4 + 4, 0xEE);
    EXPECT_TRUE(DecodeCompressedTextureLevel(format, width, height, data.data(), width, height,
                                             reinterpret_cast<uint32_t*>(out.data())));
    return out;
}

// Opaque colours of 5-bit channels (low colour: bit 0 is the mode flag).
constexpr uint32_t kOpaqueWhite = 0xFFFF;
constexpr uint32_t kOpaqueRed = 0x8000 | (31u << 10);
} // namespace

TEST(PVRTCDecodingTest, EqualColoursIgnoreModulation)
{
    // Both colours opaque red, random-looking modulation: red everywhere.
    const uint32_t colours = (kOpaqueRed << 16) | kOpaqueRed;
    for (int format : {kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA2})
    {
        SCOPED_TRACE(format);
        const std::vector<uint8_t> out = DecodePVRTC(format, SameBlocks(PVRTCBlock(0x9C3A5E71u, colours), 4), 8, 8);
        for (int p = 0; p < 64; ++p)
        {
            ASSERT_EQ(out[size_t(p) * 4 + 0], 255) << p;
            ASSERT_EQ(out[size_t(p) * 4 + 1], 0) << p;
            ASSERT_EQ(out[size_t(p) * 4 + 3], 255) << p;
        }
        EXPECT_EQ(out[64 * 4], 0xEE);
    }
}

TEST(PVRTCDecodingTest, TinyImagesReadTheMinimumBlocks)
{
    // 2 x 2 at 4 bits per pixel: 2 x 2 blocks (32 bytes) read, 4 pixels written.
    const uint32_t colours = (kOpaqueWhite << 16) | (kOpaqueWhite & 0xFFFE);
    const std::vector<uint8_t> out = DecodePVRTC(kTexFormatPVRTC_RGB4, SameBlocks(PVRTCBlock(0xFFFFFFFFu, colours), 4), 2, 2);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(out[size_t(p) * 4], 255);
    EXPECT_EQ(out[16], 0xEE);
}

TEST(PVRTCDecodingTest, ModulationPicksBetweenTheColours)
{
    // Low colour opaque black, high opaque white.
    const uint32_t colours = (kOpaqueWhite << 16) | 0x8000;
    const struct
    {
        const char* name;
        int format;
        uint32_t modulation;
        uint32_t modeFlag;
        int red, alpha;
    } cases[] = {
        {"4bpp index 3", kTexFormatPVRTC_RGBA4, 0xFFFFFFFFu, 0, 255, 255},
        {"4bpp index 0", kTexFormatPVRTC_RGBA4, 0, 0, 0, 255},
        {"4bpp index 1 (3/8)", kTexFormatPVRTC_RGBA4, 0x55555555u, 0, (255 * 3) >> 3, 255},
        {"4bpp punch-through index 2", kTexFormatPVRTC_RGBA4, 0xAAAAAAAAu, 1, (255 * 4) >> 3, 0},
        {"2bpp bits set: H colour", kTexFormatPVRTC_RGBA2, 0xFFFFFFFFu, 0, 255, 255},
        {"2bpp bits clear: L colour", kTexFormatPVRTC_RGBA2, 0, 0, 0, 255},
        {"2bpp interpolated, all stored 3", kTexFormatPVRTC_RGBA2, 0xFFFFFFFFu, 1, 255, 255},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> out =
            DecodePVRTC(c.format, SameBlocks(PVRTCBlock(c.modulation, colours | c.modeFlag),
                                             c.format == kTexFormatPVRTC_RGBA4 ? 8 : 4),
                        16, 8);
        for (int p = 0; p < 16 * 8; ++p)
        {
            ASSERT_NEAR(out[size_t(p) * 4], c.red, 1) << p;
            ASSERT_EQ(out[size_t(p) * 4 + 3], c.alpha) << p;
        }
    }
}

TEST(PVRTCDecodingTest, TwoBitInterpolationForms)
{
    // Interpolated 2bpp block: stored pixels alternate 0 and 3 along each row
    // (pairs of bits 00, 11), so horizontal neighbours of a pixel differ in
    // weight and vertical ones agree.
    const uint32_t colours = (kOpaqueWhite << 16) | 0x8000 | 1;
    // Stored values in order: row 0 x = 0,2,4,6; row 1 x = 1,3,5,7; ...
    // value 3 for x = 0, 4 (row 0), x = 1, 5 (row 1)...
    uint32_t stored = 0;
    for (int k = 0; k < 16; ++k)
        if ((k % 2) == 0)
            stored |= 3u << (2 * k);
    // Bit 0 clear (four-neighbour form), bit 1 copied into bit 0 on unpacking.
    const std::vector<uint8_t> fourWay = DecodePVRTC(kTexFormatPVRTC_RGBA2, SameBlocks(PVRTCBlock(stored & ~1u, colours), 4), 16, 8);
    // Horizontal-only: bit 0 set, bit 20 clear.
    const std::vector<uint8_t> horizontal =
        DecodePVRTC(kTexFormatPVRTC_RGBA2, SameBlocks(PVRTCBlock((stored | 1u) & ~(1u << 20), colours), 4), 16, 8);
    // Pixel (1, 0) is interpolated; its neighbours (0, 0) = 3 (weight 8) and (2, 0) = 0;
    // above/below are (1, -1) and (1, 1), stored 3 or 0 by the row pattern.
    // Rows 1 (and 3) store 3 at x = 1 and 5, so the pixel's upper and lower neighbours weigh 8.
    EXPECT_EQ(fourWay[4], (255 * 6) >> 3);    // (8 + 8 + 8 + 0 + 2) / 4 = 6 of 8
    EXPECT_EQ(horizontal[4], (255 * 4) >> 3); // (8 + 0 + 1) / 2 = 4 of 8
}

TEST(PVRTCDecodingTest, RefusedInputs)
{
    std::vector<uint8_t> data(64, 0);
    uint32_t out[16];
    EXPECT_FALSE(DecodeCompressedTextureLevel(kTexFormatETC1_RGB, 4, 4, data.data(), 4, 4, out));
    EXPECT_FALSE(DecodeCompressedTextureLevel(kTexFormatPVRTC_RGB4, 12, 4, data.data(), 4, 4, out));
    EXPECT_TRUE(DecodeCompressedTextureLevel(kTexFormatPVRTC_RGB4, 4, 0, data.data(), 4, 4, out));
    EXPECT_FALSE(DecodeCompressedTextureLevel(kTexFormatPVRTC_RGB4, 4, 4, nullptr, 4, 4, out));
    EXPECT_FALSE(DecodeCompressedTextureLevel(kTexFormatPVRTC_RGB4, 4, 4, data.data(), 4, 4, nullptr));
}

TEST(PVRTCDecodingTest, LevelsSmallerThanTheBlockGridAreItsCorner)
{
    // Four different blocks: a 4 x 4 level (4 bpp) or 8 x 4 (2 bpp) must read
    // them as the top-left corner of the 8 x 8 / 16 x 8 image they form.
    std::vector<uint8_t> blocks;
    const uint32_t colours[4] = {(kOpaqueWhite << 16) | 0x8000, (kOpaqueRed << 16) | 0x8000,
                                 (kOpaqueWhite << 16) | (kOpaqueRed & 0xFFFE), (0x8000u << 16) | kOpaqueWhite};
    for (int i = 0; i < 4; ++i)
    {
        const std::array<uint8_t, 8> block = PVRTCBlock(0x1B2D4E87u * uint32_t(i + 1), colours[i]);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    const struct
    {
        int format, smallWidth, smallHeight, fullWidth, fullHeight;
    } cases[] = {{kTexFormatPVRTC_RGB4, 4, 4, 8, 8}, {kTexFormatPVRTC_RGB4, 2, 2, 8, 8},
                 {kTexFormatPVRTC_RGBA2, 8, 4, 16, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.smallWidth);
        const std::vector<uint8_t> full = DecodePVRTC(c.format, blocks, c.fullWidth, c.fullHeight);
        const std::vector<uint8_t> small = DecodePVRTC(c.format, blocks, c.smallWidth, c.smallHeight);
        for (int y = 0; y < c.smallHeight; ++y)
            for (int x = 0; x < c.smallWidth; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(small[size_t((y * c.smallWidth + x) * 4 + k)], full[size_t((y * c.fullWidth + x) * 4 + k)])
                        << x << "," << y;
    }
}
