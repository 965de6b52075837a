// libFuzzer target for Texture2D::LoadImage (downloaded and script bytes:
// JPEG, PNG or anything else), followed by what reads the result: texel
// sampling, PNG encoding of the texels and the upload. Built by run-fuzz.sh.
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Textures/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/Fuzz/TextureFuzzSetup.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"



#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace
{
int LoadImageQuietConsole(int, const char*, va_list) { return 0; }

RecordingNullGfxDevice* s_LoadImageDevice = nullptr;
// One texture for every input (see the Texture2D fuzzer on why).
Texture2D* s_LoadImageTexture = nullptr;

void WritePngSeed(const std::string& path, int width, int height, int32_t format)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 29);
    std::vector<uint8_t> file;
    if (WritePNGToMemory(PixelImage(width, height, GetRowBytes(width, format), format, pixels.data()), file))
        WriteBytesToFile(file.data(), file.size(), path);
}

void WriteJpegSeed(const std::string& path, int width, int height, int components)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 50, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * components);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 7 + cinfo.next_scanline * 11);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    WriteBytesToFile(buffer, size, path);
    std::free(buffer);
}

void WriteLoadImageSeeds(const std::string& folder)
{
    WritePngSeed(folder + "/rgb-5x3.png", 5, 3, kTexFormatRGB24);
    WritePngSeed(folder + "/rgba-4x4.png", 4, 4, kTexFormatRGBA32);
    WriteJpegSeed(folder + "/rgb-9x7.jpg", 9, 7, 3);
    WriteJpegSeed(folder + "/grey-8x8.jpg", 8, 8, 1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_LoadImageDevice = StartTextureFuzzing();
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteLoadImageSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&LoadImageQuietConsole);
    s_LoadImageTexture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kRegisterNow));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Texture2D* texture = s_LoadImageTexture;
    texture->ResetToDefaults();
    texture->SetIsReadable(true);
    // A few bytes can declare a picture of up to 10000 x 10000; decoding it
    // is what is fuzzed, scaling hundreds of megabytes for the upload only
    // hits the time limit.
    if ((texture->DecodeJPEG(data, size) || texture->DecodePNG(data, size)) &&
        int64_t(texture->GetImageWidth()) * texture->GetImageHeight() > 1024 * 1024)
        return 0;
    if (!texture->LoadImage(data, size, false, false))
        std::abort();
    texture->GetPixelBilinear(0, 0.3f, 0.7f);
    PixelImage level;
    if (texture->GetPixelImage(level, 0, 0))
    {
        std::vector<uint8_t> file;
        WritePNGToMemory(level, file);
    }
    texture->ReleaseFromDevice(true);
    s_LoadImageDevice->ClearCalls();
    return 0;
}
