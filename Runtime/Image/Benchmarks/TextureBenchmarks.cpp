// The image blitter against pixman on the same 1024 x 1024 images with the
// same build flags: format conversions (PIXMAN_OP_SRC composites), the
// bilinear 2:1 reduction (a 2x scale transform with pad repeat, which
// samples the same positions as ours) and a whole mip chain, 1024 down to
// 1 x 1, each level reduced 2:1 from the one before, on both sides. pixman's
// images are made by pixman (its own allocator and strides), ours by us.

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Image/TextureFormat.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Side of the square test images. Being a power of two, it halves exactly at each mip level: 1024,
// 512, 256 and so on down to 1.
const int kSize = 1024;

// The generator's seed is fixed, so each run measures the same bytes. Of each 32-bit random value
// the cast keeps the low 8 bits.
std::vector<uint8_t> RandomBytes(size_t count)
{
    std::mt19937 random(51);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// One layout pair named twice, once for our blitter and once for pixman. pixman names channels
// from the top bits of a little-endian word down, so BGRA32, with blue in the first byte, is its
// a8r8g8b8. Both names must describe the same memory layout, because both sides are filled from
// the same bytes.
struct Conversion
{
    const char* name;
    int32_t sourceFormat;
    pixman_format_code_t sourcePixman;
    int32_t destinationFormat;
    pixman_format_code_t destinationPixman;
};

// A row's index is the benchmark argument, so the N in BM_ConvertOurs/N picks row N here.
// Reordering the rows renumbers the benchmarks.
const Conversion kConversions[] = {
    {"convert BGRA32 -> RGB565 (dedicated)", kTexFormatBGRA32, PIXMAN_a8r8g8b8, kTexFormatRGB565, PIXMAN_r5g6b5},
    {"convert ARGB4444 -> BGRA32 (dedicated)", kTexFormatARGB4444, PIXMAN_a4r4g4b4, kTexFormatBGRA32, PIXMAN_a8r8g8b8},
    {"convert BGR24 -> BGRA32 (dedicated)", kTexFormatBGR24, PIXMAN_r8g8b8, kTexFormatBGRA32, PIXMAN_a8r8g8b8},
    {"convert RGBA32 -> BGRA32 (general masks)", kTexFormatRGBA32, PIXMAN_a8b8g8r8, kTexFormatBGRA32,
     PIXMAN_a8r8g8b8},
    {"convert RGBA32 -> RGB565 (general masks)", kTexFormatRGBA32, PIXMAN_a8b8g8r8, kTexFormatRGB565, PIXMAN_r5g6b5},
    {"convert RGB565 -> BGRA32 (dedicated)", kTexFormatRGB565, PIXMAN_r5g6b5, kTexFormatBGRA32, PIXMAN_a8r8g8b8},
    {"convert ARGB32 -> RGBA32 (general masks)", kTexFormatARGB32, PIXMAN_b8g8r8a8, kTexFormatRGBA32, PIXMAN_a8b8g8r8},
};
const int kConversionCount = int(sizeof(kConversions) / sizeof(kConversions[0]));

// One layout for a 2:1 reduction or a mip chain. Source and destination share it, which is what
// keeps Blit on its bilinear path.
struct Reduction
{
    const char* name;
    int32_t format;
    pixman_format_code_t pixman;
};

// The layouts mip chains are built in; "BGRA32" names the rows.
const Reduction kReductions[] = {
    {"BGRA32", kTexFormatBGRA32, PIXMAN_a8r8g8b8},  {"RGBA32", kTexFormatRGBA32, PIXMAN_a8b8g8r8},
    {"RGB565", kTexFormatRGB565, PIXMAN_r5g6b5},    {"ARGB4444", kTexFormatARGB4444, PIXMAN_a4r4g4b4},
    {"Alpha8", kTexFormatAlpha8, PIXMAN_a8},        {"BGR24", kTexFormatBGR24, PIXMAN_r8g8b8},
};
// Which of our routines each reduction row runs.
const char* const kReductionRoutines[] = {"dedicated", "whole bytes", "dedicated", "dedicated", "whole bytes",
                                          "dedicated"};
// Counts kReductions alone. main reads kReductionRoutines with the same index, so a new reduction
// row needs its entry there at the same position.
const int kReductionCount = int(sizeof(kReductions) / sizeof(kReductions[0]));

// pixman's 2:1 bilinear reduction of src (w x h) into dst (its half size).
void PixmanHalve(pixman_image_t* src, pixman_image_t* dst, int width, int height)
{
    // pixman transforms map destination positions to source positions, so a scale of 2 shrinks the
    // image. The centre of destination pixel 0, at 0.5, lands at 1.0 in the source, the border of
    // pixels 0 and 1, and mixes them equally.
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(src, &scale);
    // Transform, filter and repeat mode stay set on the source image, but they affect only reads
    // from it. A mip level can therefore be written first and then serve as the next source.
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    // The size passed is the destination's. A side of 1 would halve to 0, so it is held at 1.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, std::max(1, width / 2),
                             std::max(1, height / 2));
}

