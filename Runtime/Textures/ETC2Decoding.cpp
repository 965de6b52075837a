/*
 * Decodes ETC1, ETC2 and EAC blocks and assembles them into RGBA32 images. DecodeETC2Image walks
 * the blocks, decodes each into small colour and alpha buffers and copies the texels that fall
 * inside the destination. Colour blocks are read as one 64-bit word, from which
 * DecodeETC2ColorBlock picks one of five modes; two of them share the sub-block decoder, two the
 * paint-colour decoder, and planar stands alone. In RGBA8 images the alpha comes from a separate
 * EAC block instead.
 */
#include "Runtime/Textures/ETC2Decoding.h"

#include <cstring>

namespace
{
// The row comes from a block's 3-bit table code, the column from the 2-bit pixel index: small
// plus, large plus, small minus, large minus.
constexpr int kETC1Modifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},   {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};
// Offsets between paint colours in the T and H modes.
constexpr int kETC2Distances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row comes from the block's 4-bit table code, the column from the 3-bit texel index; the
// first four columns lower alpha, the last four never do.
constexpr int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

uint64_t ReadETCBlockBits(const uint8_t* block)
{
    // Big-endian: the first byte lands in bits 63 to 56, and the bit positions used below count
    // from there.
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | block[i];
    return value;
}

unsigned ETCBits(uint64_t value, int high, int count)
{
    // high is the topmost bit, included in the field: high 39 with count 3 reads bits 39 to 37.
    return unsigned((value >> (high - count + 1)) & ((uint64_t(1) << count) - 1));
}

uint8_t ClampETCChannel(int value)
{
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// These helpers widen a channel to 8 bits by repeating its top bits, so zero stays 0 and the
// largest code becomes 255; a 4-bit 9 becomes 153.
int Extend4(unsigned c) { return int(c * 17); }
int Extend5(unsigned c) { return int((c << 3) | (c >> 2)); }
int Extend6(unsigned c) { return int((c << 2) | (c >> 4)); }
int Extend7(unsigned c) { return int((c << 1) | (c >> 6)); }

// Index of pixel (x, y): msb from bit 16 + i, lsb from bit i, i = x * 4 + y.
int ETCPixelIndex(uint64_t value, int x, int y)
{
    // Indices run down the columns: pixel (1, 2) is i = 6 and uses bits 22 and 6.
    const int i = x * 4 + y;
    return int(((value >> (16 + i)) & 1) << 1 | ((value >> i) & 1));
}

void StoreETCPixel(uint8_t* rgb, uint8_t* alpha, int x, int y, int r, int g, int b, int a)
{
    // Output is row by row, unlike the index order. A null alpha skips the alpha write, which lets
    // a separately decoded alpha survive.
    const int p = y * 4 + x;
    rgb[p * 3 + 0] = ClampETCChannel(r);
    rgb[p * 3 + 1] = ClampETCChannel(g);
    rgb[p * 3 + 2] = ClampETCChannel(b);
    if (alpha)
        alpha[p] = uint8_t(a);
}

void DecodeETCSubblocks(uint64_t v, const int base[2][3], bool transparentAllowed, uint8_t* rgb, uint8_t* alpha)
{
    // Bit 32 clear splits the block into left and right halves, set into top and bottom. Each half
    // has its own base colour and modifier table.
    const bool flip = (v >> 32) & 1;
    const unsigned tables[2] = {ETCBits(v, 39, 3), ETCBits(v, 36, 3)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = ETCPixelIndex(v, x, y);
            // In transparent blocks index 2 means transparent black, and index 0 below loses its
            // modifier and shows the plain base colour.
            if (transparentAllowed && index == 2)
            {
                StoreETCPixel(rgb, alpha, x, y, 0, 0, 0, 0);
                continue;
            }
            // One modifier shifts all three channels: base 100 with table 0 and index 1 gives 108,
            // with index 3 gives 92.
            const int modifier = (transparentAllowed && index == 0) ? 0 : kETC1Modifiers[tables[sub]][index];
            StoreETCPixel(rgb, alpha, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier,
                          255);
        }
}

void DecodeETCPaintColours(uint64_t v, const int paint[4][3], bool transparentAllowed, uint8_t* rgb, uint8_t* alpha)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int index = ETCPixelIndex(v, x, y);
            if (transparentAllowed && index == 2)
                StoreETCPixel(rgb, alpha, x, y, 0, 0, 0, 0);
            else
                StoreETCPixel(rgb, alpha, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

void DecodeETCTMode(uint64_t v, bool transparentAllowed, uint8_t* rgb, uint8_t* alpha)
{
    // The red bits lie around bit 58. That bit and bits 63 to 61 are skipped, since they serve to
    // push the red sum out of range and so mark this mode.
    const int c1[3] = {Extend4((ETCBits(v, 60, 2) << 2) | ETCBits(v, 57, 2)), Extend4(ETCBits(v, 55, 4)),
                       Extend4(ETCBits(v, 51, 4))};
    const int c2[3] = {Extend4(ETCBits(v, 47, 4)), Extend4(ETCBits(v, 43, 4)), Extend4(ETCBits(v, 39, 4))};
    // Bit 33 sits between the two parts and is left out because it is the differential or opaque
    // flag. Bits 10 and 1 give entry 5, a distance of 32.
    const int d = kETC2Distances[(ETCBits(v, 35, 2) << 1) | ETCBits(v, 32, 1)];
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        // The first colour is used as it is; the second is used plain and shifted both ways by d.
        paint[0][c] = c1[c];
        paint[1][c] = ClampETCChannel(c2[c] + d);
        paint[2][c] = c2[c];
        paint[3][c] = ClampETCChannel(c2[c] - d);
    }
    DecodeETCPaintColours(v, paint, transparentAllowed, rgb, alpha);
}

void DecodeETCHMode(uint64_t v, bool transparentAllowed, uint8_t* rgb, uint8_t* alpha)
{
    // Green and blue of the first colour are pieced together around the bits that force the green
    // sum out of range.
    const unsigned r1 = ETCBits(v, 62, 4), g1 = (ETCBits(v, 58, 3) << 1) | ETCBits(v, 52, 1);
    const unsigned b1 = (ETCBits(v, 51, 1) << 3) | ETCBits(v, 49, 3);
    const unsigned r2 = ETCBits(v, 46, 4), g2 = ETCBits(v, 42, 4), b2 = ETCBits(v, 38, 4);
    // The lowest bit of the distance index is not stored but follows from the order of the two
    // 12-bit colours, equal ones giving 1. The comparison therefore has to use the 4-bit values,
    // before widening.
    const unsigned order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
    const int d = kETC2Distances[(ETCBits(v, 34, 1) << 2) | (ETCBits(v, 32, 1) << 1) | order];
    const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
    const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paint[0][c] = ClampETCChannel(c1[c] + d);
        paint[1][c] = ClampETCChannel(c1[c] - d);
        paint[2][c] = ClampETCChannel(c2[c] + d);
        paint[3][c] = ClampETCChannel(c2[c] - d);
    }
    DecodeETCPaintColours(v, paint, transparentAllowed, rgb, alpha);
}

