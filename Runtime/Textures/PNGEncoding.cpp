/*
 * Encodes a pixel image by blitting it into a temporary RGB24 or RGBA32 buffer and letting libpng
 * push the compressed bytes through a write callback into the caller's vector. A failed encode
 * clears the partial output, so an empty vector means failure. The file variant encodes fully in
 * memory first, so the path is not touched unless encoding succeeded.
 */
#include "Runtime/Textures/PNGEncoding.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Image/PixelImageBuffer.h"

#include <algorithm>
#include <csetjmp>

#include <png.h>

namespace
{
void PngEncodeWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    const size_t needed = out->size() + length;
    // Capacity at least doubles, which keeps many small chunks cheap: at capacity 4096, a need of
    // 4100 bytes reserves 8192.
    if (needed > out->capacity())
        out->reserve(std::max(needed, out->capacity() * 2));
    out->insert(out->end(), data, data + length);
}

void PngEncodeFlush(png_structp) {}

// Long jumps leave this frame on libpng errors: it owns nothing that needs
// destroying besides the libpng structures.
bool WritePNGRows(const PixelImage& rgb, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Any libpng error in the calls below jumps back here, and this branch then frees both
    // structures. Locals added after this point must not need destructors, as the jump skips them.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngEncodeWrite, PngEncodeFlush);
    png_set_compression_level(png, 1);
    const int colorType = rgb.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(rgb.GetWidth()), png_uint_32(rgb.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = rgb.GetHeight() - 1; row >= 0; --row)
        png_write_row(png, rgb.GetPixels() + size_t(row) * size_t(rgb.GetRowBytes()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool WritePNGToMemory(const PixelImage& image, std::vector<uint8_t>& out)
{
    out.clear();
    if (image.IsEmpty())
        return false;
    out.reserve(4096);
    const int32_t format = image.GetFormat();
    // WritePNGRows tells only RGB24 from everything else when it picks the PNG colour type, so a
    // third temporary format would need a change there too.
    const int32_t tempFormat =
        (format == kTexFormatRGB24 || format == kTexFormatRGB565) ? kTexFormatRGB24 : kTexFormatRGBA32;
    PixelImageBuffer temp(image.GetWidth(), image.GetHeight(), tempFormat);
    if (temp.IsEmpty())
        return false;
    temp.BlitFrom(image, 0);
    if (!WritePNGRows(temp, out))
        out.clear();
    return !out.empty();
}

bool WritePNGFile(const PixelImage& image, const std::string& path)
{
    std::vector<uint8_t> bytes;
    return WritePNGToMemory(image, bytes) && WriteBytesToFile(bytes.data(), bytes.size(), path);
}
