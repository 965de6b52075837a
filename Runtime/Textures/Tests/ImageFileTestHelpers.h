#pragma once
// Builds small JPEG and PNG files in memory for the image-file tests, with
// the libraries themselves, so each test states the exact file it decodes.

#include <cstdint>
#include <vector>

// Rows from the top of the picture; components 1 (grey) or 3 (RGB).
std::vector<uint8_t> MakeTestJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels);

struct TestPngOptions
{
    int bitDepth = 8;
    int colorType = 2; // PNG_COLOR_TYPE_RGB
    bool interlaced = false;
    double gamma = 0.0; // a gAMA chunk when positive
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> transparency; // tRNS bytes (palette alphas)
};

// Rows from the top of the picture, packed as the PNG stores them.
std::vector<uint8_t> MakeTestPng(int width, int height, const TestPngOptions& options,
                                 const std::vector<uint8_t>& packedRows);