void DecodeETCPlanarMode(uint64_t v, uint8_t* rgb, uint8_t* alpha)
{
    // Three corner colours with 6, 7 and 6 bits per channel: o at (0, 0), h at x = 4 and vv at y =
    // 4, the last two just outside the block.
    const int o[3] = {Extend6(ETCBits(v, 62, 6)), Extend7((ETCBits(v, 56, 1) << 6) | ETCBits(v, 54, 6)),
                      Extend6((ETCBits(v, 48, 1) << 5) | (ETCBits(v, 44, 2) << 3) | ETCBits(v, 41, 3))};
    const int h[3] = {Extend6((ETCBits(v, 38, 5) << 1) | ETCBits(v, 32, 1)), Extend7(ETCBits(v, 31, 7)),
                      Extend6(ETCBits(v, 24, 6))};
    const int vv[3] = {Extend6(ETCBits(v, 18, 6)), Extend7(ETCBits(v, 12, 7)), Extend6(ETCBits(v, 5, 6))};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            int c[3];
            // Adding 2 before the shift rounds to nearest: o 100, h 140 and vv 100 at x 3, y 0
            // give 522 >> 2 = 130. Sums can leave 0..255 and are clamped when stored.
            for (int k = 0; k < 3; ++k)
                c[k] = (4 * o[k] + x * (h[k] - o[k]) + y * (vv[k] - o[k]) + 2) >> 2;
            StoreETCPixel(rgb, alpha, x, y, c[0], c[1], c[2], 255);
        }
}

// RGB and RGBA1 blocks take 8 bytes; RGBA8 blocks take 16, alpha half first.
enum class ETC2ImageKind
{
    RGB,
    RGBA1,
    RGBA8
};

void DecodeETC2Image(ETC2ImageKind kind, uint8_t* dst, const uint8_t* src, int width, int height, int dstWidth,
                     int dstHeight)
{
    // Rounded up, so a width of 5 takes two blocks and a 1-texel mip level still takes a whole
    // one.
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    uint8_t rgb[48];
    uint8_t alpha[16];
    for (int by = 0; by < blocksDown; ++by)
    {
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            if (kind == ETC2ImageKind::RGBA8)
            {
                DecodeEACAlphaBlock(src, alpha);
                // The null alpha pointer keeps the colour decoder from overwriting the alpha
                // decoded just before.
                DecodeETC2ColorBlock(src + 8, rgb, nullptr, false);
                src += 16;
            }
            else
            {
                // For plain RGB no texel can be transparent, so this fills alpha with 255.
                DecodeETC2ColorBlock(src, rgb, alpha, kind == ETC2ImageKind::RGBA1);
                src += 8;
            }
            // Blocks outside the destination give zero or negative counts and copy nothing, but
            // src has already moved past them.
            const int columns = dstWidth - 4 * bx < 4 ? dstWidth - 4 * bx : 4;
            const int rows = dstHeight - 4 * by < 4 ? dstHeight - 4 * by : 4;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                {
                    uint8_t* out = dst + (size_t(4 * by + y) * size_t(dstWidth) + size_t(4 * bx + x)) * 4;
                    const int p = y * 4 + x;
                    out[0] = rgb[p * 3];
                    out[1] = rgb[p * 3 + 1];
                    out[2] = rgb[p * 3 + 2];
                    out[3] = alpha[p];
                }
        }
    }
}
} // namespace

