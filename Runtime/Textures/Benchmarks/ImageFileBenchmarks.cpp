// Image files against the libraries a user would pick instead, on the same
// 1024 x 1024 pictures (a smooth gradient with some noise, like a photo):
// - PNG decoding (Texture2D::DecodePNG, libpng) against libspng into RGBA8;
// - JPEG decoding (Texture2D::DecodeJPEG, libjpeg) against TurboJPEG into RGB;
// - PNG encoding (WritePNGToMemory, libpng at zlib level 1) against libspng's
//   encoder at the settings whose file comes closest to ours in size, so both
//   sides do comparable compression work.
// Repetitions of the two sides are interleaved; the table gives medians,
// their spread and the ratios ours / peer.

#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <benchmark/benchmark.h>
#include <spng.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
const int kFileSize = 1024;

// Builds the test picture with 3 or 4 interleaved channels. Noise is drawn once per channel value,
// so the RGB and RGBA pictures share the gradient but not the noise.
std::vector<uint8_t> PhotoLikePixels(int channels)
{
    // The fixed seed gives the same pixels on every run, which keeps file sizes and timings
    // comparable.
    std::mt19937 random(68);
    std::vector<uint8_t> pixels(size_t(kFileSize) * kFileSize * channels);
    for (int y = 0; y < kFileSize; ++y)
        for (int x = 0; x < kFileSize; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // Each colour channel weighs x and y differently, and the weights add up to 4, so
                // the largest base is 4 * 1023 / 16 = 255. At x = 100, y = 50 the bases are 15, 18
                // and 21, and alpha is 255 - 9 = 246.
                const int base = c == 3 ? 255 - (x + y) / 16 : (x * (c + 1) + y * (3 - c)) / 16;
                // Adds noise of 0 to 8. A sum above 255 wraps: 255 + 3 is stored as 2.
                pixels[(size_t(y) * kFileSize + x) * channels + c] = uint8_t((base + int(random() % 9)) & 0xFF);
            }
    return pixels;
}

// Brings up the object system without the rest of the engine. It must run before main produces the
// Texture2D by class ID.
void InitObjects()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterTextureClasses();
    RegisterAllClasses();
    RunClassInitHooks();
}

// Inputs, outputs and settings shared by main and the benchmarks. Main fills them before the
// report runs, and the benchmark bodies rely on that without checking.
struct Files
{
    Texture2D* texture = nullptr;
    std::vector<uint8_t> rgba, rgb, png, jpeg, decoded, encoded;
    tjhandle decompressor = nullptr;
    // The libspng level and filters are starting values that the size search in main replaces. If
    // each trial encode fails they stay as they are and spngBytes stays 0.
    int spngLevel = 1;
    int spngFilters = SPNG_FILTER_CHOICE_ALL;
    size_t spngBytes = 0;
};

Files& GetFiles()
{
    static Files s_Files;
    return s_Files;
}

