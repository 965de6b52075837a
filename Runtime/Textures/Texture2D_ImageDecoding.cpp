// Texture2D::LoadImage and its JPEG (libjpeg) and PNG (libpng) decoders.
// Both libraries report fatal errors by long jump, so the decoding routines
// keep no locals with destructors; texel row 0 is the bottom of the picture,
// so file rows are stored bottom-up.

#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Textures/JpegMemorySource.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace
{
// 8 x 8 RGB24, white with a red question mark, from texel row 0 (bottom) up.
constexpr char kErrorPictureRows[8][9] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

// Writes 192 bytes of tightly packed RGB24, so texels must have room for 8 rows of 24 bytes. Red
// and white share a full red channel; only green and blue differ.
void StoreErrorPicture(uint8_t* texels)
{
    for (int row = 0; row < 8; ++row)
    {
        for (int column = 0; column < 8; ++column)
        {
            uint8_t* texel = texels + (row * 8 + column) * 3;
            const bool red = kErrorPictureRows[row][column] == 'R';
            texel[0] = 255;
            texel[1] = red ? 0 : 255;
            texel[2] = red ? 0 : 255;
        }
    }
}

// A file names its own size: one larger than the device can hold is refused
// before any texel storage is made for it (the caller then stores the error
// picture), with one line saying why.
bool IsDecodableImageSize(long long width, long long height)
{
    // A device limit of 0 or less is ignored and kMaxSize applies alone. The sizes arrive as long
    // long, so the libraries' unsigned 32-bit values can't turn negative before the test.
    const int deviceLimit = g_GraphicsCaps.maxTextureSize;
    const int limit = deviceLimit > 0 ? std::min(deviceLimit, Texture2D::kMaxSize) : Texture2D::kMaxSize;
    if (width > 0 && height > 0 && width <= limit && height <= limit)
        return true;
    // Only an oversized picture is logged; a zero or negative size is refused silently.
    if (width > 0 && height > 0)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Image of %lld x %lld pixels is larger than the maximum texture size %d: not loaded", width,
                      height, limit);
        ErrorString(message);
    }
    return false;
}

// pub has to stay the first member: libjpeg hands back a pointer to it, and JpegDecodeErrorExit
// casts that pointer to the whole struct to reach jump.
struct JpegDecodeErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit doesn't return. After the message is output, control goes back
// to the setjmp in DecodeJPEG, which then returns 1.
[[noreturn]] void JpegDecodeErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegDecodeErrorManager*>(cinfo->err)->jump, 1);
}

// A read cursor over memory that the caller owns. position never passes size, so the subtraction
// in PngDecodeRead can't wrap.
struct PngMemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void PngDecodeRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    const size_t available = reader->size - reader->position;
    // A read past the end is an error: handing libpng fewer bytes (or
    // filler) would let a chunk that claims hundreds of megabytes be read
    // and checksummed to its claimed end.
    if (length > available)
        png_error(png, "PNG data ends early");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

// Passing an empty handler silences warnings, which libpng would otherwise print to stderr.
void PngDecodeWarning(png_structp, png_const_charp) {}
} // namespace

// Keeps the current storage when size and format already match, and otherwise reallocates with the
// texture's present mip map choice. The last check matters because both decoders write rows by the
// file's size. Earlier texels are lost even if decoding fails afterwards.
bool Texture2D::PrepareDecodeTarget(int width, int height, int32_t format, PixelImage& out)
{
    if (width != GetImageWidth() || height != GetImageHeight() || m_TextureFormat != format || !m_TexData)
    {
        if (!InitStorage(width, height, format, HasMipMaps() ? kStorageMipMap : 0, 1, nullptr))
            return false;
    }
    return GetPixelImage(out, 0, 0) && out.GetWidth() == width && out.GetHeight() == height;
}

