// Image files against the libraries a user would pick instead, on the same
// 1024 x 1024 pictures (a smooth gradient with some noise, like a photo):
// - PNG decoding (Texture2D::DecodePNG, libpng) against libspng into RGBA8;
// - JPEG decoding (Texture2D::DecodeJPEG, libjpeg) against TurboJPEG into RGB;
// - PNG encoding (WritePNGToMemory, libpng at zlib level 1) against
//   stb_image_write at its compression level 1.
// Repetitions alternate between the two sides; each line prints the median
// time of one operation per side and the ratio ours / peer.

#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <spng.h>
#include <turbojpeg.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace
{
const int kFileSize = 1024;
const int kFileRepetitions = 9;

double FileMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double FileTimeMicroseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void FileCompare(const char* name, const std::function<void()>& ours, const std::function<void()>& peer,
                 const char* peerName)
{
    ours();
    peer();
    std::vector<double> oursTimes, peerTimes;
    for (int r = 0; r < kFileRepetitions; ++r)
    {
        oursTimes.push_back(FileTimeMicroseconds(ours));
        peerTimes.push_back(FileTimeMicroseconds(peer));
    }
    const double a = FileMedian(oursTimes), b = FileMedian(peerTimes);
    std::printf("  %-34s ours %9.1f us   %-10s %9.1f us   ratio %5.2f\n", name, a, peerName, b, a / b);
}

std::vector<uint8_t> PhotoLikePixels(int channels)
{
    std::mt19937 random(68);
    std::vector<uint8_t> pixels(size_t(kFileSize) * kFileSize * channels);
    for (int y = 0; y < kFileSize; ++y)
        for (int x = 0; x < kFileSize; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const int base = c == 3 ? 255 - (x + y) / 16 : (x * (c + 1) + y * (3 - c)) / 16;
                pixels[(size_t(y) * kFileSize + x) * channels + c] = uint8_t((base + int(random() % 9)) & 0xFF);
            }
    return pixels;
}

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
} // namespace

int main()
{
    InitObjects();
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kRegisterNow));
    texture->ResetToDefaults();

    const std::vector<uint8_t> rgba = PhotoLikePixels(4);
    const std::vector<uint8_t> rgb = PhotoLikePixels(3);
    std::vector<uint8_t> png;
    WritePNGToMemory(PixelImage(kFileSize, kFileSize, kFileSize * 4, kTexFormatRGBA32,
                                const_cast<uint8_t*>(rgba.data())),
                     png);

    tjhandle compressor = tjInitCompress();
    unsigned char* jpegBuffer = nullptr;
    unsigned long jpegSize = 0;
    tjCompress2(compressor, rgb.data(), kFileSize, 0, kFileSize, TJPF_RGB, &jpegBuffer, &jpegSize, TJSAMP_420, 90, 0);
    const std::vector<uint8_t> jpeg(jpegBuffer, jpegBuffer + jpegSize);
    tjFree(jpegBuffer);
    tjDestroy(compressor);

    std::printf("image files, %d x %d pictures, median of %d alternating repetitions:\n", kFileSize, kFileSize,
                kFileRepetitions);
    std::printf("  (PNG %zu bytes RGBA, JPEG %zu bytes RGB quality 90)\n", png.size(), jpeg.size());

    std::vector<uint8_t> decoded(size_t(kFileSize) * kFileSize * 4);
    FileCompare("decode PNG RGBA", [&] { texture->DecodePNG(png.data(), png.size()); },
                [&] {
                    spng_ctx* context = spng_ctx_new(0);
                    spng_set_png_buffer(context, png.data(), png.size());
                    spng_decode_image(context, decoded.data(), decoded.size(), SPNG_FMT_RGBA8, 0);
                    spng_ctx_free(context);
                },
                "libspng");

    tjhandle decompressor = tjInitDecompress();
    FileCompare("decode JPEG RGB", [&] { texture->DecodeJPEG(jpeg.data(), jpeg.size()); },
                [&] {
                    tjDecompress2(decompressor, jpeg.data(), jpeg.size(), decoded.data(), kFileSize, 0, kFileSize,
                                  TJPF_RGB, 0);
                },
                "TurboJPEG");
    tjDestroy(decompressor);

    std::vector<uint8_t> encoded;
    size_t peerBytes = 0;
    stbi_write_png_compression_level = 1;
    FileCompare("encode PNG RGBA", [&] {
        WritePNGToMemory(PixelImage(kFileSize, kFileSize, kFileSize * 4, kTexFormatRGBA32,
                                    const_cast<uint8_t*>(rgba.data())),
                         encoded);
    },
                [&] {
                    int length = 0;
                    unsigned char* out = stbi_write_png_to_mem(rgba.data(), kFileSize * 4, kFileSize, kFileSize, 4,
                                                               &length);
                    peerBytes = size_t(length);
                    STBIW_FREE(out);
                },
                "stb_write");
    std::printf("  (encoded sizes: ours %zu bytes, stb_image_write %zu bytes)\n", encoded.size(), peerBytes);
    return 0;
}