// libspng's PNG of the RGBA picture at a zlib level and filter choice; its
// size in bytes (0 on failure).
size_t EncodeWithSpng(const std::vector<uint8_t>& rgba, int level, int filters)
{
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    // Makes libspng write to memory it allocates itself instead of to a stream.
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(context, SPNG_IMG_COMPRESSION_LEVEL, level);
    spng_set_option(context, SPNG_FILTER_CHOICE, filters);
    spng_ihdr header = {};
    header.width = kFileSize;
    header.height = kFileSize;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(context, &header);
    size_t bytes = 0;
    // SPNG_FMT_PNG says the input already has the header's layout, here RGBA with 8 bits per
    // channel. The finalize flag completes the file, so the size counts the whole PNG.
    if (spng_encode_image(context, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0)
    {
        int error = 0;
        // This call passes ownership of the buffer to the caller, hence the free. Only the size is
        // kept, and it is reset to 0 when the call reports an error.
        void* buffer = spng_get_png_buffer(context, &bytes, &error);
        std::free(buffer);
        if (error != 0)
            bytes = 0;
    }
    spng_ctx_free(context);
    return bytes;
}

// Decodes into the shared Texture2D, so the time includes whatever DecodePNG does with the texture
// beyond decompressing.
void BM_DecodePNGOurs(benchmark::State& state)
{
    Files& files = GetFiles();
    for (auto _ : state)
        files.texture->DecodePNG(files.png.data(), files.png.size());
}

void BM_DecodePNGSpng(benchmark::State& state)
{
    Files& files = GetFiles();
    for (auto _ : state)
    {
        // The context is created and freed inside the loop, so its setup is part of the measured
        // time.
        spng_ctx* context = spng_ctx_new(0);
        spng_set_png_buffer(context, files.png.data(), files.png.size());
        spng_decode_image(context, files.decoded.data(), files.decoded.size(), SPNG_FMT_RGBA8, 0);
        spng_ctx_free(context);
    }
}

void BM_DecodeJPEGOurs(benchmark::State& state)
{
    Files& files = GetFiles();
    for (auto _ : state)
        files.texture->DecodeJPEG(files.jpeg.data(), files.jpeg.size());
}

// Unlike the libspng loop, this one reuses a handle made in main, so creating the decompressor is
// not timed.
void BM_DecodeJPEGTurbo(benchmark::State& state)
{
    Files& files = GetFiles();
    // A pitch of 0 means tightly packed rows, here 1024 * 3 = 3072 bytes.
    for (auto _ : state)
        tjDecompress2(files.decompressor, files.jpeg.data(), files.jpeg.size(), files.decoded.data(), kFileSize, 0,
                      kFileSize, TJPF_RGB, 0);
}

// Makes the same call that produced files.png in main, so the size libspng was matched to is the
// size written here.
void BM_EncodePNGOurs(benchmark::State& state)
{
    Files& files = GetFiles();
    for (auto _ : state)
        WritePNGToMemory(PixelImage(kFileSize, kFileSize, kFileSize * 4, kTexFormatRGBA32, files.rgba.data()),
                         files.encoded);
}

void BM_EncodePNGSpng(benchmark::State& state)
{
    Files& files = GetFiles();
    // Keeps the compiler from treating the returned size as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeWithSpng(files.rgba, files.spngLevel, files.spngFilters));
}

// Each benchmark is registered under its function name, and the AddComparison calls in main look
// it up by that string. Rename both together.
BENCHMARK(BM_DecodePNGOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePNGSpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJPEGOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJPEGTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePNGOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePNGSpng)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_image_files",
                           "PNG and JPEG decoding and PNG encoding against libspng and TurboJPEG, 1024 x 1024");
    if (!report.Initialize(&argc, argv))
        return 1;
    InitObjects();
    // No device here: its texture size limit must not refuse the pictures.
    g_GraphicsCaps.maxTextureSize = 0;
    Files& files = GetFiles();
    files.texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kRegisterNow));
    files.texture->ResetToDefaults();
    files.rgba = PhotoLikePixels(4);
    files.rgb = PhotoLikePixels(3);
    // Sized for RGBA, 1024 * 1024 * 4 = 4194304 bytes. The TurboJPEG benchmark writes RGB into the
    // same buffer and uses only the first three quarters.
    files.decoded.resize(size_t(kFileSize) * kFileSize * 4);
    // This file is the input of both PNG decoders and also the target of the size search below, so
    // it has to exist first.
    WritePNGToMemory(PixelImage(kFileSize, kFileSize, kFileSize * 4, kTexFormatRGBA32, files.rgba.data()), files.png);

    tjhandle compressor = tjInitCompress();
    unsigned char* jpegBuffer = nullptr;
    unsigned long jpegSize = 0;
    // With a null buffer TurboJPEG allocates the output itself, so the result is copied into
    // files.jpeg and then released with tjFree.
    tjCompress2(compressor, files.rgb.data(), kFileSize, 0, kFileSize, TJPF_RGB, &jpegBuffer, &jpegSize, TJSAMP_420,
                90, 0);
    files.jpeg.assign(jpegBuffer, jpegBuffer + jpegSize);
    tjFree(jpegBuffer);
    tjDestroy(compressor);
    files.decompressor = tjInitDecompress();

    // The encoder settings of libspng's whose file is nearest ours in size.
    size_t nearest = SIZE_MAX;
    // Tries 3 filter choices at 9 levels, 27 encodes in all, before the report runs, so none of
    // them enters the timings.
    for (const int filters : {int(SPNG_FILTER_CHOICE_ALL), int(SPNG_FILTER_CHOICE_SUB), int(SPNG_FILTER_CHOICE_NONE)})
    {
        for (int level = 1; level <= 9; ++level)
        {
            const size_t bytes = EncodeWithSpng(files.rgba, level, filters);
            // Subtracts the smaller size from the larger because the unsigned difference would
            // otherwise wrap to a huge value.
            const size_t distance = bytes > files.png.size() ? bytes - files.png.size() : files.png.size() - bytes;
            // Skips failed encodes, which return 0. The strict comparison keeps the earlier
            // setting on a tie: against 1000 bytes, 900 and 1100 are equally near and the first
            // one found stays.
            if (bytes != 0 && distance < nearest)
            {
                nearest = distance;
                files.spngLevel = level;
                files.spngFilters = filters;
                files.spngBytes = bytes;
            }
        }
    }

    report.AddComparison("decode PNG RGBA vs libspng", "BM_DecodePNGOurs", "BM_DecodePNGSpng");
    report.AddComparison("decode JPEG RGB vs TurboJPEG", "BM_DecodeJPEGOurs", "BM_DecodeJPEGTurbo");
    report.AddComparison("encode PNG RGBA vs libspng, matched size", "BM_EncodePNGOurs", "BM_EncodePNGSpng");
    char line[240];
    // Must follow the search, whose results it prints. Text beyond the buffer is cut, not overrun.
    std::snprintf(line, sizeof(line),
                  "Files: PNG %zu bytes RGBA (ours, libpng zlib level 1), JPEG %zu bytes RGB quality 90. libspng "
                  "encodes at zlib level %d, filters %s: %zu bytes (%.1f%% of ours).",
                  files.png.size(), files.jpeg.size(), files.spngLevel,
                  files.spngFilters == SPNG_FILTER_CHOICE_ALL   ? "adaptive"
                  : files.spngFilters == SPNG_FILTER_CHOICE_SUB ? "SUB"
                                                                : "none",
                  files.spngBytes, 100.0 * double(files.spngBytes) / double(files.png.size()));
    report.AddNote(line);
    const int status = report.Run();
    // The handle is in use until Run returns, because the TurboJPEG benchmark decodes with it.
    tjDestroy(files.decompressor);
    return status;
}
