#pragma once
// Decoding of the S3TC block formats (DXT1, DXT3, DXT5): one 4 x 4 block of
// 8 (DXT1) or 16 bytes into 64 bytes of RGBA32, rows top to bottom as the
// block stores them. DXT1 blocks use their 3-colour mode (with transparent
// black) when the first colour is not above the second; DXT3 and DXT5 colour
// blocks are always 4-colour.

#include <cstdint>

bool IsDXTTextureFormat(int32_t format);
// 8 for DXT1, 16 for DXT3 and DXT5.
int GetDXTBlockBytes(int32_t format);
void DecodeDXTBlock(int32_t format, const uint8_t* block, uint8_t* rgba);
