#pragma once
// PVRTC 1 decoding (2 and 4 bits per pixel, power-of-two images) into
// RGBA32: 8-byte blocks in twiddled order, each colour bilinearly spread
// between the sample points of four neighbouring blocks, blended by the
// pixel's modulation weight.

#include <cstdint>

// width x height texels (at least 2 x 2 blocks are read) into a destination
// of destinationWidth x destinationHeight pixels (rows packed); texels
// outside the destination are dropped.
void DecodePVRTCImage(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                      int destinationWidth, int destinationHeight);