// An image made by pixman (bits and stride its own), filled from packed rows.
pixman_image_t* PeerImage(pixman_format_code_t format, int width, int height, const uint8_t* rows, int rowBytes)
{
    // With null bits and a stride of 0, pixman allocates the pixels itself and picks the row
    // stride.
    pixman_image_t* image = pixman_image_create_bits(format, width, height, nullptr, 0);
    if (!image)
    {
        // The callers use the returned image without a check, so a failed allocation ends the
        // program here.
        std::fprintf(stderr, "pixman could not make a %d x %d image\n", width, height);
        std::abort();
    }
    if (rows)
    {
        // Rows are copied one at a time because pixman's stride, given in bytes, may exceed the
        // packed row. A one-pixel BGR24 row holds 3 bytes, while pixman's strides are multiples of
        // 4.
        uint8_t* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(image));
        const int stride = pixman_image_get_stride(image);
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + ptrdiff_t(y) * stride, rows + ptrdiff_t(y) * rowBytes, size_t(rowBytes));
    }
    return image;
}

// One conversion's images, both sides converting the same source.
struct ConversionImages
{
    // The ImageReferences below point into these vectors, so the vectors must keep their size and
    // the object must not be copied while the references are in use.
    std::vector<uint8_t> source, ours;
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    ImageReference to, from;

    explicit ConversionImages(const Conversion& c)
    {
        const int sb = GetBytesPerPixel(c.sourceFormat), db = GetBytesPerPixel(c.destinationFormat);
        source = RandomBytes(size_t(kSize) * kSize * sb);
        ours.resize(size_t(kSize) * kSize * db);
        // Our rows are packed: the row length is the width times the bytes per pixel, 4096 bytes
        // for a 32-bit layout.
        to = ImageReference(kSize, kSize, kSize * db, GetPixelFormatForTextureFormat(c.destinationFormat), ours.data());
        from = ImageReference(kSize, kSize, kSize * sb, GetPixelFormatForTextureFormat(c.sourceFormat), source.data());
        // pixman gets its own copy of the source bytes, so neither side reads the other's memory.
        src = PeerImage(c.sourcePixman, kSize, kSize, source.data(), kSize * sb);
        dst = PeerImage(c.destinationPixman, kSize, kSize, nullptr, 0);
    }
};

// Images for one 2:1 reduction, 1024 to 512 a side, with the same ownership as ConversionImages.
// The bytes per pixel are kept because LargestDifference steps through both results with them.
struct ReductionImages
{
    std::vector<uint8_t> source, ours;
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    ImageReference to, from;
    int bytes = 0;

    explicit ReductionImages(const Reduction& r)
    {
        const int half = kSize / 2;
        bytes = GetBytesPerPixel(r.format);
        source = RandomBytes(size_t(kSize) * kSize * bytes);
        ours.resize(size_t(half) * half * bytes);
        to = ImageReference(half, half, half * bytes, GetPixelFormatForTextureFormat(r.format), ours.data());
        from = ImageReference(kSize, kSize, kSize * bytes, GetPixelFormatForTextureFormat(r.format), source.data());
        src = PeerImage(r.pixman, kSize, kSize, source.data(), kSize * bytes);
        dst = PeerImage(r.pixman, half, half, nullptr, 0);
    }
};

// A full chain of square levels for each side, level 0 the same bytes.
struct MipChainImages
{
    // Our side keeps the whole chain in one buffer that starts with level 0, while pixman needs a
    // separate image per level.
    std::vector<uint8_t> ours;
    std::vector<pixman_image_t*> levels; // the peer's, one per level
    int levelCount = 0;

    explicit MipChainImages(const Reduction& r)
    {
        const int bytes = GetBytesPerPixel(r.format);
        const uint32_t chainSize = CalculateFullMipChainSize(kSize, kSize, r.format);
        const std::vector<uint8_t> level0 = RandomBytes(size_t(kSize) * kSize * bytes);
        ours.resize(chainSize);
        // The buffer is sized for the full chain, and only its first level is filled here. The
        // smaller levels are the benchmark's output.
        std::memcpy(ours.data(), level0.data(), level0.size());
        levelCount = CalculateMipCount(kSize, kSize, 1);
        // Only level 0 is given pixels; the others are allocated at 512, 256 and so on, for
        // PixmanHalve to fill.
        for (int i = 0, size = kSize; i < levelCount; ++i, size = std::max(1, size / 2))
            levels.push_back(PeerImage(r.pixman, size, size, i == 0 ? level0.data() : nullptr, size * bytes));
    }
};

