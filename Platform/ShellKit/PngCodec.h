#pragma once
// The fast PNG encoder of the kit's captures, in two steps so that the
// presenting thread does the first while it copies the frame anyway: the
// rows are filtered (SUB over whole pixels, vectorised) into a buffer of the
// encoder's own, then any thread compresses that buffer (zlib level 1) into
// a PNG file's bytes, libpng writing the file's chunks.
//
// Threads: one encoder is used by one thread at a time.

#include "Platform/ShellKit/FrameOutput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ShellKit
{
// An 8-bit RGBA frame's rows, each led by its filter byte, as PNG stores
// them before compression.
struct FilteredFrame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rows; // height * (1 + width * 4) bytes
};

// false with error when the frame's size is not a PNG's (or its pixels do
// not match it). The buffer's memory is kept for the next frame.
bool FilterFrameForPng(const FrameImage& frame, FilteredFrame& filtered, std::string& error);

class PngEncoder
{
public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;
    // The PNG file of filtered into out (cleared first, its capacity kept);
    // false with error on failure.
    bool Encode(const FilteredFrame& filtered, std::string& out, std::string& error);

private:
    struct Stream;
    std::unique_ptr<Stream> m_Stream; // zlib's state, reused frame to frame
};
} // namespace ShellKit
