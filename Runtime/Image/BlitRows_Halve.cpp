// Halving rows of the bilinear blitter: the source twice the destination's
// size on both axes (every mip level). Each destination pixel then lies
// halfway between two source columns and two rows, so with any weight
// precision each stage of the filter is the truncated mean of two values:
// the mean of the two columns of each row, then the mean of the two rows.
// The vector paths work on many pixels at once and give the same bytes as
// the scalar ones, which also finish each row.
#include "Runtime/Image/BlitPlan_Local.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
bool IsHalvingRow(const BlitRowArgs& args)
{
    return args.xStep == 0x20000 && (args.xStart & 0xFFFF) == 0x8000 && args.yFraction == 0x8000 &&
           args.xStart >= 0 && (args.xStart >> 16) + 2 * int64_t(args.count) - 1 <= args.lastSourceColumn;
}

// The two source rows of a halving row and its destination, from the first
// left-hand source column on.
struct HalvingRow
{
    const uint8_t* top;
    const uint8_t* bottom;
    uint8_t* to;
    int32_t count;

    HalvingRow(const BlitRowArgs& args, int bytes)
        : top(args.source + (args.xStart >> 16) * bytes), bottom(args.nextSource + (args.xStart >> 16) * bytes),
          to(args.destination), count(args.count)
    {
    }
};

// Per-field truncated mean of two 16-bit pixels: the bit shifted into each
// field's top from the field above is cleared by fieldMask.
inline uint32_t MeanFields16(uint32_t a, uint32_t b, uint32_t fieldMask)
{
    return (a & b) + (((a ^ b) >> 1) & fieldMask);
}

#if defined(__SSE2__)
// (a & b) + ((a ^ b) >> 1) per byte: the truncated mean of each byte pair.
inline __m128i MeanBytes(__m128i a, __m128i b)
{
    return _mm_add_epi8(_mm_and_si128(a, b), _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), _mm_set1_epi8(0x7F)));
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The low and the high 16 bits of each 32-bit lane of two vectors, packed
// in order (sign-extended first, so the signed pack keeps every bit).
inline __m128i EvenHalves(__m128i first, __m128i second)
{
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16), _mm_srai_epi32(_mm_slli_epi32(second, 16), 16));
}
inline __m128i OddHalves(__m128i first, __m128i second)
{
    return _mm_packs_epi32(_mm_srai_epi32(first, 16), _mm_srai_epi32(second, 16));
}
#endif

// fieldMask: see MeanFields16; copiedMask: bits taken unfiltered from the
// top-left source pixel (ARGB1555's alpha).
template<uint32_t FieldMask, uint32_t CopiedMask>
void HalveRow16([[maybe_unused]] const BlitPlan& plan, const BlitRowArgs& args)
{
    const auto [top, bottom, to, count] = HalvingRow(args, 2);
    int32_t k = 0;
#if defined(__SSE2__)
    if (plan.vector >= kBlitVectorSse2)
    {
        const __m128i fields = _mm_set1_epi16(short(FieldMask));
        const __m128i copied = _mm_set1_epi16(short(CopiedMask));
        const auto mean = [fields](__m128i a, __m128i b) {
            return _mm_add_epi16(_mm_and_si128(a, b), _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), fields));
        };
        for (; k + 8 <= count; k += 8)
        {
            const __m128i t0 = Load(top + 4 * k), t1 = Load(top + 4 * k + 16);
            const __m128i b0 = Load(bottom + 4 * k), b1 = Load(bottom + 4 * k + 16);
            const __m128i topLeft = EvenHalves(t0, t1);
            const __m128i upper = mean(topLeft, OddHalves(t0, t1));
            const __m128i lower = mean(EvenHalves(b0, b1), OddHalves(b0, b1));
            __m128i out = mean(upper, lower);
            if constexpr (CopiedMask != 0)
                out = _mm_or_si128(_mm_andnot_si128(copied, out), _mm_and_si128(copied, topLeft));
            Store(to + 2 * k, out);
        }
    }
