/*
 * Converts frames to PNG bytes or files, and PNG files back to frames. The fast path filters rows
 * in FilterFrameForPng, then PngEncoder compresses them with its own zlib stream and uses libpng
 * for the header and chunk framing; the small path leaves filtering and compression to libpng.
 * libpng reports errors by a long jump, so the functions driving it set a jump target first and
 * return false from there. EncodePng and ReadPngFile build their result locally and hand it over
 * only on success.
 */
#include "Platform/ShellKit/PngCodec.h"

#include "Platform/ShellKit/AtomicFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ShellKit
{
namespace
{
constexpr int kMaxPngSide = 16384;
constexpr uint8_t kPngFilterSub = 1;
// Rendered frames are mostly flat: the SUB filter at zlib level 1 makes files
// about a tenth larger than libpng's adaptive filters at level 6, several
// times faster.
constexpr int kFastCompressionLevel = 1;
// A smaller hash table than zlib's default (8): the window's slides redo
// the table every 32 KB, a quarter of the compressor's time at 8, for files
// within a few percent of the size.
constexpr int kFastMemoryLevel = 4;
// IDAT chunks of this size at most: one compressor call fills one.
constexpr size_t kIdatChunkBytes = size_t(256) << 10;

void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A stub is needed: given none, libpng would use its own flush, which takes the io pointer for a
// FILE, and here it is a std::string.
void IgnoreFlush(png_structp) {}

struct PngReadSource
{
    const std::string* bytes;
    size_t offset;
};

void ReadFromString(png_structp png, png_bytep data, png_size_t length)
{
    PngReadSource* source = static_cast<PngReadSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to offset, so a huge length cannot wrap.
    // png_error does not return, so the copy runs only when enough bytes remain.
    if (source->bytes->size() - source->offset < length)
        png_error(png, "truncated PNG");
    std::memcpy(data, source->bytes->data() + source->offset, length);
    source->offset += length;
}

void OnPngError(png_structp png, png_const_charp message)
{
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error)
        *error = message;
    // libpng requires that an error handler never return. The jump lands in the caller's setjmp,
    // with the message already stored.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool IsPngSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxPngSide && height <= kMaxPngSide;
}

// One row: the filter byte, the first pixel as it is, then each byte less
// the same channel of the pixel before it (modulo 256).
void FilterRowSub(const uint8_t* source, uint8_t* target, size_t bytes)
{
    *target++ = kPngFilterSub;
    const size_t head = bytes < 4 ? bytes : 4;
    std::memcpy(target, source, head);
    size_t i = head;
#if defined(__SSE2__)
    // Differences are taken from source, not target, so sixteen bytes can be done at once. The
    // first step, at i = 4, loads from source + 0 and reads nothing before the row. In a 40-byte
    // row these steps cover bytes 4 to 35, the loop below the last 4.
    for (; i + 16 <= bytes; i += 16)
    {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i - 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_sub_epi8(pixels, before));
    }
#endif
    // Pixels 10 20 30 255 and 12 19 30 255 are stored as 10 20 30 255 and 2 255 0 0: 19 less 20
    // wraps to 255.
    for (; i < bytes; ++i)
        target[i] = uint8_t(source[i] - source[i - 4]);
}

// A libpng writer appending to out, freed with the object. Callers set its
// error return (setjmp) in their own frame before any other libpng call.
struct PngWriter
{
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngWriter(std::string& out, std::string& error)
    {
        out.clear();
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
        info = png ? png_create_info_struct(png) : nullptr;
        if (info)
            png_set_write_fn(png, &out, AppendToString, IgnoreFlush);
        else
            error = "out of memory";
    }
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // The signature and the header of an 8-bit RGBA image.
    void WriteHeader(int width, int height)
    {
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
    }
};

// libpng's adaptive filters at its highest level: for files that are kept.
bool EncodeSmall(const FrameImage& frame, std::string& out, std::string& error)
{
    PngWriter writer(out, error);
    if (!writer.info)
        return false;
    // Returns a second time, nonzero, when libpng fails. writer was built before it, so returning
    // from here still frees libpng's structs.
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(writer.png, 9);
    writer.WriteHeader(frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y)
        png_write_row(writer.png, frame.rgba.data() + size_t(y) * size_t(frame.width) * 4);
    png_write_end(writer.png, writer.info);
    return true;
}
} // namespace

bool FilterFrameForPng(const FrameImage& frame, FilteredFrame& filtered, std::string& error)
{
    if (!IsPngSize(frame.width, frame.height) || frame.rgba.size() != size_t(frame.width) * size_t(frame.height) * 4)
    {
        error = "bad frame size";
        return false;
    }
    const size_t rowBytes = size_t(frame.width) * 4;
    filtered.width = frame.width;
    filtered.height = frame.height;
    // Each row has one extra byte for its filter: a 2 by 2 frame has rowBytes 8, needs 18 bytes,
    // and its second row starts at 9.
    filtered.rows.resize((rowBytes + 1) * size_t(frame.height));
    for (size_t y = 0; y < size_t(frame.height); ++y)
        FilterRowSub(frame.rgba.data() + y * rowBytes, filtered.rows.data() + y * (rowBytes + 1), rowBytes);
    return true;
}

struct PngEncoder::Stream
{
    // zlib's state points back to this struct, so it must stay at one address; the encoder keeps
    // its Stream on the heap.
    z_stream zlib{};
    bool started = false;
    std::vector<uint8_t> chunk = std::vector<uint8_t>(kIdatChunkBytes);

