/*
 * Encodes pixel arrays into complete JPEG and PNG files held in memory. Each builder drives its
 * library through a fixed sequence of create, configure, write rows and destroy, and the
 * configuration has to be finished before the header is written. Both take rows from the top down
 * without padding.
 */
#include "Runtime/Textures/Tests/ImageFileTestHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

std::vector<uint8_t> MakeTestJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates this buffer with malloc and sets the pointer and size when compression
    // finishes; the caller has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space set above and overwrite quality and sampling,
    // so both are adjusted afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // No chroma subsampling, so small pictures keep their colours.
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // libjpeg wants a non-const row pointer but just reads from it; next_scanline advances
        // with each row written.
        JSAMPROW row = const_cast<JSAMPLE*>(pixels.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace
{
void TestPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Nothing is buffered here. An explicit callback is needed because libpng's default one expects a
// FILE as its io pointer.
void TestPngFlush(png_structp) {}
} // namespace

std::vector<uint8_t> MakeTestPng(int width, int height, const TestPngOptions& options,
                                 const std::vector<uint8_t>& packedRows)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, which frees its structures and turns the
    // failure into an exception.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("test PNG could not be written");
    }
    png_set_write_fn(png, &out, TestPngWrite, TestPngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), options.bitDepth, options.colorType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!options.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(options.palette.data()),
                     int(options.palette.size() / 3));
    if (!options.transparency.empty())
        png_set_tRNS(png, info, options.transparency.data(), int(options.transparency.size()), nullptr);
    if (options.gamma > 0.0)
        png_set_gAMA(png, info, options.gamma);
    png_write_info(png, info);
    // The row size follows from the data, so packedRows must hold exactly height rows of equal
    // length. A 2 x 1 picture at 1 bit per pixel has one byte.
    const size_t rowBytes = packedRows.size() / size_t(height);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(packedRows.data() + size_t(y) * rowBytes);
    // This call makes the Adam7 passes itself when the header asks for interlacing.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