// Images are built on first use and kept until the process ends. The benchmarks call this before
// their timed loop, so allocation and random fill are not measured, and both sides of a row share
// one object.
ConversionImages& ConversionAt(int i)
{
    static std::vector<ConversionImages*> s_Images(kConversionCount, nullptr);
    if (!s_Images[size_t(i)])
        s_Images[size_t(i)] = new ConversionImages(kConversions[i]);
    return *s_Images[size_t(i)];
}

// Works like ConversionAt. main also calls it for its notes before the benchmarks run, so by then
// these images exist.
ReductionImages& ReductionAt(int i)
{
    static std::vector<ReductionImages*> s_Images(kReductionCount, nullptr);
    if (!s_Images[size_t(i)])
        s_Images[size_t(i)] = new ReductionImages(kReductions[i]);
    return *s_Images[size_t(i)];
}

// Built on first use, as in ConversionAt. The benchmark of either side may come first, since the
// object holds both chains.
MipChainImages& MipChainAt(int i)
{
    static std::vector<MipChainImages*> s_Images(kReductionCount, nullptr);
    if (!s_Images[size_t(i)])
        s_Images[size_t(i)] = new MipChainImages(kReductions[i]);
    return *s_Images[size_t(i)];
}

// The benchmark argument is the row in kConversions. Items are pixels, so the reported rate is
// pixels per second, with 1,048,576 per iteration.
void BM_ConvertOurs(benchmark::State& state)
{
    ConversionImages& images = ConversionAt(int(state.range(0)));
    for (auto _ : state)
        Blit(images.to, images.from, kBlitNoScale);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

void BM_ConvertPixman(benchmark::State& state)
{
    ConversionImages& images = ConversionAt(int(state.range(0)));
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, images.src, nullptr, images.dst, 0, 0, 0, 0, 0, 0, kSize, kSize);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

// Items count destination pixels, 512 x 512 = 262,144 per iteration, not the four times as many
// source pixels. BM_ReducePixman must count the same way for the rates to compare.
void BM_ReduceOurs(benchmark::State& state)
{
    ReductionImages& images = ReductionAt(int(state.range(0)));
    for (auto _ : state)
        Blit(images.to, images.from, kBlitScaleBilinear);
    state.SetItemsProcessed(int64_t(state.iterations()) * (kSize / 2) * (kSize / 2));
}

// PixmanHalve sets the transform, filter and repeat mode in each iteration, so that setup is part
// of the measured time.
void BM_ReducePixman(benchmark::State& state)
{
    ReductionImages& images = ReductionAt(int(state.range(0)));
    for (auto _ : state)
        PixmanHalve(images.src, images.dst, kSize, kSize);
    state.SetItemsProcessed(int64_t(state.iterations()) * (kSize / 2) * (kSize / 2));
}

void BM_MipChainOurs(benchmark::State& state)
{
    const int i = int(state.range(0));
    MipChainImages& images = MipChainAt(i);
    for (auto _ : state)
        GenerateMipMaps(images.ours.data(), kSize, kSize, 1, kReductions[i].format);
}

void BM_MipChainPixman(benchmark::State& state)
{
    MipChainImages& images = MipChainAt(int(state.range(0)));
    for (auto _ : state)
    {
        // Here size is the side of the level being read. Level 1 is made from 1024, and the last
        // level, 1 x 1, from a source of 2, so size needs no lower bound inside the loop.
        for (int level = 1, size = kSize; level < images.levelCount; ++level, size /= 2)
            PixmanHalve(images.levels[size_t(level - 1)], images.levels[size_t(level)], size, size);
    }
}

// DenseRange includes both ends, hence the count minus one. It registers one benchmark per table
// row, named with the suffix /0, /1 and so on.
BENCHMARK(BM_ConvertOurs)->DenseRange(0, kConversionCount - 1);
BENCHMARK(BM_ConvertPixman)->DenseRange(0, kConversionCount - 1);
BENCHMARK(BM_ReduceOurs)->DenseRange(0, kReductionCount - 1);
BENCHMARK(BM_ReducePixman)->DenseRange(0, kReductionCount - 1);
BENCHMARK(BM_MipChainOurs)->DenseRange(0, kReductionCount - 1);
BENCHMARK(BM_MipChainPixman)->DenseRange(0, kReductionCount - 1);

// The largest difference of one channel, in steps of that channel, between
// our reduction and pixman's.
int LargestDifference(ReductionImages& images)
{
    // Reads whatever the two destinations hold, so both reductions must have run on these images
    // first.
    const uint8_t* peer = reinterpret_cast<const uint8_t*>(pixman_image_get_data(images.dst));
    const int stride = pixman_image_get_stride(images.dst);
    const PixelFormat& format = images.to.format;
    // For intensity layouts the red and green masks are set to 0, which leaves blue and alpha to
    // compare.
    const uint32_t masks[4] = {format.IsIntensity() ? 0u : format.redMask, format.IsIntensity() ? 0u : format.greenMask,
                               format.blueMask, format.alphaMask};
    int largest = 0;
    for (int y = 0; y < images.to.height; ++y)
        for (int x = 0; x < images.to.width; ++x)
        {
            // Both words start at zero because a pixel may have fewer than 4 bytes. On a
            // little-endian machine the copied bytes fill the low end, where the masks expect
            // them.
            uint32_t a = 0, b = 0;
            std::memcpy(&a, &images.ours[size_t(y) * images.to.rowBytes + size_t(x) * images.bytes], size_t(images.bytes));
            std::memcpy(&b, peer + ptrdiff_t(y) * stride + ptrdiff_t(x) * images.bytes, size_t(images.bytes));
            for (const uint32_t mask : masks)
            {
                // An absent channel has mask 0, for which countr_zero returns 32, and shifting a
                // 32-bit value by 32 is undefined.
                if (mask != 0)
                {
                    // Shifting down to bit 0 makes the difference count in the channel's own
                    // steps. A mask of 0xF800 gives a shift of 11 and values from 0 to 31.
                    const int shift = std::countr_zero(mask);
                    largest = std::max(largest, std::abs(int((a & mask) >> shift) - int((b & mask) >> shift)));
                }
            }
        }
    return largest;
}
} // namespace

