/*
 * Expands one 4 x 4 S3TC block into RGBA32. A colour block becomes a palette of four RGBA entries
 * picked by 2-bit indices; DXT3 and DXT5 carry a separate alpha block ahead of it, which replaces
 * the palette's alpha.
 */
#include "Runtime/Textures/DXTDecoding.h"

#include "Runtime/Image/TextureFormat.h"

namespace
{
void UnpackDXT565(unsigned value, uint8_t* rgb)
{
    const unsigned r = (value >> 11) & 0x1F, g = (value >> 5) & 0x3F, b = value & 0x1F;
    // Repeating the top bits in the low ones stretches the range to 0..255: 5-bit 31 becomes 255
    // and 16 becomes 132.
    rgb[0] = uint8_t((r << 3) | (r >> 2));
    rgb[1] = uint8_t((g << 2) | (g >> 4));
    rgb[2] = uint8_t((b << 3) | (b >> 2));
    rgb[3] = 255;
}

void DecodeDXTColourBlock(const uint8_t* block, bool dxt1, uint8_t* rgba)
{
    const unsigned a = block[0] | (block[1] << 8);
    const unsigned b = block[2] | (block[3] << 8);
    uint8_t codes[16];
    UnpackDXT565(a, codes);
    UnpackDXT565(b, codes + 4);
    for (int c = 0; c < 3; ++c)
    {
        const int x = codes[c], y = codes[4 + c];
        // The mode depends on the raw 16-bit words, not on the expanded colours.
        if (dxt1 && a <= b)
        {
            codes[8 + c] = uint8_t((x + y) / 2);
            codes[12 + c] = 0;
        }
        else
        {
            codes[8 + c] = uint8_t((2 * x + y) / 3);
            codes[12 + c] = uint8_t((x + 2 * y) / 3);
        }
    }
    codes[11] = 255;
    codes[15] = (dxt1 && a <= b) ? 0 : 255;
    for (int i = 0; i < 16; ++i)
    {
        // One index byte per row, leftmost texel in the lowest bits: texel 6 reads byte 5 shifted
        // by 4.
        const int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
        for (int c = 0; c < 4; ++c)
            rgba[4 * i + c] = codes[4 * index + c];
    }
}

void DecodeDXT3Alpha(const uint8_t* block, uint8_t* rgba)
{
    for (int i = 0; i < 16; ++i)
    {
        // The low nibble holds the earlier texel; 0xA widens to 0xAA.
        const int quantised = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        rgba[4 * i + 3] = uint8_t(quantised | (quantised << 4));
    }
}

void DecodeDXT5Alpha(const uint8_t* block, uint8_t* rgba)
{
    const int alpha0 = block[0], alpha1 = block[1];
    uint8_t codes[8] = {uint8_t(alpha0), uint8_t(alpha1)};
    // This order gives four blends plus exact 0 and 255; endpoints 0 and 100 make codes[2] 20. The
    // other order gives six blends.
    if (alpha0 <= alpha1)
    {
        for (int i = 1; i < 5; ++i)
            codes[1 + i] = uint8_t(((5 - i) * alpha0 + i * alpha1) / 5);
        codes[6] = 0;
        codes[7] = 255;
    }
    else
    {
        for (int i = 1; i < 7; ++i)
            codes[1 + i] = uint8_t(((7 - i) * alpha0 + i * alpha1) / 7);
    }
    // The 3-bit indices cross byte borders (texel 2 uses bits 6 to 8), so all six bytes are joined
    // first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        rgba[4 * i + 3] = codes[(bits >> (3 * i)) & 7];
}
} // namespace

bool IsDXTTextureFormat(int32_t format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

int GetDXTBlockBytes(int32_t format)
{
    return format == kTexFormatDXT1 ? 8 : 16;
}

void DecodeDXTBlock(int32_t format, const uint8_t* block, uint8_t* rgba)
{
    if (format == kTexFormatDXT1)
    {
        DecodeDXTColourBlock(block, true, rgba);
        return;
    }
    // Colour must come first, as it writes alpha 255 into each texel.
    DecodeDXTColourBlock(block + 8, false, rgba);
    if (format == kTexFormatDXT3)
        DecodeDXT3Alpha(block, rgba);
    else
        DecodeDXT5Alpha(block, rgba);
}
