// PVRTC decoding through the compressed-level decoder.

#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// Packs the two words least significant byte first, modulation in bytes 0-3 and colours in bytes
// 4-7, the layout PVRTCReference::Word reads back. 0x9C3A5E71 as modulation gives 71 5E 3A 9C
// whatever the byte order of the host.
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

// The decoder gets no data size, so the caller must pass enough blocks for the level, and at least
// 2 x 2 however small the image is. A refusal is recorded with EXPECT, because ASSERT cannot be
// used in a function that returns a value.
std::vector<uint8_t> DecodePVRTC(int format, const std::vector<uint8_t>& data, int width, int height)
{
    // Four bytes beyond the last pixel keep the 0xEE fill, so a test can look there for writes
    // past the end.
    std::vector<uint8_t> out(size_t(width) * height * 4 + 4, 0xEE);
    EXPECT_TRUE(DecodeCompressedTextureLevel(format, width, height, data.data(), width, height,
                                             reinterpret_cast<uint32_t*>(out.data())));
    return out;
}

// Opaque colours of 5-bit channels (low colour: bit 0 is the mode flag).
constexpr uint32_t kOpaqueWhite = 0xFFFF;
// Equals 0xFC00. Bit 0 is clear, so it can serve as the low colour without switching the mode flag
// on, whereas kOpaqueWhite has to be masked with 0xFFFE first.
constexpr uint32_t kOpaqueRed = 0x8000 | (31u << 10);
} // namespace

