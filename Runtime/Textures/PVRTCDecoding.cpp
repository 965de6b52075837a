/*
 * Decodes each pixel from the four blocks whose centres surround it. The image loop finds those
 * blocks and unpacks them into a window of modulation values and colours, which the helpers read
 * and which is kept until the set of blocks changes. For each pixel it interpolates the low and
 * the high colours of the four blocks separately, then blends the two results by the pixel's
 * modulation weight. Wrapping uses bit masks, so the dimensions must be powers of two.
 */
#include "Runtime/Textures/PVRTCDecoding.h"

#include <algorithm>
#include <cstring>

namespace
{
// Weights count eighths of the high colour: 0 gives the low colour alone, 8 the high colour alone.
constexpr int kPVRTCStandardWeights[4] = {0, 3, 5, 8};
// Indices 1 and 2 both mean half way; index 2 also forces alpha to zero.
constexpr int kPVRTCPunchThroughWeights[4] = {0, 4, 4, 8};

// Holds 5-bit colour and 4-bit alpha after unpacking, and 0..255 channels after interpolation.
struct PVRTCColour
{
    int r, g, b, a;
};

uint32_t ReadPVRTCWord(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bit 15 selects the opaque layout; otherwise three alpha bits leave fewer for colour. Short
// channels are widened to 5 bits by repeating their top bits, so a 4-bit 15 becomes 30 | 1 = 31.
// The low colour has one blue bit less than the high one, since the block's mode flag takes its
// bit 0.
PVRTCColour UnpackPVRTCColour(uint32_t value, bool high)
{
    PVRTCColour c;
    if (value & 0x8000)
    {
        c.r = int((value >> 10) & 0x1F);
        c.g = int((value >> 5) & 0x1F);
        const int blue = int(value & 0x1F);
        c.b = high ? blue : (blue | (blue >> 4));
        c.a = 15;
    }
    else
    {
        const int r = int((value >> 8) & 0xF), g = int((value >> 4) & 0xF);
        c.r = (r << 1) | (r >> 3);
        c.g = (g << 1) | (g >> 3);
        const int x = int((value << 1) & 0x1E);
        c.b = high ? (x | (x >> 4)) : (x | (x >> 3));
        // Three bits doubled give at most 14, so only the opaque layout reaches 15.
        c.a = int((value >> 12) & 0x7) << 1;
    }
    return c;
}

// Interleaves the bits of cy (even positions) and cx (odd positions) as far as the smaller side
// goes, then puts the longer side's remaining bits on top. On a grid of 4 x 8 blocks, cx = 1 and
// cy = 5 interleave to 3, the rest is 5 >> 2 = 1, and the index is 3 + 16 = 19.
uint32_t PVRTCBlockIndex(uint32_t cx, uint32_t cy, uint32_t blocksX, uint32_t blocksY)
{
    const uint32_t smaller = std::min(blocksX, blocksY);
    int k = 0;
    while ((1u << k) < smaller)
        ++k;
    uint32_t index = 0;
    for (int i = 0; i < k; ++i)
    {
        index |= ((cy >> i) & 1u) << (2 * i);
        index |= ((cx >> i) & 1u) << (2 * i + 1);
    }
    const uint32_t rest = blocksY >= blocksX ? (cy >> k) : (cx >> k);
    return index | (rest << (2 * k));
}

// The modulation of the four blocks around the pixels being decoded:
// values (indices) and modes per window position, and the two colours of
// each block.
struct PVRTCWindow
{
    // Indexed [x][y]. Two by two blocks of 8 x 4 fill it; 4bpp blocks use only the first eight
    // columns.
    int values[16][8];
    int modes[16][8]; // 0 stored, 1 four-neighbour, 2 horizontal, 3 vertical; 4bpp: 1 punch-through
    PVRTCColour low[4], high[4];
};

void UnpackPVRTCBlock(const uint8_t* block, bool twoBits, int offsetX, int offsetY, PVRTCWindow& window, int slot)
{
    uint32_t modulation = ReadPVRTCWord(block);
    const uint32_t colours = ReadPVRTCWord(block + 4);
    // The mask clears the mode flag, which would otherwise be read as blue.
    window.low[slot] = UnpackPVRTCColour(colours & 0xFFFE, false);
    window.high[slot] = UnpackPVRTCColour(colours >> 16, true);
    const bool modeFlag = colours & 1;
    if (!twoBits)
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                window.values[offsetX + x][offsetY + y] = int(modulation & 3);
                window.modes[offsetX + x][offsetY + y] = modeFlag ? 1 : 0;
                modulation >>= 2;
            }
        return;
    }
    if (!modeFlag)
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // One bit per pixel can only pick the end weights: index 0 is weight 0, index 3 is
                // weight 8.
                window.values[offsetX + x][offsetY + y] = (modulation & 1) ? 3 : 0;
                window.modes[offsetX + x][offsetY + y] = 0;
                modulation >>= 1;
            }
        return;
    }
    // Interpolated block: the first stored value's low bit signals a
    // one-axis form, chosen by bit 20; both borrowed bits are then refilled
    // from their neighbours as the format defines.
    int form = 1;
    if (modulation & 1)
    {
        form = (modulation & (1u << 20)) ? 3 : 2;
        // Bits 20 and 21 are the stored value of pixel (4, 2). With its low bit borrowed, it
        // copies its high bit and can only be 0 or 3.
        if (modulation & (1u << 21))
            modulation |= 1u << 20;
        else
            modulation &= ~(1u << 20);
    }
    if (modulation & 2)
        modulation |= 1;
    else
        modulation &= ~1u;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            window.modes[offsetX + x][offsetY + y] = form;
            // Values are stored for every other pixel in a checkerboard, 16 two-bit values in 32
            // bits. The zeros in between are placeholders that PVRTCWeight does not read, as it
            // averages neighbours there.
            if (((x ^ y) & 1) == 0)
            {
                window.values[offsetX + x][offsetY + y] = int(modulation & 3);
                modulation >>= 2;
            }
            else
            {
                window.values[offsetX + x][offsetY + y] = 0;
            }
        }
}

