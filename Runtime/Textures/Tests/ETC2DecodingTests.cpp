// ETC2 / EAC block decoding and the compressed-image dispatcher.

#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Textures/ETC2Decoding.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
std::array<uint8_t, 8> ETCBlockFromBits(uint64_t bits)
{
    std::array<uint8_t, 8> block{};
    for (int i = 0; i < 8; ++i)
        block[size_t(i)] = uint8_t(bits >> (56 - 8 * i));
    return block;
}

struct DecodedETCBlock
{
    uint8_t rgb[48];
    uint8_t alpha[16];
    std::array<int, 4> Pixel(int x, int y) const
    {
        const int p = y * 4 + x;
        return {rgb[p * 3], rgb[p * 3 + 1], rgb[p * 3 + 2], alpha[p]};
    }
};

DecodedETCBlock DecodeETCBits(uint64_t bits, bool punchThrough)
{
    DecodedETCBlock out{};
    const auto block = ETCBlockFromBits(bits);
    DecodeETC2ColorBlock(block.data(), out.rgb, out.alpha, punchThrough);
    return out;
}
} // namespace

TEST(ETC2DecodingTest, ModesOfColourBlocks)
{
    // Individual mode: bases (0xA, 0x5 | 0x3, 0xC | 0x0, 0xF) per half, tables 1 and 7, flip clear,
    // every pixel index 0 (+5 left, +47 right).
    const uint64_t individual = (uint64_t(0xA5) << 56) | (uint64_t(0x3C) << 48) | (uint64_t(0x0F) << 40) |
                                (uint64_t(1) << 37) | (uint64_t(7) << 34);
    DecodedETCBlock d = DecodeETCBits(individual, false);
    EXPECT_EQ(d.Pixel(0, 3), (std::array<int, 4>{0xAA + 5, 0x33 + 5, 0x00 + 5, 255}));
    EXPECT_EQ(d.Pixel(3, 0), (std::array<int, 4>{0x55 + 47, 0xCC + 47, 0xFF, 255})); // blue clamps

    // Differential mode, flip set: base red 16 (132), delta -1; pixel (1, 2) index 3 (-8 with table 0).
    const int i12 = 1 * 4 + 2;
    const uint64_t differential = (uint64_t(16) << 59) | (uint64_t(7) << 56) | (uint64_t(1) << 33) |
                                  (uint64_t(1) << 32) | (uint64_t(1) << (16 + i12)) | (uint64_t(1) << i12);
    d = DecodeETCBits(differential, false);
    EXPECT_EQ(d.Pixel(0, 0), (std::array<int, 4>{132 + 2, 2, 2, 255}));
    EXPECT_EQ(d.Pixel(1, 2), (std::array<int, 4>{123 - 8, 0, 0, 255})); // lower half: red 15 -> 123

    // T mode: red 31 + 1 overflows. R1 from bits 60..59, 57..56 = 0b1101 (221); C2 = 0; distance 3.
    const uint64_t tMode = (uint64_t(31) << 59) | (uint64_t(1) << 56) | (uint64_t(1) << 33);
    d = DecodeETCBits(tMode, false);
    EXPECT_EQ(d.Pixel(2, 2), (std::array<int, 4>{221, 0, 0, 255}));
    // Index 1 everywhere: C2 + 3.
    d = DecodeETCBits(tMode | 0xFFFF, false);
    EXPECT_EQ(d.Pixel(2, 2), (std::array<int, 4>{3, 3, 3, 255}));

    // H mode: green 31 + 1 overflows (red in range). The bits give C1 = (0, 1, 10), C2 = 0;
    // C1 >= C2 makes the distance index 1 (6). Index 0 is C1 + 6, index 3 C2 - 6.
    const uint64_t hMode = (uint64_t(31) << 51) | (uint64_t(1) << 48) | (uint64_t(1) << 33);
    d = DecodeETCBits(hMode, false);
    EXPECT_EQ(d.Pixel(0, 0), (std::array<int, 4>{6, 23, 176, 255}));
    d = DecodeETCBits(hMode | 0xFFFFFFFFull, false);
    EXPECT_EQ(d.Pixel(3, 1), (std::array<int, 4>{0, 0, 0, 255}));

    // Planar: only the blue sum overflows (31 + 1). O = (0, 0, 105), H = V = 0.
    const uint64_t planar = (uint64_t(31) << 43) | (uint64_t(1) << 40) | (uint64_t(1) << 33);
    d = DecodeETCBits(planar, false);
    EXPECT_EQ(d.Pixel(0, 0), (std::array<int, 4>{0, 0, 105, 255}));
    EXPECT_EQ(d.Pixel(1, 0), (std::array<int, 4>{0, 0, 79, 255}));
    EXPECT_EQ(d.Pixel(3, 3), (std::array<int, 4>{0, 0, 0, 255})); // negative sums clamp
}

