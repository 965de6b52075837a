// The image blitter against the libraries a user would pick instead, on the
// same 1024 x 1024 images with the same build flags:
// - format conversions and one bilinear 2:1 reduction against pixman
//   (PIXMAN_OP_SRC composites; the bilinear one with a 2x scale transform,
//   pad repeat, which samples the same positions as ours);
// - a whole mip chain (1024 down to 1 x 1, each level from the one before)
//   against stb_image_resize with its triangle filter and clamped edges.
// Repetitions alternate between the two sides; each line prints the median
// time of one operation per side and the ratio ours / peer.

#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Image/TextureFormat.h"

#include <pixman.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
const int kSize = 1024;
const int kRepetitions = 15;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeMicroseconds(const std::function<void()>& work, int iterations)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        work();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / iterations;
}

void Compare(const char* name, const std::function<void()>& ours, const std::function<void()>& peer, int iterations,
             const char* peerName)
{
    ours();
    peer();
    std::vector<double> oursTimes, peerTimes;
    for (int r = 0; r < kRepetitions; ++r)
    {
        oursTimes.push_back(TimeMicroseconds(ours, iterations));
        peerTimes.push_back(TimeMicroseconds(peer, iterations));
    }
    const double a = Median(oursTimes), b = Median(peerTimes);
    std::printf("  %-44s ours %9.1f us   %-8s %9.1f us   ratio %5.2f\n", name, a, peerName, b, a / b);
}

std::vector<uint8_t> RandomBytes(size_t count)
{
    std::mt19937 random(51);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

struct Conversion
{
    const char* name;
    int32_t sourceFormat;
    pixman_format_code_t sourcePixman;
    int32_t destinationFormat;
    pixman_format_code_t destinationPixman;
};

void RunConversion(const Conversion& c)
{
    const int sb = GetBytesPerPixel(c.sourceFormat), db = GetBytesPerPixel(c.destinationFormat);
    // pixman wants 4-byte aligned strides: 1024 pixels give them for every format here.
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * sb + 16);
    std::vector<uint8_t> ours(size_t(kSize) * kSize * db + 16), peer(ours.size());
    const ImageReference to(kSize, kSize, kSize * db, GetPixelFormatForTextureFormat(c.destinationFormat), ours.data());
    const ImageReference from(kSize, kSize, kSize * sb, GetPixelFormatForTextureFormat(c.sourceFormat), source.data());
    pixman_image_t* src = pixman_image_create_bits(c.sourcePixman, kSize, kSize,
                                                   reinterpret_cast<uint32_t*>(source.data()), kSize * sb);
    pixman_image_t* dst = pixman_image_create_bits(c.destinationPixman, kSize, kSize,
                                                   reinterpret_cast<uint32_t*>(peer.data()), kSize * db);
    Compare(c.name, [&] { Blit(to, from, kBlitNoScale); },
            [&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSize, kSize); }, 4,
            "pixman");
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void RunBilinearReduction(const char* name, int32_t format, pixman_format_code_t pixmanFormat)
{
    const int half = kSize / 2;
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> ours(size_t(half) * half * 4), peer(ours.size());
    const ImageReference to(half, half, half * 4, GetPixelFormatForTextureFormat(format), ours.data());
    const ImageReference from(kSize, kSize, kSize * 4, GetPixelFormatForTextureFormat(format), source.data());
    pixman_image_t* src = pixman_image_create_bits(pixmanFormat, kSize, kSize,
                                                   reinterpret_cast<uint32_t*>(source.data()), kSize * 4);
    pixman_image_t* dst = pixman_image_create_bits(pixmanFormat, half, half,
                                                   reinterpret_cast<uint32_t*>(peer.data()), half * 4);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    Compare(name, [&] { Blit(to, from, kBlitScaleBilinear); },
            [&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, half, half); }, 4,
            "pixman");
    int largest = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        largest = std::max(largest, std::abs(int(ours[i]) - int(peer[i])));
    std::printf("  %-44s largest byte difference ours vs pixman: %d\n", "", largest);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void RunMipChain(const char* name, int32_t format)
{
    const uint32_t chainSize = CalculateFullMipChainSize(kSize, kSize, format);
    std::vector<uint8_t> ours(chainSize + 16), peer(chainSize + 16);
    const std::vector<uint8_t> level0 = RandomBytes(size_t(kSize) * kSize * 4);
    std::memcpy(ours.data(), level0.data(), level0.size());
    std::memcpy(peer.data(), level0.data(), level0.size());
    const int levels = CalculateMipCount(kSize, kSize, 1);
    Compare(name, [&] { GenerateMipMaps(ours.data(), kSize, kSize, 1, format); },
            [&] {
                uint8_t* current = peer.data();
                int w = kSize, h = kSize;
                for (int level = 1; level < levels; ++level)
                {
                    uint8_t* next = current + size_t(w) * h * 4;
                    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
                    stbir_resize_uint8_generic(current, w, h, w * 4, next, nw, nh, nw * 4, 4, STBIR_ALPHA_CHANNEL_NONE,
                                               0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR,
                                               nullptr);
                    current = next;
                    w = nw;
                    h = nh;
                }
            },
            2, "stb");
}
} // namespace

int main()
{
    std::printf("image blitter, %d x %d images, median of %d alternating repetitions:\n", kSize, kSize, kRepetitions);
    const Conversion conversions[] = {
        {"convert BGRA32 -> RGB565 (dedicated)", kTexFormatBGRA32, PIXMAN_a8r8g8b8, kTexFormatRGB565, PIXMAN_r5g6b5},
        {"convert ARGB4444 -> BGRA32 (dedicated)", kTexFormatARGB4444, PIXMAN_a4r4g4b4, kTexFormatBGRA32,
         PIXMAN_a8r8g8b8},
        {"convert BGR24 -> BGRA32 (dedicated)", kTexFormatBGR24, PIXMAN_r8g8b8, kTexFormatBGRA32, PIXMAN_a8r8g8b8},
        {"convert RGBA32 -> BGRA32 (general masks)", kTexFormatRGBA32, PIXMAN_a8b8g8r8, kTexFormatBGRA32,
         PIXMAN_a8r8g8b8},
        {"convert RGBA32 -> RGB565 (general masks)", kTexFormatRGBA32, PIXMAN_a8b8g8r8, kTexFormatRGB565,
         PIXMAN_r5g6b5},
    };
    for (const Conversion& c : conversions)
        RunConversion(c);
    RunBilinearReduction("bilinear 2:1 BGRA32 (dedicated)", kTexFormatBGRA32, PIXMAN_a8r8g8b8);
    RunBilinearReduction("bilinear 2:1 RGBA32 (general, 16-bit weights)", kTexFormatRGBA32, PIXMAN_a8b8g8r8);
    RunMipChain("mip chain RGBA32 1024 -> 1", kTexFormatRGBA32);
    RunMipChain("mip chain BGRA32 1024 -> 1", kTexFormatBGRA32);
    return 0;
}