// Weight 0..8 of window position (x, y); punchThrough set for 4bpp index 2 in punch-through blocks.
int PVRTCWeight(const PVRTCWindow& w, bool twoBits, int x, int y, bool& punchThrough)
{
    punchThrough = false;
    const int mode = w.modes[x][y];
    if (!twoBits)
    {
        if (mode == 1)
        {
            punchThrough = w.values[x][y] == 2;
            return kPVRTCPunchThroughWeights[w.values[x][y]];
        }
        return kPVRTCStandardWeights[w.values[x][y]];
    }
    const int* t = kPVRTCStandardWeights;
    // Block offsets are even, so parity in the window equals parity in the block. The direct
    // neighbours of an odd pixel thus have stored values, whichever mode their own block uses.
    if (mode == 0 || ((x ^ y) & 1) == 0)
        return t[w.values[x][y]];
    if (mode == 1)
        return (t[w.values[x][y - 1]] + t[w.values[x][y + 1]] + t[w.values[x - 1][y]] + t[w.values[x + 1][y]] + 2) / 4;
    if (mode == 2)
        return (t[w.values[x - 1][y]] + t[w.values[x + 1][y]] + 1) / 2;
    return (t[w.values[x][y - 1]] + t[w.values[x][y + 1]] + 1) / 2;
}

// Distance from the block centre to the left or above, as colours are sampled at centres. With
// half = 2, coordinates 0, 1, 2, 3 give 2, 3, 0, 1.
int PVRTCOffset(int coordinate, int half)
{
    const int m = coordinate % (2 * half);
    return m >= half ? m - half : m + half;
}