// Blending a colour with itself gives that colour for every weight, so a failure here points at
// colour unpacking or scaling rather than at modulation.
TEST(PVRTCDecodingTest, EqualColoursIgnoreModulation)
{
    // Both colours opaque red, random-looking modulation: red everywhere.
    const uint32_t colours = (kOpaqueRed << 16) | kOpaqueRed;
    for (int format : {kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA2})
    {
        SCOPED_TRACE(format);
        // Four blocks suit both formats: 8 x 8 is 2 x 2 blocks at 4 bpp, and at 2 bpp the single
        // 8-pixel column is raised to the minimum of two.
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
    // Clearing bit 0 of the low white leaves blue at 30, which unpacking widens back to 31, so
    // both end colours are still full white.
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
        // ORed into bit 0 of the low colour. At 4 bpp it selects the punch-through weights, at 2
        // bpp the interpolated layout.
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
        // 16 x 8 pixels take 4 x 2 blocks at 4 bpp but only 2 x 2 at 2 bpp, where a block is 8
        // pixels wide.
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
    // Builds 0x33333333. Each row holds four stored values, so an even k is the first or third of
    // its row: x = 0 and 4 in even rows, x = 1 and 5 in odd ones.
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
    // The two forms give 191 and 127 for the same pixel, so confusing them cannot pass.
    EXPECT_EQ(horizontal[4], (255 * 4) >> 3); // (8 + 0 + 1) / 2 = 4 of 8
}

// Each refused call differs from an acceptable one in a single argument: a format that is not
// PVRTC, a width that is not a power of two, a null source or a null target. A height of zero is
// not an error; the call succeeds with nothing to decode.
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

namespace
{
// An independent decoder written straight from the format's arithmetic
// (window, offsets, colour interpolation, weights), without caching; 2 bpp
// blocks with the mode flag set use four-neighbour interpolation only, so
// callers keep the first stored index 0 for those.
struct PVRTCReference
{
    // Held by reference, so the block data must outlive the decoder object.
    const std::vector<uint8_t>& data;
    int width, height;
    bool twoBits;
    // Both counts must be powers of two, since Decode wraps block coordinates by masking with
    // count - 1.
    uint32_t blocksX, blocksY;

    uint32_t Word(uint32_t block, int offset) const
    {
        const uint8_t* p = data.data() + block * 8 + uint32_t(offset);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // Blocks are stored in twiddled order: the bits of cy and cx alternate, cy in the even places,
    // for as many bits as the shorter side has. The remaining bits of the longer side go on top.
    // In a 4 x 2 grid, block (3, 1) has k = 1, interleaves to 3 and adds 1 << 2, giving 7.
    uint32_t Index(uint32_t cx, uint32_t cy) const
    {
        int k = 0;
        while ((1u << (k + 1)) <= std::min(blocksX, blocksY))
            ++k;
        uint32_t index = 0;
        for (int i = 0; i < k; ++i)
            index += ((cy >> i) & 1u) << (2 * i) | ((cx >> i) & 1u) << (2 * i + 1);
        return index + ((blocksY >= blocksX ? cy : cx) >> k << (2 * k));
    }

    // Widens either colour layout to 5-bit red, green and blue and 4-bit alpha. Short channels
    // repeat their top bits in the empty low places, so a full value stays full: a 4-bit 15
    // becomes 31. The low colour has one blue bit less, as bit 0 is the mode flag, which the
    // caller masks out beforehand.
    static std::array<int, 4> Colour(uint32_t v, bool low)
    {
        if (v & 0x8000)
        {
            const int blue = int(v & 31);
            return {int(v >> 10 & 31), int(v >> 5 & 31), low ? blue | blue >> 4 : blue, 15};
        }
        const int x = int(v << 1 & 0x1E);
        return {int((v >> 8 & 15) << 1 | (v >> 11 & 1)), int((v >> 4 & 15) << 1 | (v >> 7 & 1)),
                low ? x | x >> 3 : x | x >> 4, int((v >> 12 & 7) << 1)};
    }

    // Distance in pixels from the centre of the left or upper block of the window, from 0 to 2 *
    // half - 1. With half = 2, coordinates 0, 1, 2, 3 give 2, 3, 0, 1.
    static int Offset(int coordinate, int half)
    {
        const int m = coordinate % (2 * half);
        return m >= half ? m - half : m + half;
    }

    // Modulation index of window position (wx, wy) in the block at blocks[quadrant].
    int StoredWeight(const uint32_t blocks[4], int wx, int wy, bool& punch) const
    {
        const int blockWidth = twoBits ? 8 : 4;
        const uint32_t block = blocks[(wy / 4) * 2 + wx / blockWidth];
        const int lx = wx % blockWidth, ly = wy % 4;
        const uint32_t modulation = Word(block, 0);
        const bool flag = Word(block, 4) & 1;
        punch = false;
        // Weights are eighths of the high colour. With the flag set at 4 bpp, indices 1 and 2 both
        // mean one half, and index 2 also makes the pixel transparent.
        static const int kStandard[4] = {0, 3, 5, 8}, kPunch[4] = {0, 4, 4, 8};
        if (!twoBits)
        {
            const int index = int(modulation >> (2 * (ly * 4 + lx)) & 3);
            punch = flag && index == 2;
            return flag ? kPunch[index] : kStandard[index];
        }
        if (!flag)
            return (modulation >> (ly * 8 + lx) & 1) ? kStandard[3] : kStandard[0];
        // Only every other pixel is stored, in a checkerboard, so lx / 2 maps both 0, 2, 4, 6 and
        // 1, 3, 5, 7 to places 0 to 3. The result is meaningful only where lx + ly is even.
        return kStandard[modulation >> (2 * (ly * 4 + lx / 2)) & 3];
    }

    std::array<int, 4> Decode(int x, int y) const
    {
        const int blockWidth = twoBits ? 8 : 4, half = blockWidth / 2;
        // Going back half a block picks the block whose centre lies at or left of the pixel. The
        // unsigned mask wraps around the level's width: at 4 bpp and width 16, x = 0 becomes 14
        // and lands in block 3, while at width 4 it becomes 2 and stays in block 0.
        const uint32_t c0 = (uint32_t(x - half) & uint32_t(width - 1)) / uint32_t(blockWidth);
        const uint32_t c1 = (c0 + 1) & (blocksX - 1);
        const uint32_t r0 = (uint32_t(y - 2) & uint32_t(height - 1)) / 4;
        const uint32_t r1 = (r0 + 1) & (blocksY - 1);
        const uint32_t blocks[4] = {Index(c0, r0), Index(c1, r0), Index(c0, r1), Index(c1, r1)};
        const int a = Offset(x, half), b = Offset(y, 2);
        std::array<int, 4> colours[2];
        for (int high = 0; high < 2; ++high)
        {
            std::array<int, 4> corner[4];
            for (int i = 0; i < 4; ++i)
            {
                const uint32_t word = Word(blocks[i], 4);
                corner[i] = Colour(high ? word >> 16 : word & 0xFFFE, !high);
            }
            for (int k = 0; k < 4; ++k)
            {
                const int p = corner[0][size_t(k)], q = corner[1][size_t(k)];
                const int r = corner[2][size_t(k)], s = corner[3][size_t(k)];
                // The sums stay undivided, so after the vertical step a channel is scaled by 16 at
                // 4 bpp and by 32 at 2 bpp.
                const int t = p * (twoBits ? 8 : 4) + a * (q - p), u = r * (twoBits ? 8 : 4) + a * (s - r);
                int v = t * 4 + (u - t) * b;
                if (k < 3)
                {
                    // Brings the 5-bit channel to 8 bits: 31 * 16 = 496 at 4 bpp, halved to 248,
                    // plus 248 >> 5 = 7, makes 255.
                    v = twoBits ? v >> 2 : v >> 1;
                    v += v >> 5;
                }
                else
                {
                    // Alpha has 4 bits, so it needs one shift less: 15 becomes 240 and then 255. A
                    // translucent colour peaks at 14, which gives 238.
                    v = twoBits ? v >> 1 : v;
                    v += v >> 4;
                }
                colours[high][size_t(k)] = v;
            }
        }
        // Moves from the block centre to window coordinates. At 2 bpp wx runs from 4 to 11 and wy
        // from 2 to 5, so the neighbours read below stay inside the 16 x 8 window and need no
        // wrapping.
        const int wx = a + half, wy = b + 2;
        bool punch = false;
        int m = StoredWeight(blocks, wx, wy, punch);
        const uint32_t own = blocks[(wy / 4) * 2 + wx / blockWidth];
        // The block holding the pixel decides whether it is interpolated. A neighbour may lie in a
        // block without the flag, and StoredWeight then reads it by that block's own layout.
        if (twoBits && (Word(own, 4) & 1) && ((wx + wy) & 1))
        {
            bool unused = false;
            m = (StoredWeight(blocks, wx, wy - 1, unused) + StoredWeight(blocks, wx, wy + 1, unused) +
                 StoredWeight(blocks, wx - 1, wy, unused) + StoredWeight(blocks, wx + 1, wy, unused) + 2) / 4;
        }
        std::array<int, 4> out;
        for (size_t k = 0; k < 4; ++k)
            out[k] = (colours[0][k] * 8 + (colours[1][k] - colours[0][k]) * m) >> 3;
        if (punch)
            out[3] = 0;
        return out;
    }
};
} // namespace

TEST(PVRTCDecodingTest, RandomBlocksMatchTheFormatArithmetic)
{
    // Levels smaller than the block grid wrap their window around the level,
    // not the grid; larger ones check the general path and the twiddling.
    const struct
    {
        int format, width, height;
    } cases[] = {{kTexFormatPVRTC_RGBA4, 2, 2},  {kTexFormatPVRTC_RGBA4, 4, 4},  {kTexFormatPVRTC_RGBA4, 4, 16},
                 {kTexFormatPVRTC_RGBA4, 16, 8}, {kTexFormatPVRTC_RGBA2, 2, 2},  {kTexFormatPVRTC_RGBA2, 4, 4},
                 {kTexFormatPVRTC_RGBA2, 4, 16}, {kTexFormatPVRTC_RGBA2, 32, 8}, {kTexFormatPVRTC_RGB2, 8, 32}};
    // Must not be zero, because the shifts and XORs below would then yield zero forever. The fixed
    // start makes a failing round repeatable.
    uint32_t seed = 0x2545F491u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (const auto& c : cases)
    {
        // Relies on the enum placing the 2 bpp formats before the 4 bpp ones.
        const bool twoBits = c.format <= kTexFormatPVRTC_RGBA2;
        const uint32_t blocksX = uint32_t(std::max(c.width / (twoBits ? 8 : 4), 2));
        const uint32_t blocksY = uint32_t(std::max(c.height / 4, 2));
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height << " round " << round);
            std::vector<uint8_t> data;
            for (uint32_t i = 0; i < blocksX * blocksY; ++i)
            {
                uint32_t modulation = next();
                const uint32_t colours = next();
                // With bit 0 clear the block uses the four-neighbour form, the only one the
                // reference knows. Clearing bit 1 as well makes the first stored index 0 under
                // either way of unpacking it.
                if (twoBits && (colours & 1))
                    modulation &= ~3u;
                const std::array<uint8_t, 8> block = PVRTCBlock(modulation, colours);
                data.insert(data.end(), block.begin(), block.end());
            }
            const PVRTCReference reference{data, c.width, c.height, twoBits, blocksX, blocksY};
            const std::vector<uint8_t> decoded = DecodePVRTC(c.format, data, c.width, c.height);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    // Alpha is compared for the RGB format too, so it must decode alpha just as
                    // the RGBA ones do.
                    const std::array<int, 4> expected = reference.Decode(x, y);
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(int(decoded[size_t((y * c.width + x) * 4 + k)]), expected[size_t(k)])
                            << "pixel " << x << "," << y << " channel " << k;
                }
        }
    }
}
