#pragma once
// Software decoding of compressed texture images into RGBA32, for devices
// that cannot sample a format and for CPU reads of compressed textures.
// Decoders exist for DXT1, DXT3, DXT5, PVRTC (2 and 4 bits per pixel,
// power-of-two edges only), ETC2_RGB (with ETC1 blocks), ETC2_RGBA1 and
// ETC2_RGBA8.

#include <cstdint>

// One level of width x height texels (blocks of the format, partial blocks
// at the edges included) into a destination of destinationWidth x
// destinationHeight RGBA32 pixels (rows packed); texels outside the
// destination are dropped. False, writing nothing, for formats without a
// decoder. The signature of the graphics device's decoding hook.
bool DecodeCompressedTextureLevel(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                  int destinationHeight, uint32_t* destination);
// The same into a packed destination of the image's own size.
bool DecodeCompressedImageToRGBA32(int32_t format, const uint8_t* source, int width, int height,
                                   uint8_t* destination);