// Bilinear blend of the colours in slot order: a runs from c[0] to c[1], b from the upper pair to
// the lower. Full precision is kept until the final shifts, which widen to 8 bits: four colours of
// 31 become 248 + 7 = 255, and four alphas of 15 become 240 + 15 = 255.
PVRTCColour InterpolatePVRTC(const PVRTCColour* c, int a, int b, bool twoBits)
{
    const int scale = twoBits ? 8 : 4;
    int out[4];
    const int p[4] = {c[0].r, c[0].g, c[0].b, c[0].a}, q[4] = {c[1].r, c[1].g, c[1].b, c[1].a};
    const int r[4] = {c[2].r, c[2].g, c[2].b, c[2].a}, s[4] = {c[3].r, c[3].g, c[3].b, c[3].a};
    for (int k = 0; k < 4; ++k)
    {
        const int t = p[k] * scale + a * (q[k] - p[k]);
        const int u = r[k] * scale + a * (s[k] - r[k]);
        int v = t * 4 + (u - t) * b;
        if (k < 3)
        {
            v = twoBits ? (v >> 2) : (v >> 1);
            out[k] = v + (v >> 5);
        }
        else
        {
            v = twoBits ? (v >> 1) : v;
            out[k] = v + (v >> 4);
        }
    }
    return {out[0], out[1], out[2], out[3]};
}
} // namespace

void DecodePVRTCImage(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                      int destinationWidth, int destinationHeight)
{
    if (width <= 0 || height <= 0)
        return;
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    const uint32_t blocksX = uint32_t(std::max(width / blockWidth, 2));
    const uint32_t blocksY = uint32_t(std::max(height / 4, 2));
    const int halfWidth = blockWidth / 2;
    // The window wraps around the level itself, also when the level is
    // smaller than the minimum 2 x 2 block grid it is stored in.
    const uint32_t wrapX = uint32_t(width) - 1, wrapY = uint32_t(height) - 1;
    PVRTCWindow window;
    // On a grid at least two blocks wide c0 and c1 differ, so four equal indices match no real set
    // and the first pixel fills the window.
    uint32_t cached[4] = {~0u, ~0u, ~0u, ~0u};
    const int rows = std::min(height, destinationHeight);
    const int columns = std::min(width, destinationWidth);
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            // Pixels left of the first block centre wrap to the last column. At 4bpp and width 16,
            // x = 0 gives -2 & 15 = 14, block 3, and c1 wraps to 0.
            const uint32_t c0 = (uint32_t(x - halfWidth) & wrapX) / uint32_t(blockWidth);
            const uint32_t c1 = (c0 + 1) & (blocksX - 1);
            const uint32_t r0 = (uint32_t(y - 2) & wrapY) / 4u;
            const uint32_t r1 = (r0 + 1) & (blocksY - 1);
            const uint32_t blocks[4] = {PVRTCBlockIndex(c0, r0, blocksX, blocksY),
                                        PVRTCBlockIndex(c1, r0, blocksX, blocksY),
                                        PVRTCBlockIndex(c0, r1, blocksX, blocksY),
                                        PVRTCBlockIndex(c1, r1, blocksX, blocksY)};
            if (std::memcmp(blocks, cached, sizeof(blocks)) != 0)
            {
                for (int i = 0; i < 4; ++i)
                    UnpackPVRTCBlock(source + size_t(blocks[i]) * 8, twoBitsPerPixel, (i & 1) * blockWidth,
                                     (i >> 1) * 4, window, i);
                std::memcpy(cached, blocks, sizeof(blocks));
            }
            const int a = PVRTCOffset(x, halfWidth);
            const int b = PVRTCOffset(y, 2);
            const PVRTCColour low = InterpolatePVRTC(window.low, a, b, twoBitsPerPixel);
            const PVRTCColour high = InterpolatePVRTC(window.high, a, b, twoBitsPerPixel);
            bool punchThrough = false;
            // The window starts at the corner of the upper left block while a and b count from its
            // centre, hence the half block added. Positions stay within 4..11 by 2..5 at 2bpp, so
            // the neighbour reads in PVRTCWeight stay inside the window.
            const int m = PVRTCWeight(window, twoBitsPerPixel, a + halfWidth, b + 2, punchThrough);
            uint8_t* out = destination + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4;
            out[0] = uint8_t((low.r * 8 + (high.r - low.r) * m) >> 3);
            out[1] = uint8_t((low.g * 8 + (high.g - low.g) * m) >> 3);
            out[2] = uint8_t((low.b * 8 + (high.b - low.b) * m) >> 3);
            out[3] = punchThrough ? 0 : uint8_t((low.a * 8 + (high.a - low.a) * m) >> 3);
        }
    }
}
