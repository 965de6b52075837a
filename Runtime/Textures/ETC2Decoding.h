#pragma once
// ETC2 / EAC block decoding (the OpenGL ES 3.0 formats ETC2_RGB, which
// includes ETC1, ETC2_RGBA1 and ETC2_RGBA8) into RGBA32 pixels.
// Blocks are read as big-endian 64-bit values; pixels come out row by row.

#include <cstdint>

// One 8-byte colour block into 16 RGB triples (pixel (x, y) at y * 4 + x)
// and, when alphaOut is given, 16 alpha bytes. punchThrough reads the block
// as ETC2_RGBA1 (bit 33 is then the opaque flag).
void DecodeETC2ColorBlock(const uint8_t* block, uint8_t* rgbOut, uint8_t* alphaOut, bool punchThrough);
// One 8-byte EAC block into 16 alpha bytes (same pixel order).
void DecodeEACAlphaBlock(const uint8_t* block, uint8_t* alphaOut);

// The images: ceil(width / 4) x ceil(height / 4) blocks, row by row, into a
// destination of dstWidth x dstHeight RGBA32 pixels (rows dstWidth * 4 bytes);
// block pixels outside the destination are dropped.
void DecodeETC2RGBImage(uint8_t* dst, const uint8_t* src, int width, int height, int dstWidth, int dstHeight);
void DecodeETC2RGBA1Image(uint8_t* dst, const uint8_t* src, int width, int height, int dstWidth, int dstHeight);
void DecodeETC2RGBA8Image(uint8_t* dst, const uint8_t* src, int width, int height, int dstWidth, int dstHeight);
