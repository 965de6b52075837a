// Bilinear row routines of the integer blitter (equal layouts on both sides).
#include "Runtime/Image/BlitPlan_Local.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The halving reduction (source twice the destination's size): every
// destination pixel lies halfway between two source columns and two rows,
// so with any weight precision each stage is the truncated mean of two
// values. Pixels of four whole bytes take that mean byte by byte, four
// pixels at a time. False when the row is not such a reduction.
bool ReduceHalfRowBytes4(const BlitRowArgs& args)
{
    if (args.xStep != 0x20000 || (args.xStart & 0xFFFF) != 0x8000 || args.yFraction != 0x8000 || args.xStart < 0 ||
        (args.xStart >> 16) + 2 * int64_t(args.count) - 1 > args.lastSourceColumn)
        return false;
    const uint8_t* top = args.source + (args.xStart >> 16) * 4;
    const uint8_t* bottom = args.nextSource + (args.xStart >> 16) * 4;
    uint8_t* to = args.destination;
    const int32_t count = args.count;
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128i low7 = _mm_set1_epi8(0x7F);
    // (a & b) + ((a ^ b) >> 1): the truncated mean of each byte pair.
    const auto mean = [low7](__m128i a, __m128i b) {
        return _mm_add_epi8(_mm_and_si128(a, b), _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), low7));
    };
    // Even and odd pixels of eight in a row, as four pairs.
    const auto columns = [&mean](const uint8_t* p) {
        const __m128 first = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const __m128 second = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        return mean(_mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))),
                    _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
    };
    for (; k + 4 <= count; k += 4)
    {
        const __m128i out = mean(columns(top + 8 * k), columns(bottom + 8 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * k), out);
    }
#endif
    for (; k < count; ++k)
    {
        for (int i = 0; i < 4; ++i)
        {
            const uint32_t upper = (uint32_t(top[8 * k + i]) + top[8 * k + 4 + i]) >> 1;
            const uint32_t lower = (uint32_t(bottom[8 * k + i]) + bottom[8 * k + 4 + i]) >> 1;
            to[4 * k + i] = uint8_t((upper + lower) >> 1);
        }
    }
    return true;
}

// Two-stage interpolation with 16-bit weights, each stage truncating.
inline uint32_t Bilinear16(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy)
{
    const uint32_t top = (a * (0x10000 - fx) + b * fx) >> 16;
    const uint32_t bottom = (c * (0x10000 - fx) + d * fx) >> 16;
    return (top * (0x10000 - fy) + bottom * fy) >> 16;
}

inline uint32_t FilterChannel(const BlitChannelMap& map, uint32_t sourceMask, uint32_t p00, uint32_t p10,
                              uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    if (map.mask == 0)
        return 0;
    const uint32_t v = Bilinear16(map.Apply(p00), map.Apply(p10), map.Apply(p01), map.Apply(p11), fx, fy);
    return map.Reverse(v, sourceMask);
}

// Every channel brought to 8 bits by its map, filtered, and moved back.
template<int Bytes, bool Intensity>
void BilinearRowGeneral(const BlitPlan& plan, const BlitRowArgs& args)
{
    const PixelFormat& format = plan.source;
    int64_t x = args.xStart;
    const uint32_t fy = args.yFraction;
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, x += args.xStep, to += Bytes)
    {
        const int32_t column = int32_t(x >> 16);
        const int32_t next = std::min(column + 1, args.lastSourceColumn);
        const uint32_t fx = uint32_t(x) & 0xFFFF;
        const uint32_t p00 = ReadBlitPixel<Bytes>(args.source + ptrdiff_t(column) * Bytes);
        const uint32_t p10 = ReadBlitPixel<Bytes>(args.source + ptrdiff_t(next) * Bytes);
        const uint32_t p01 = ReadBlitPixel<Bytes>(args.nextSource + ptrdiff_t(column) * Bytes);
        const uint32_t p11 = ReadBlitPixel<Bytes>(args.nextSource + ptrdiff_t(next) * Bytes);
        uint32_t out = FilterChannel(plan.alpha, format.alphaMask, p00, p10, p01, p11, fx, fy);
        out |= FilterChannel(plan.blue, format.blueMask, p00, p10, p01, p11, fx, fy);
        if constexpr (!Intensity)
        {
            out |= FilterChannel(plan.red, format.redMask, p00, p10, p01, p11, fx, fy);
            out |= FilterChannel(plan.green, format.greenMask, p00, p10, p01, p11, fx, fy);
        }
        WriteBlitPixel<Bytes>(to, out);
    }
}

// Layouts whose every channel is one whole byte: the general routine's
// per-channel maps reduce to filtering each byte, done here directly.
template<int Bytes>
void BilinearRowWholeBytes(const BlitPlan&, const BlitRowArgs& args)
{
    if constexpr (Bytes == 4)
    {
        if (ReduceHalfRowBytes4(args))
            return;
    }
    int64_t x = args.xStart;
    const uint32_t fy = args.yFraction;
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, x += args.xStep, to += Bytes)
    {
        const int32_t column = int32_t(x >> 16);
        const int32_t next = std::min(column + 1, args.lastSourceColumn);
        const uint32_t fx = uint32_t(x) & 0xFFFF;
        const uint8_t* a = args.source + ptrdiff_t(column) * Bytes;
        const uint8_t* b = args.source + ptrdiff_t(next) * Bytes;
        const uint8_t* c = args.nextSource + ptrdiff_t(column) * Bytes;
        const uint8_t* d = args.nextSource + ptrdiff_t(next) * Bytes;
        for (int i = 0; i < Bytes; ++i)
            to[i] = uint8_t(Bilinear16(a[i], b[i], c[i], d[i], fx, fy));
    }
}