    ~Stream()
    {
        if (started)
            deflateEnd(&zlib);
    }
};

PngEncoder::PngEncoder() : m_Stream(std::make_unique<Stream>()) {}

PngEncoder::~PngEncoder() = default;

bool PngEncoder::Encode(const FilteredFrame& filtered, std::string& out, std::string& error)
{
    if (!IsPngSize(filtered.width, filtered.height) ||
        filtered.rows.size() != (size_t(filtered.width) * 4 + 1) * size_t(filtered.height))
    {
        error = "bad frame size";
        return false;
    }
    z_stream& zlib = m_Stream->zlib;
    if (!m_Stream->started)
    {
        if (deflateInit2(&zlib, kFastCompressionLevel, Z_DEFLATED, 15, kFastMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        {
            error = "cannot start zlib";
            return false;
        }
        // Set only once deflateInit2 has succeeded, so the destructor ends only a started stream.
        // Later frames take the reset below, which keeps zlib's memory and settings.
        m_Stream->started = true;
    }
    else if (deflateReset(&zlib) != Z_OK)
    {
        error = "cannot restart zlib";
        return false;
    }
    PngWriter writer(out, error);
    if (!writer.info)
        return false;
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    writer.WriteHeader(filtered.width, filtered.height);
    // The rows are filtered already: zlib compresses them in one stream and
    // libpng frames its pieces as IDAT chunks.
    zlib.next_in = const_cast<Bytef*>(filtered.rows.data());
    // Fits 32 bits: the largest frame, 16384 by 16384, has 16384 * 65537 = 1073758208 bytes.
    zlib.avail_in = uInt(filtered.rows.size());
    std::vector<uint8_t>& chunk = m_Stream->chunk;
    for (;;)
    {
        zlib.next_out = chunk.data();
        zlib.avail_out = uInt(chunk.size());
        // All the input is present, hence Z_FINISH in every call: Z_OK means the chunk filled up
        // and more output is due, Z_STREAM_END that this was the last piece. 600 KB of output
        // makes IDAT chunks of 256, 256 and 88 KB.
        const int status = deflate(&zlib, Z_FINISH);
        if (status != Z_OK && status != Z_STREAM_END)
            png_error(writer.png, "zlib failed to compress the frame");
        const size_t made = chunk.size() - zlib.avail_out;
        if (made > 0)
            png_write_chunk(writer.png, reinterpret_cast<png_const_bytep>("IDAT"), chunk.data(), made);
        if (status == Z_STREAM_END)
            break;
    }
    // Written directly: libpng was given no rows itself, so png_write_end would fail for want of
    // image data.
    png_write_chunk(writer.png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

bool EncodePng(const FrameImage& frame, std::string& bytes, std::string& error, PngCompression compression)
{
    if (!IsPngSize(frame.width, frame.height) || frame.rgba.size() != size_t(frame.width) * size_t(frame.height) * 4)
    {
        error = "bad frame size";
        return false;
    }
    std::string out;
    if (compression == PngCompression::Small)
    {
        if (!EncodeSmall(frame, out, error))
            return false;
    }
    else
    {
        FilteredFrame filtered;
        PngEncoder encoder;
        if (!FilterFrameForPng(frame, filtered, error) || !encoder.Encode(filtered, out, error))
            return false;
    }
    bytes.swap(out);
    return true;
}

bool WritePngFile(const std::string& path, const FrameImage& frame, std::string& error, PngCompression compression)
{
    std::string bytes;
    return EncodePng(frame, bytes, error, compression) && WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool ReadPngFile(const std::string& path, FrameImage& frame, std::string& error)
{
    std::string bytes;
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
        {
            error = "cannot open " + path;
            return false;
        }
        char buffer[65536];
        size_t n;
        // Stops at 256 MiB. The rest of a longer file is left out, and ReadFromString reports a
        // truncated PNG if libpng asks for it.
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && bytes.size() < (256u << 20))
            bytes.append(buffer, n);
        std::fclose(file);
    }
    // The length is tested first because 8 bytes are compared. Reading still starts at offset 0
    // below, since libpng expects to read the signature itself.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    {
        error = path + " is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // Declared before setjmp so a libpng error unwinds to intact objects.
    FrameImage result;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngReadSource source{&bytes, 0};
    png_set_read_fn(png, &source, ReadFromString);
    // Set before the header is read, so a larger image fails in png_read_info, before its pixels
    // are allocated.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    // These four calls bring the PNG colour types to 8-bit RGBA: palettes and low-depth gray are
    // expanded, transparency entries become alpha, 16-bit samples are cut to 8, gray becomes RGB,
    // and images without alpha get 0xFF. png_read_update_info then makes the row size reflect
    // this.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    result.width = int(png_get_image_width(png, info));
    result.height = int(png_get_image_height(png, info));
    // The row pointers below step by width * 4, so longer rows would be written past their place.
    // A 100-pixel row must be 400 bytes.
    if (png_get_rowbytes(png, info) != size_t(result.width) * 4)
        png_error(png, "unexpected PNG layout");
    result.rgba.resize(size_t(result.width) * size_t(result.height) * 4);
    rows.resize(size_t(result.height));
    for (int y = 0; y < result.height; ++y)
        rows[size_t(y)] = result.rgba.data() + size_t(y) * size_t(result.width) * 4;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels is refused too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    frame = std::move(result);
    return true;
}
} // namespace ShellKit