#endif
    for (; k < count; ++k)
    {
        const uint32_t topLeft = ReadBlitPixel<2>(top + 4 * k);
        const uint32_t upper = MeanFields16(topLeft, ReadBlitPixel<2>(top + 4 * k + 2), FieldMask);
        const uint32_t lower = MeanFields16(ReadBlitPixel<2>(bottom + 4 * k), ReadBlitPixel<2>(bottom + 4 * k + 2), FieldMask);
        const uint32_t out = (MeanFields16(upper, lower, FieldMask) & ~CopiedMask) | (topLeft & CopiedMask);
        WriteBlitPixel<2>(to + 2 * k, out);
    }
}
} // namespace

bool ReduceHalfRow16(const BlitPlan& plan, const BlitRowArgs& args, int layout)
{
    if (!IsHalvingRow(args))
        return false;
    switch (layout)
    {
    case kBlitLayoutRGB565: HalveRow16<0x7BEF, 0>(plan, args); return true;
    case kBlitLayoutARGB1555: HalveRow16<0x3DEF, 0x8000>(plan, args); return true;
    case kBlitLayoutARGB4444: HalveRow16<0x7777, 0>(plan, args); return true;
    default: return false;
    }
}

bool ReduceHalfRowBytes1([[maybe_unused]] const BlitPlan& plan, const BlitRowArgs& args)
{
    if (!IsHalvingRow(args))
        return false;
    const auto [top, bottom, to, count] = HalvingRow(args, 1);
    int32_t k = 0;
#if defined(__SSE2__)
    if (plan.vector >= kBlitVectorSse2)
    {
        const __m128i low = _mm_set1_epi16(0xFF);
        const auto columns = [low](const uint8_t* p) {
            const __m128i first = Load(p), second = Load(p + 16);
            return MeanBytes(_mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low)),
                             _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8)));
        };
        for (; k + 16 <= count; k += 16)
            Store(to + k, MeanBytes(columns(top + 2 * k), columns(bottom + 2 * k)));
    }
#endif
    for (; k < count; ++k)
    {
        const uint32_t upper = (uint32_t(top[2 * k]) + top[2 * k + 1]) >> 1;
        const uint32_t lower = (uint32_t(bottom[2 * k]) + bottom[2 * k + 1]) >> 1;
        to[k] = uint8_t((upper + lower) >> 1);
    }
    return true;
}

bool ReduceHalfRowBytes3(const BlitPlan&, const BlitRowArgs& args)
{
    if (!IsHalvingRow(args))
        return false;
    const auto [top, bottom, to, count] = HalvingRow(args, 3);
    // Three-byte pixels fit no vector lanes: the byte means of a pixel pair
    // are taken within one 64-bit word (the other pixel of the pair shifted
    // onto it), the upper bytes left over unused.
    const auto mean = [](uint64_t a, uint64_t b) { return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7F7F7F7F7Full); };
    // Six bytes read as a 4- and a 2-byte load (never past the pair).
    const auto pair = [](const uint8_t* p) {
        return uint64_t(ReadBlitPixel<4>(p)) | (uint64_t(ReadBlitPixel<2>(p + 4)) << 32);
    };
    for (int32_t k = 0; k < count; ++k)
    {
        const uint64_t upper = pair(top + 6 * ptrdiff_t(k)), lower = pair(bottom + 6 * ptrdiff_t(k));
        const uint64_t v = mean(mean(upper, upper >> 24), mean(lower, lower >> 24));
        WriteBlitPixel<3>(to + 3 * ptrdiff_t(k), uint32_t(v) & 0xFFFFFF);
    }
    return true;
}

bool ReduceHalfRowBytes4([[maybe_unused]] const BlitPlan& plan, const BlitRowArgs& args)
{
    if (!IsHalvingRow(args))
        return false;
    const auto [top, bottom, to, count] = HalvingRow(args, 4);
    int32_t k = 0;
#if defined(__SSE2__)
    if (plan.vector >= kBlitVectorSse2)
    {
        // Even and odd pixels of eight in a row, as four pairs.
        const auto columns = [](const uint8_t* p) {
            const __m128 first = _mm_castsi128_ps(Load(p));
            const __m128 second = _mm_castsi128_ps(Load(p + 16));
            return MeanBytes(_mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))),
                             _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
        };
        for (; k + 4 <= count; k += 4)
            Store(to + 4 * k, MeanBytes(columns(top + 8 * k), columns(bottom + 8 * k)));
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
