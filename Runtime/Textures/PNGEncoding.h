#pragma once
// PNG file images of pixel images (libpng, zlib level 1). Rows are written
// from the view's last row down, as texel row 0 is the bottom of the picture.

#include <cstdint>
#include <string>
#include <vector>

class PixelImage;

// RGB for RGB24 and RGB565 views, RGBA otherwise; 8 bits per channel. True
// when out holds a PNG file image (out is replaced).
bool WritePNGToMemory(const PixelImage& image, std::vector<uint8_t>& out);
// WritePNGToMemory, then the bytes into the file at path (created or truncated).
bool WritePNGFile(const PixelImage& image, const std::string& path);
