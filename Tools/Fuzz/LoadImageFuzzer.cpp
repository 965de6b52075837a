// libFuzzer target for Texture2D::LoadImage (downloaded and script bytes:
// JPEG, PNG or anything else), followed by what reads the result: texel
// sampling, PNG encoding of the texels and the upload. Built by run-fuzz.sh.
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Runtime/Textures/JpegMemorySource.h"
#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/Fuzz/TextureFuzzSetup.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"



#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace
{
int LoadImageQuietConsole(int, const char*, va_list) { return 0; }

// Set once in LLVMFuzzerInitialize, before any input runs; its recorded calls are cleared after
// each input that gets loaded.
RecordingNullGfxDevice* s_LoadImageDevice = nullptr;
// One texture for every input (see the Texture2D fuzzer on why).
Texture2D* s_LoadImageTexture = nullptr;

void WritePngSeed(const std::string& path, int width, int height, int32_t format)
{
    // Four bytes a pixel whichever format is asked for, so the three-byte RGB24 rows fit as well.
    // The pattern wraps at 256: byte 9 is 261, stored as 5.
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
    // The error handler goes in before jpeg_create_compress, which can already report errors
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output with malloc and grows it as
    // needed, so it is released with std::free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality follows because the
    // defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 50, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * components);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. In row 2, byte 3 is 3 * 7
    // + 2 * 11 = 43.
    while (cinfo.next_scanline < cinfo.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 7 + cinfo.next_scanline * 11);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffer and size are final only once jpeg_finish_compress has flushed the last bytes.
    WriteBytesToFile(buffer, size, path);
    std::free(buffer);
}

struct FuzzJpegErrors
{
    // Must stay the first member: FuzzJpegErrorExit casts libjpeg's jpeg_error_mgr pointer back to
    // the whole struct to reach jump.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default ends the process; the jump goes back
// to DeclaredPixels instead, so a broken header is no crash.
[[noreturn]] void FuzzJpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<FuzzJpegErrors*>(cinfo->err)->jump, 1);
}

void FuzzJpegSilence(j_common_ptr, int) {}

// Pixels the file's header declares (0 when there is no readable header).
int64_t DeclaredPixels(const uint8_t* data, size_t size)
{
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach the end of the height: signature 0-7, chunk length 8-11, chunk type 12-15,
    // width 16-19, height 20-23.
    if (size >= 24 && std::equal(kPngSignature, kPngSignature + 8, data))
    {
        const auto word = [&](size_t at) {
            return (int64_t(data[at]) << 24) | (int64_t(data[at + 1]) << 16) | (int64_t(data[at + 2]) << 8) | data[at + 3];
        };
        const int64_t width = word(16), height = word(20);
        // Two full 32-bit sides could overflow the 64-bit product, so a side above 65535 answers a
        // value beyond any limit without multiplying.
        return width > 65535 || height > 65535 ? INT64_MAX : width * height;
    }
    jpeg_decompress_struct cinfo;
    FuzzJpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = FuzzJpegErrorExit;
    errors.pub.emit_message = FuzzJpegSilence;
    // Assigned only after the last call that can jump, so it is still 0 when an error lands back
    // at setjmp.
    int64_t pixels = 0;
    if (setjmp(errors.jump) == 0)
    {
        jpeg_create_decompress(&cinfo);
        SetJpegMemorySource(&cinfo, data, size);
        jpeg_read_header(&cinfo, TRUE);
        pixels = int64_t(cinfo.image_width) * cinfo.image_height;
    }
    // Reached with or without an error, so the decompressor's memory is released for each input.
    jpeg_destroy_decompress(&cinfo);
    return pixels;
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
    // The texture is shared by all inputs, so each one starts from the defaults and not from the
    // previous picture.
    texture->ResetToDefaults();
    texture->SetIsReadable(true);
    // A few bytes can declare a picture of up to 10000 x 10000; filling
    // hundreds of megabytes only hits the time limit, so such inputs are
    // left out.
    if (DeclaredPixels(data, size) > 1024 * 1024)
        return 0;
    // Bytes that are no picture declare 0 pixels and get here too; LoadImage has to answer true
    // even for them.
    if (!texture->LoadImage(data, size, false, false))
        std::abort();
    texture->GetPixelBilinear(0, 0.3f, 0.7f);
    PixelImage level;
    if (texture->GetPixelImage(level, 0, 0))
    {
        std::vector<uint8_t> file;
        WritePNGToMemory(level, file);
    }
    // Released before the clear, so that calls recorded by the release do not pile up across
    // inputs either.
    texture->ReleaseFromDevice(true);
    s_LoadImageDevice->ClearCalls();
    return 0;
}