// A dedicated layout: raw channel fields filtered with reduced weights
// (WeightBits bits of the 16-bit fractions, W = 1 << WeightBits).
struct FieldLayout
{
    int bytes;
    int weightBits;
    int fieldCount;
    int shifts[4];
    int widths[4];
    uint32_t copiedMask; // bits taken from pixel (x, y) unfiltered
};
constexpr FieldLayout kRGB565Fields = {2, 5, 3, {11, 5, 0, 0}, {5, 6, 5, 0}, 0};
constexpr FieldLayout kRGB888Fields = {3, 8, 3, {16, 8, 0, 0}, {8, 8, 8, 0}, 0};
constexpr FieldLayout kARGB1555Fields = {2, 5, 3, {10, 5, 0, 0}, {5, 5, 5, 0}, 0x8000};
constexpr FieldLayout kARGB4444Fields = {2, 4, 4, {12, 8, 4, 0}, {4, 4, 4, 4}, 0};
constexpr FieldLayout kARGB8888Fields = {4, 8, 4, {24, 16, 8, 0}, {8, 8, 8, 8}, 0};

// One raw field filtered with the layout's reduced weights, each stage truncating.
template<const FieldLayout& L, int Field>
inline uint32_t FilterField(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy)
{
    constexpr uint32_t W = 1u << L.weightBits;
    constexpr int shift = L.shifts[Field];
    constexpr uint32_t fieldMask = (1u << L.widths[Field]) - 1;
    const uint32_t top = (((p00 >> shift) & fieldMask) * (W - wx) + ((p10 >> shift) & fieldMask) * wx) / W;
    const uint32_t bottom = (((p01 >> shift) & fieldMask) * (W - wx) + ((p11 >> shift) & fieldMask) * wx) / W;
    return ((top * (W - wy) + bottom * wy) / W) << shift;
}

template<const FieldLayout& L, size_t... Fields>
inline uint32_t FilterFields(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy,
                             std::index_sequence<Fields...>)
{
    return (FilterField<L, int(Fields)>(p00, p10, p01, p11, wx, wy) | ...);
}

template<const FieldLayout& L>
void BilinearRowDedicated(const BlitPlan&, const BlitRowArgs& args)
{
    // Four 8-bit fields and nothing copied: every byte a channel.
    if constexpr (&L == &kARGB8888Fields)
    {
        if (ReduceHalfRowBytes4(args))
            return;
    }
    constexpr int dropBits = 16 - L.weightBits;
    const uint32_t wy = args.yFraction >> dropBits;
    int64_t x = args.xStart;
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, x += args.xStep, to += L.bytes)
    {
        const int32_t column = int32_t(x >> 16);
        const int32_t next = std::min(column + 1, args.lastSourceColumn);
        const uint32_t wx = (uint32_t(x) & 0xFFFF) >> dropBits;
        const uint32_t p00 = ReadBlitPixel<L.bytes>(args.source + ptrdiff_t(column) * L.bytes);
        const uint32_t p10 = ReadBlitPixel<L.bytes>(args.source + ptrdiff_t(next) * L.bytes);
        const uint32_t p01 = ReadBlitPixel<L.bytes>(args.nextSource + ptrdiff_t(column) * L.bytes);
        const uint32_t p11 = ReadBlitPixel<L.bytes>(args.nextSource + ptrdiff_t(next) * L.bytes);
        const uint32_t out = (p00 & L.copiedMask) |
                             FilterFields<L>(p00, p10, p01, p11, wx, wy, std::make_index_sequence<L.fieldCount>());
        WriteBlitPixel<L.bytes>(to, out);
    }
}
} // namespace

BlitRowFunction GetGeneralBilinearRow(int bytesPerPixel, bool intensity)
{
    switch (bytesPerPixel)
    {
    case 1: return intensity ? &BilinearRowGeneral<1, true> : &BilinearRowGeneral<1, false>;
    case 2: return intensity ? &BilinearRowGeneral<2, true> : &BilinearRowGeneral<2, false>;
    case 3: return intensity ? &BilinearRowGeneral<3, true> : &BilinearRowGeneral<3, false>;
    case 4: return intensity ? &BilinearRowGeneral<4, true> : &BilinearRowGeneral<4, false>;
    default: return nullptr;
    }
}

BlitRowFunction GetWholeByteBilinearRow(int bytesPerPixel)
{
    switch (bytesPerPixel)
    {
    case 3: return &BilinearRowWholeBytes<3>;
    case 4: return &BilinearRowWholeBytes<4>;
    default: return nullptr;
    }
}

BlitRowFunction GetDedicatedBilinearRow(int layout)
{
    switch (layout)
    {
    case kBlitLayoutRGB565: return &BilinearRowDedicated<kRGB565Fields>;
    case kBlitLayoutRGB888: return &BilinearRowDedicated<kRGB888Fields>;
    case kBlitLayoutARGB1555: return &BilinearRowDedicated<kARGB1555Fields>;
    case kBlitLayoutARGB4444: return &BilinearRowDedicated<kARGB4444Fields>;
    case kBlitLayoutARGB8888: return &BilinearRowDedicated<kARGB8888Fields>;
    default: return nullptr;
    }
}