TEST(ETC2DecodingTest, PunchThroughTransparency)
{
    // Opaque flag clear, every index 2: fully transparent black.
    const uint64_t allTwo = (uint64_t(20) << 59) | (uint64_t(20) << 51) | (uint64_t(20) << 43) | 0xFFFF0000ull;
    DecodedETCBlock d = DecodeETCBits(allTwo, true);
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(d.Pixel(p % 4, p / 4), (std::array<int, 4>{0, 0, 0, 0}));
    // Index 0 with the flag clear has modifier 0: the base colour, opaque.
    d = DecodeETCBits(uint64_t(20) << 59, true);
    EXPECT_EQ(d.Pixel(1, 1), (std::array<int, 4>{165, 0, 0, 255}));
    // With the opaque flag set index 2 is an ordinary colour.
    d = DecodeETCBits(allTwo | (uint64_t(1) << 33), true);
    EXPECT_EQ(d.Pixel(1, 1), (std::array<int, 4>{165 - 2, 165 - 2, 165 - 2, 255}));
    // Without punch-through, bit 33 clear is individual mode.
    d = DecodeETCBits(uint64_t(0xA0) << 56, false);
    EXPECT_EQ(d.Pixel(0, 0), (std::array<int, 4>{0xAA + 2, 2, 2, 255}));
}

TEST(ETC2DecodingTest, EACAlphaBlocks)
{
    const auto block = [](uint64_t base, uint64_t multiplier, uint64_t table, uint64_t index) {
        uint64_t bits = (base << 56) | (multiplier << 52) | (table << 48);
        for (int i = 0; i < 16; ++i)
            bits |= index << (45 - 3 * i);
        return ETCBlockFromBits(bits);
    };
    uint8_t alpha[16];
    DecodeEACAlphaBlock(block(200, 15, 0, 7).data(), alpha);
    EXPECT_EQ(alpha[5], 255); // 200 + 14 x 15 clamps
    DecodeEACAlphaBlock(block(10, 3, 0, 3).data(), alpha);
    EXPECT_EQ(alpha[0], 0); // 10 - 15 x 3 clamps
    DecodeEACAlphaBlock(block(77, 0, 9, 6).data(), alpha);
    EXPECT_EQ(alpha[15], 77);
    DecodeEACAlphaBlock(block(100, 2, 15, 0).data(), alpha);
    EXPECT_EQ(alpha[9], 94);

    // Pixel order is column by column: index of pixel i = x * 4 + y.
    uint64_t bits = (uint64_t(100) << 56) | (uint64_t(1) << 52);
    bits |= uint64_t(4) << (45 - 3 * (2 * 4 + 1)); // pixel (2, 1): +2
    DecodeEACAlphaBlock(ETCBlockFromBits(bits).data(), alpha);
    EXPECT_EQ(alpha[1 * 4 + 2], 102);
    EXPECT_EQ(alpha[2 * 4 + 1], 97);
}

TEST(ETC2DecodingTest, ImagesClipToTheDestination)
{
    // 1 x 1 image: one block fills a 4 x 4 destination.
    const auto red = ETCBlockFromBits(uint64_t(0xFF) << 56);
    std::vector<uint32_t> small(16, 0);
    ASSERT_TRUE(DecodeCompressedTextureLevel(kTexFormatETC2_RGB, 1, 1, red.data(), 4, 4, small.data()));
    for (uint32_t pixel : small)
        EXPECT_EQ(pixel, 0xFF0202FFu); // bytes 255, 2, 2, 255

    // 6 x 6: 2 x 2 blocks, their outer columns and rows dropped; nothing past the destination.
    std::vector<uint8_t> blocks;
    for (int b = 0; b < 4; ++b)
    {
        const auto block = ETCBlockFromBits(uint64_t(b * 0x30) << 56);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> image(6 * 6 * 4 + 8, 0xEE);
    DecodeETC2RGBImage(image.data(), blocks.data(), 6, 6, 6, 6);
    EXPECT_EQ(image[(5 * 6 + 5) * 4], 0x99 + 2);
    EXPECT_EQ(image[(0 * 6 + 4) * 4], 0x33 + 2);
    EXPECT_EQ(image[6 * 6 * 4], 0xEE);

    // RGBA8: alpha block then colour block.
    std::vector<uint8_t> rgba8(16, 0);
    rgba8[0] = 99;
    std::copy(red.begin(), red.end(), rgba8.begin() + 8);
    uint8_t pixels[4 * 4 * 4];
    ASSERT_TRUE(DecodeCompressedImageToRGBA32(kTexFormatETC2_RGBA8, rgba8.data(), 4, 4, pixels));
    EXPECT_EQ(pixels[63], 99);
    EXPECT_EQ(pixels[60], 0xFF);

    EXPECT_FALSE(DecodeCompressedTextureLevel(kTexFormatETC1_RGB, 4, 4, rgba8.data(), 4, 4,
                                              reinterpret_cast<uint32_t*>(pixels)));
}