// Registers each pair of benchmarks as a comparison, adds the notes, and only then runs. The
// process exit code is what the report's Run returns.
int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_image", "the image blitter's conversions, 2:1 reduction and mip chains "
                                                "against pixman, 1024 x 1024 images");
    if (!report.Initialize(&argc, argv))
        return 1;
    for (int i = 0; i < kConversionCount; ++i)
    {
        // Must match the suffix the benchmark library adds for argument i, since comparisons find
        // their two benchmarks by name.
        const std::string index = "/" + std::to_string(i);
        report.AddComparison(kConversions[i].name, "BM_ConvertOurs" + index, "BM_ConvertPixman" + index, 1.5);
    }
    for (int i = 0; i < kReductionCount; ++i)
    {
        const std::string index = "/" + std::to_string(i);
        // Both tables are read with the same index, giving names such as "bilinear 2:1 BGRA32
        // (dedicated)".
        report.AddComparison(std::string("bilinear 2:1 ") + kReductions[i].name + " (" + kReductionRoutines[i] + ")",
                             "BM_ReduceOurs" + index, "BM_ReducePixman" + index, 1.5);
    }
    for (int i = 0; i < kReductionCount; ++i)
    {
        const std::string index = "/" + std::to_string(i);
        report.AddComparison(std::string("mip chain 1024 -> 1, ") + kReductions[i].name,
                             "BM_MipChainOurs" + index, "BM_MipChainPixman" + index, 1.5);
    }
    // Both sides' results once, for the note on how far they differ.
    char line[200];
    for (int i = 0; i < kReductionCount; ++i)
    {
        // These are the cached images the benchmarks use too. Both reductions must run before
        // LargestDifference reads their results.
        ReductionImages& images = ReductionAt(i);
        Blit(images.to, images.from, kBlitScaleBilinear);
        PixmanHalve(images.src, images.dst, kSize, kSize);
        std::snprintf(line, sizeof(line), "bilinear 2:1 %s: largest channel difference ours vs pixman %d steps.",
                      kReductions[i].name, LargestDifference(images));
        report.AddNote(line);
    }
    report.AddNote("Rows /N of BM_Convert*, BM_Reduce* and BM_MipChain* follow their comparison rows in order. "
                   "pixman runs PIXMAN_OP_SRC; its reductions sample with a 2x scale transform, bilinear filter and "
                   "pad repeat, one level from the one before; its 16-bit and 24-bit layouts go through 8888 and "
                   "back. Channel differences: pixman filters with 7-bit weights and rounds, ours truncates at each "
                   "stage as the blitter's rules say.");
    return report.Run();
}