void DecodeETC2ColorBlock(const uint8_t* block, uint8_t* rgbOut, uint8_t* alphaOut, bool punchThrough)
{
    const uint64_t v = ReadETCBlockBits(block);
    const bool diffBit = (v >> 33) & 1;
    // With punch-through, bit 33 is the opaque flag and the block is always differential.
    const bool transparentAllowed = punchThrough && !diffBit;
    // Individual mode: two independent 4-bit colours, possible only without punch-through.
    if (!punchThrough && !diffBit)
    {
        const int base[2][3] = {{Extend4(ETCBits(v, 63, 4)), Extend4(ETCBits(v, 55, 4)), Extend4(ETCBits(v, 47, 4))},
                                {Extend4(ETCBits(v, 59, 4)), Extend4(ETCBits(v, 51, 4)), Extend4(ETCBits(v, 43, 4))}};
        DecodeETCSubblocks(v, base, false, rgbOut, alphaOut);
        return;
    }
    const int r = int(ETCBits(v, 63, 5)), g = int(ETCBits(v, 55, 5)), b = int(ETCBits(v, 47, 5));
    // Reads three bits as two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
    auto signed3 = [](unsigned d) { return int(d & 3) - int(d & 4); };
    const int r2 = r + signed3(ETCBits(v, 58, 3));
    const int g2 = g + signed3(ETCBits(v, 50, 3));
    const int b2 = b + signed3(ETCBits(v, 42, 3));
    // A sum outside 0..31 is no usable colour, so it selects another mode: red 30 plus 3 is 33 and
    // means T mode. The order of the tests matters, because once red overflows the green and blue
    // sums carry no meaning.
    if (r2 < 0 || r2 > 31)
        DecodeETCTMode(v, transparentAllowed, rgbOut, alphaOut);
    else if (g2 < 0 || g2 > 31)
        DecodeETCHMode(v, transparentAllowed, rgbOut, alphaOut);
    else if (b2 < 0 || b2 > 31)
        DecodeETCPlanarMode(v, rgbOut, alphaOut);
    else
    {
        const int base[2][3] = {{Extend5(unsigned(r)), Extend5(unsigned(g)), Extend5(unsigned(b))},
                                {Extend5(unsigned(r2)), Extend5(unsigned(g2)), Extend5(unsigned(b2))}};
        DecodeETCSubblocks(v, base, transparentAllowed, rgbOut, alphaOut);
    }
}

void DecodeEACAlphaBlock(const uint8_t* block, uint8_t* alphaOut)
{
    const uint64_t v = ReadETCBlockBits(block);
    // Header layout from the top: 8-bit base, 4-bit multiplier, 4-bit table, then sixteen 3-bit
    // indices.
    const int base = int(ETCBits(v, 63, 8));
    const int multiplier = int(ETCBits(v, 55, 4));
    const int* modifiers = kEACModifiers[ETCBits(v, 51, 4)];
    for (int i = 0; i < 16; ++i)
    {
        // Texels are stored column by column, the first in bits 47 to 45 and the last in bits 2 to
        // 0.
        const int x = i / 4, y = i % 4;
        const int index = int((v >> (45 - 3 * i)) & 7);
        // Base 100, multiplier 2 and modifier -15 give 70. A multiplier of 0 leaves the whole
        // block at the base value.
        alphaOut[y * 4 + x] = ClampETCChannel(base + modifiers[index] * multiplier);
    }
}

void DecodeETC2RGBImage(uint8_t* dst, const uint8_t* src, int width, int height, int dstWidth, int dstHeight)
{
    DecodeETC2Image(ETC2ImageKind::RGB, dst, src, width, height, dstWidth, dstHeight);
}

void DecodeETC2RGBA1Image(uint8_t* dst, const uint8_t* src, int width, int height, int dstWidth, int dstHeight)
{
    DecodeETC2Image(ETC2ImageKind::RGBA1, dst, src, width, height, dstWidth, dstHeight);
}

void DecodeETC2RGBA8Image(uint8_t* dst, const uint8_t* src, int width, int height, int dstWidth, int dstHeight)
{
    DecodeETC2Image(ETC2ImageKind::RGBA8, dst, src, width, height, dstWidth, dstHeight);
}