// Data that isn't JPEG fails in jpeg_read_header and comes back through the jump as false, which
// is how LoadImage learns to try PNG.
bool Texture2D::DecodeJPEG(const uint8_t* data, size_t size)
{
    if (!data)
        return false;
    jpeg_decompress_struct cinfo;
    JpegDecodeErrorManager errors;
    // The error manager goes in before jpeg_create_decompress, since that call can already report
    // an error. error_exit is replaced after jpeg_std_error, which fills in the defaults.
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegDecodeErrorExit;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    SetJpegMemorySource(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Progressive files get whole-image buffers when decompression starts.
    if (!IsDecodableImageSize(cinfo.image_width, cinfo.image_height))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);

    // The output fields are valid only once decompression has started.
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const int components = cinfo.output_components;
    PixelImage target;
    // Grey and RGB are accepted; a CMYK file, with four components, is refused.
    if ((components != 1 && components != 3) || width <= 0 || height <= 0 || width > kMaxSize ||
        height > kMaxSize || !PrepareDecodeTarget(width, height, kTexFormatRGB24, target))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The line buffer belongs to the decompressor's image pool, so destroying cinfo frees it on
    // the error path too.
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                JDIMENSION(width * components), 1);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        const int k = int(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, line, 1) != 1)
            break;
        uint8_t* row = target.GetPixels() + size_t(height - 1 - k) * size_t(target.GetRowBytes());
        const JSAMPLE* source = line[0];
        if (components == 3)
        {
            std::memcpy(row, source, size_t(width) * 3);
        }
        else
        {
            for (int x = 0; x < width; ++x)
                row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = source[x];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The signature is tested on the raw bytes without moving the reader, so libpng still reads the
// file from byte 0. The transforms requested below must bring every accepted colour type to four
// 8-bit channels, alpha first, to match ARGB32.
bool Texture2D::DecodePNG(const uint8_t* data, size_t size)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngDecodeWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngMemoryReader reader{data, size, 0};
    // Assigned after setjmp and used in the error branch, so it must be volatile: a plain local
    // would have an indeterminate value after the jump. While it's null, png_free does nothing.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_free(png, rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, PngDecodeRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!IsDecodableImageSize(width, height))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // Palette, grey and RGB files can carry transparency in a tRNS chunk without an alpha colour
    // type, so this decides between real alpha and filler below.
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    // Pictures without alpha get an opaque 0xFF in front of the colour bytes; three-byte texels
    // would fail the row size test below.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    // Gamma is adjusted only when the file states its own.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    // Applies the requested transforms to info; before this call png_get_rowbytes would still
    // describe the file's layout.
    png_read_update_info(png, info);

    PixelImage target;
    // Confirms that the transforms gave four bytes per texel, 400 for a row of 100, before libpng
    // writes into rows of that size.
    if (png_get_rowbytes(png, info) != size_t(width) * 4 ||
        !PrepareDecodeTarget(int(width), int(height), kTexFormatARGB32, target))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // png_malloc reports failure through the error jump, so no null test is needed. The table runs
    // backwards, which lets png_read_image store the picture bottom-up without a second pass.
    rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = target.GetPixels() + size_t(height - 1 - i) * size_t(target.GetRowBytes());
    png_read_image(png, rows);
    // An error in the chunks after the pixels still fails the decode, although the texels have
    // been written.
    png_read_end(png, nullptr);
    png_free(png, rows);
    rows = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Undecodable data still returns true, with the error picture in place; false means only that
// storage for that picture couldn't be made.
bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool /*compress*/, bool markNonReadable)
{
    if (!DecodeJPEG(data, size) && !DecodePNG(data, size))
    {
        if (!InitStorage(8, 8, kTexFormatRGB24, 0, 1, nullptr) || !m_TexData)
            return false;
        StoreErrorPicture(m_TexData);
    }
    // The flags are set before the upload so that it runs with them in place.
    if (markNonReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    RegenerateMipsAndUpload();
    return true;
}
