// The capture's PNG encoder: what libpng decodes from its files is the frame
// exactly, at sizes that leave the vector filter a row tail (or no full
// vector at all), and one encoder reused for frames of other sizes keeps
// each file whole; a flat frame stays small; a frame whose bytes do not
// match its size is refused, not encoded.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace ShellKit;

namespace
{
FrameImage NoisyFrame(int width, int height, uint32_t seed)
{
    FrameImage frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(size_t(width) * size_t(height) * 4);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : frame.rgba)
    {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    return frame;
}

bool Decode(const std::string& bytes, FrameImage& frame, std::string& error)
{
    // Through a file: the decoder the tests and tools use reads files.
    const std::string path = ::testing::TempDir() + "/png-codec-test.png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const bool ok = ReadPngFile(path, frame, error);
    std::remove(path.c_str());
    return ok;
}

TEST(PngCodecTest, DecodedFilesHoldTheFramesExactly)
{
    const struct
    {
        int width, height;
    } kSizes[] = {{1, 1}, {3, 2}, {4, 5}, {5, 7}, {17, 3}, {640, 480}, {2, 300}};
    PngEncoder encoder;
    FilteredFrame filtered;
    uint32_t seed = 1;
    for (const auto& size : kSizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const FrameImage frame = NoisyFrame(size.width, size.height, seed++);
        std::string error, bytes;
        ASSERT_TRUE(FilterFrameForPng(frame, filtered, error)) << error;
        ASSERT_TRUE(encoder.Encode(filtered, bytes, error)) << error;
        FrameImage read;
        ASSERT_TRUE(Decode(bytes, read, error)) << error;
        EXPECT_EQ(read.width, frame.width);
        EXPECT_EQ(read.height, frame.height);
        EXPECT_TRUE(read.rgba == frame.rgba);
        // The public one-call form makes the same pixels.
        std::string once;
        ASSERT_TRUE(EncodePng(frame, once, error)) << error;
        ASSERT_TRUE(Decode(once, read, error)) << error;
        EXPECT_TRUE(read.rgba == frame.rgba);
    }
}

TEST(PngCodecTest, AFlatFrameCompressesToAFewKilobytes)
{
    FrameImage frame;
    frame.width = 750;
    frame.height = 1334;
    frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
    {
        const bool lower = i / 4 / size_t(frame.width) > 800;
        frame.rgba[i] = lower ? 180 : 48;
        frame.rgba[i + 1] = lower ? 40 : 76;
        frame.rgba[i + 2] = lower ? 30 : 120;
        frame.rgba[i + 3] = 255;
    }
    std::string bytes, error;
    ASSERT_TRUE(EncodePng(frame, bytes, error)) << error;
    EXPECT_LT(bytes.size(), 32u << 10) << "4 MB of two colours";
    FrameImage read;
    ASSERT_TRUE(Decode(bytes, read, error)) << error;
    EXPECT_TRUE(read.rgba == frame.rgba);
}

TEST(PngCodecTest, FramesWhoseBytesDoNotMatchTheirSizeAreRefused)
{
    const struct
    {
        const char* name;
        int width, height;
        size_t bytes;
    } kCases[] = {
        {"short", 4, 4, 60},
        {"long", 4, 4, 68},
        {"no width", 0, 4, 0},
        {"too tall", 1, 16385, 16385 * 4},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        FrameImage frame;
        frame.width = c.width;
        frame.height = c.height;
        frame.rgba.assign(c.bytes, 7);
        FilteredFrame filtered;
        std::string error, bytes;
        EXPECT_FALSE(FilterFrameForPng(frame, filtered, error));
        EXPECT_EQ(error, "bad frame size");
        error.clear();
        EXPECT_FALSE(EncodePng(frame, bytes, error));
        EXPECT_EQ(error, "bad frame size");
        // Nor does the encoder take rows that do not match their size.
        filtered.width = c.width;
        filtered.height = c.height;
        filtered.rows.assign(c.bytes + 3, 1);
        PngEncoder encoder;
        error.clear();
        EXPECT_FALSE(encoder.Encode(filtered, bytes, error));
        EXPECT_EQ(error, "bad frame size");
    }
}
} // namespace
