// Row routines of the integer blitter that copy or convert pixels, with
// nearest scaling or without.
#include "Runtime/Image/BlitPlan_Local.h"

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
// Steps a 16.16 fixed-point source position by xStep for each destination pixel and drops the
// fraction to get the column. With xStart 0x8000 and xStep 0x20000 the columns read are 0, 2, 4.
// Nothing is clamped here, so the caller's start, step and count must keep the position inside the
// source row.
template<int Bytes>
void ScaleRowNearest(const BlitPlan&, const BlitRowArgs& args)
{
    int64_t x = args.xStart;
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, x += args.xStep, to += Bytes)
        std::memcpy(to, args.source + (x >> 16) * Bytes, Bytes);
}

// A row's arguments held in locals: the byte stores of a row may alias
// anything, so fields read through args would be read again every pixel.
struct RowWalk
{
    const uint8_t* source;
    uint8_t* destination;
    int64_t xStart, xStep;
    int32_t count;

    explicit RowWalk(const BlitRowArgs& args)
        : source(args.source), destination(args.destination), xStart(args.xStart), xStep(args.xStep),
          count(args.count)
    {
    }

    // Works out the address from k alone instead of stepping a pointer, so a scalar loop can take
    // over at whatever pixel a vector loop stopped. Without Scale, xStart and xStep are ignored
    // and source must already point at the row's first pixel.
    template<bool Scale, int SourceBytes>
    const uint8_t* SourcePixel(int32_t k) const
    {
        // k is widened first: at pixel 40000 a step of 0x10000 already gives a product beyond 32
        // bits.
        if constexpr (Scale)
            return source + ((xStart + int64_t(k) * xStep) >> 16) * SourceBytes;
        else
            return source + ptrdiff_t(k) * SourceBytes;
    }
};

// The general rule for 4-byte pixels into 4- or 2-byte pixels, four or eight
// at a time (each channel map shifts every pixel alike); returns the pixels done.
template<int DestinationBytes>
int32_t ConvertRowGeneralFrom4([[maybe_unused]] const BlitPlan& plan, [[maybe_unused]] const uint8_t* source,
                               [[maybe_unused]] uint8_t* destination, [[maybe_unused]] int32_t count)
{
    int32_t k = 0;
#if defined(__SSE2__)
    // Zero pixels done leaves the whole row to the caller's scalar loop.
    if (plan.vector < kBlitVectorSse2)
        return 0;
    struct Lanes
    {
        // The shift intrinsics take one count for all lanes from the low end of a register, while
        // the mask has to be repeated in each lane.
        __m128i right, left, mask;
    };
    const auto lanes = [](const BlitChannelMap& map) {
        return Lanes{_mm_cvtsi32_si128(int(map.right)), _mm_cvtsi32_si128(int(map.left)),
                     _mm_set1_epi32(int(map.mask))};
    };
    const Lanes maps[4] = {lanes(plan.red), lanes(plan.green), lanes(plan.blue), lanes(plan.alpha)};
    const __m128i fill = _mm_set1_epi32(int(plan.alphaFill));
    const auto convert = [&](const uint8_t* from) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        // Starting from the fill sets its bits in each pixel, as the scalar rule does by ORing
        // alphaFill in.
        __m128i out = fill;
        // Masking comes after both shifts, as it also removes the bits of neighbouring channels
        // that were shifted along.
        for (const Lanes& map : maps)
            out = _mm_or_si128(out, _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(p, map.right), map.left), map.mask));
        return out;
    };
    if constexpr (DestinationBytes == 4)
    {
        // Runs while four whole pixels remain: a count of 10 stops at k = 8 and leaves two to the
        // caller.
        for (; k + 4 <= count; k += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4 * ptrdiff_t(k)), convert(source + 4 * ptrdiff_t(k)));
    }
    else
    {
        // The masks keep every value within 16 bits; sign-extended, the signed pack keeps them.
        const auto narrow = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
        for (; k + 8 <= count; k += 8)
        {
            // Example: 0xF800 becomes 0xFFFFF800, that is -2048, which the pack stores as 0xF800.
            // Left as 63488 it would saturate to 0x7FFF.
            const __m128i first = narrow(convert(source + 4 * ptrdiff_t(k)));
            const __m128i second = narrow(convert(source + 4 * ptrdiff_t(k) + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * ptrdiff_t(k)), _mm_packs_epi32(first, second));
        }
    }
#endif
    return k;
}

// Converts by the plan's channel maps, so it serves layouts known only at run time. Pixel sizes,
// Intensity and Scale are template arguments, which keeps those choices out of the pixel loop.
template<int SourceBytes, int DestinationBytes, bool Intensity, bool Scale>
void ConvertRowGeneral(const BlitPlan& plan, const BlitRowArgs& args)
{
    const uint8_t(*weights)[3] = GetLuminanceWeights();
    const RowWalk walk(args);
    // Copied to locals for the same aliasing reason as RowWalk.
    const BlitChannelMap red = plan.red, green = plan.green, blue = plan.blue, alpha = plan.alpha;
    const BlitChannelMap luminanceOut = plan.luminanceOut;
    const uint32_t alphaFill = plan.alphaFill;
    int32_t k = 0;
    // The vector helper reads neighbouring pixels and has no table lookups, so scaling and
    // intensity stay scalar. It also treats any destination size other than 4 as 2, so the size
    // test has to stay.
    if constexpr (SourceBytes == 4 && (DestinationBytes == 4 || DestinationBytes == 2) && !Intensity && !Scale)
        k = ConvertRowGeneralFrom4<DestinationBytes>(plan, walk.source, walk.destination, walk.count);
    // Continues behind the pixels already done: with 8 done into 2-byte pixels, writing resumes at
    // byte 16.
    uint8_t* to = walk.destination + ptrdiff_t(k) * DestinationBytes;
    for (; k < walk.count; ++k, to += DestinationBytes)
    {
        const uint32_t p = ReadBlitPixel<SourceBytes>(walk.SourcePixel<Scale, SourceBytes>(k));
        uint32_t out;
        if constexpr (Intensity)
        {
            // Here the colour maps must yield row numbers of the weight table, not destination
            // bits. Column 2 belongs to red, 1 to green and 0 to blue.
            const uint32_t luminance = weights[red.Apply(p)][2] + weights[green.Apply(p)][1] + weights[blue.Apply(p)][0];
            // The weighted sum still has to be moved into place by its own map; alpha bypasses the
            // table.
            out = luminanceOut.Apply(luminance) | alpha.Apply(p) | alphaFill;
        }
        else
        {
            out = red.Apply(p) | green.Apply(p) | blue.Apply(p) | alpha.Apply(p) | alphaFill;
        }
        WriteBlitPixel<DestinationBytes>(to, out);
    }
}

// The masks of the known layouts, for the dedicated routines.
struct LayoutMasks
{
    // Size of one pixel in memory, which also picks the ReadBlitPixel and WriteBlitPixel variants.
    int bytes;
    // A mask of 0 means the layout lacks that channel.
    uint32_t red, green, blue, alpha;
};
// Indexed by the kBlitLayout constants, so the order of the rows must follow their values.
constexpr LayoutMasks kLayoutMasks[kBlitKnownLayoutCount] = {
    {1, 0, 0, 0xFF, 0},                          // L8 (no dedicated routines)
    {1, 0xE0, 0x1C, 0x3, 0},                     // RGB332
    {2, 0xF800, 0x7E0, 0x1F, 0},                 // RGB565
    {3, 0xFF0000, 0xFF00, 0xFF, 0},              // RGB888
    {2, 0x7C00, 0x3E0, 0x1F, 0x8000},            // ARGB1555
    {2, 0xF00, 0xF0, 0xF, 0xF000},               // ARGB4444
    {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},    // ARGB8888
};

// Position of the highest set bit: 0x7E0 has width 11 and gives 10. A zero mask would give -1, so
// MoveChannel sorts those out first.
constexpr int TopBit(uint32_t mask) { return int(std::bit_width(mask)) - 1; }

// ((p >> right) << left) & m with the shifts known at compile time.
template<uint32_t SourceMask, uint32_t DestinationMask>
constexpr uint32_t MoveChannel(uint32_t p)
{
    if constexpr (SourceMask == 0 || DestinationMask == 0)
        return 0;
    else
    {
        // Lines up the top bits of both fields. Red from RGB565 to ARGB8888 goes from bit 15 to
        // 23, so d is 8 and full red 0xF800 becomes 0xF80000, its low three bits left zero. Green
        // the other way has d = -5, and the destination mask cuts the two lowest bits.
        constexpr int d = TopBit(DestinationMask) - TopBit(SourceMask);
        // Split by sign because a shift by a negative count is undefined; d = 0 takes the second
        // branch as a shift by nothing.
        if constexpr (d >= 1)
            return ((p & SourceMask) << d) & DestinationMask;
        else
            return ((p & SourceMask) >> -d) & DestinationMask;
    }
}

// The general rule, except that a narrower alpha is widened by replication.
template<int Source, int Destination>
inline uint32_t ConvertKnownPixel(uint32_t p)
{
    constexpr LayoutMasks s = kLayoutMasks[Source];
    constexpr LayoutMasks d = kLayoutMasks[Destination];
    uint32_t out = MoveChannel<s.red, d.red>(p) | MoveChannel<s.green, d.green>(p) | MoveChannel<s.blue, d.blue>(p);
    // For a destination without alpha the source's alpha is dropped.
    if constexpr (d.alpha != 0)
    {
        // A source without alpha becomes opaque. One alpha bit turns into all zeros or all ones,
        // and a nibble is multiplied by 0x11, so 0xA becomes 0xAA; a plain shift would leave full
        // alpha at 0xF0. The last branch keeps the top bits: into ARGB1555, alpha 0x80 and above
        // sets the bit and 0x7F clears it.
        if constexpr (s.alpha == 0)
            out |= d.alpha;
        else if constexpr (Source == kBlitLayoutARGB1555 && Destination == kBlitLayoutARGB4444)
            out |= (p & 0x8000) ? 0xF000u : 0u;
        else if constexpr (Source == kBlitLayoutARGB1555 && Destination == kBlitLayoutARGB8888)
            out |= (p & 0x8000) ? 0xFF000000u : 0u;
        else if constexpr (Source == kBlitLayoutARGB4444 && Destination == kBlitLayoutARGB8888)
            out |= ((p >> 12) & 0xF) * 0x11u << 24;
        else
            out |= MoveChannel<s.alpha, d.alpha>(p);
    }
    return out;
}

#if defined(__x86_64__)
// The three fields of eight ARGB8888 pixels in place for RGB565, one per 32-bit lane.
__attribute__((target("avx2"))) inline __m256i RGB565FieldsWide(__m256i p)
{
    // Each field's top bit moves to its RGB565 place: 23 to 15, 15 to 10 and 7 to 4. For example
    // 0xFF804020 gives 0x8000 | 0x200 | 0x4 = 0x8204.
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(0xF800)),
                                           _mm256_and_si256(_mm256_srli_epi32(p, 5), _mm256_set1_epi32(0x7E0))),
                           _mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x1F)));
}

// Sixteen pixels at a time where the processor has AVX2 (checked by the caller).
__attribute__((target("avx2"))) int32_t ConvertARGB8888ToRGB565Wide(const uint8_t* source, uint8_t* destination,
                                                                    int32_t count)
{
    int32_t k = 0;
    for (; k + 16 <= count; k += 16)
    {
        // Each round reads 64 source bytes and writes 32, with unaligned loads and stores, so rows
        // may start at any address.
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * ptrdiff_t(k)));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * ptrdiff_t(k) + 32));
        // The pack works within 128-bit halves: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(RGB565FieldsWide(first), RGB565FieldsWide(second)), _MM_SHUFFLE(3, 1, 2, 0));
        // Before the permute the quarters were first low, second low, first high, second high;
        // picking 0, 2, 1, 3 restores pixel order. The unsigned pack holds values up to 0xFFFF, so
        // no sign extension is needed here.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 2 * ptrdiff_t(k)), packed);
    }
    return k;
}
#endif

// ARGB8888 to RGB565 several pixels at a time (the same shifts and masks as
// ConvertKnownPixel); returns the pixels done, the rest left to the caller.
int32_t ConvertARGB8888ToRGB565([[maybe_unused]] int vector, [[maybe_unused]] const uint8_t* source,
                                [[maybe_unused]] uint8_t* destination, [[maybe_unused]] int32_t count)
{
    int32_t k = 0;
#if defined(__x86_64__)
    // Asked once, on the first call, and kept for later rows.
    static const bool s_Avx2 = __builtin_cpu_supports("avx2");
    // Both tests are needed: the wide routine is compiled for AVX2 whatever the build targets and
    // would fault on a processor without it, while the plan's level lets a caller ask for less.
    if (s_Avx2 && vector >= kBlitVectorBest)
        k = ConvertARGB8888ToRGB565Wide(source, destination, count);
#endif
#if defined(__SSE2__)
    if (vector < kBlitVectorSse2)
        return k;
    const __m128i red = _mm_set1_epi32(0xF800), green = _mm_set1_epi32(0x7E0), blue = _mm_set1_epi32(0x1F);
    const auto pack = [&](__m128i p) {
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 8), red),
                                                    _mm_and_si128(_mm_srli_epi32(p, 5), green)),
                                       _mm_and_si128(_mm_srli_epi32(p, 3), blue));
        // Sign-extended from 16 bits, so the signed pack keeps the bits.
        return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    };
    // Goes on from where the wide loop stopped. For a count of 30 that loop does 16 and this one
    // 8, leaving six to the scalar loop.
    for (; k + 8 <= count; k += 8)
    {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * ptrdiff_t(k)));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * ptrdiff_t(k) + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * ptrdiff_t(k)),
                         _mm_packs_epi32(pack(first), pack(second)));
    }
#endif
    return k;
}

// RGB565 or ARGB4444 into ARGB8888 eight pixels at a time (the shifts of
// ConvertKnownPixel, ARGB4444's alpha nibble replicated); returns the pixels done.
template<int Source>
int32_t Convert16ToARGB8888([[maybe_unused]] int vector, [[maybe_unused]] const uint8_t* source,
                            [[maybe_unused]] uint8_t* destination, [[maybe_unused]] int32_t count)
{
    int32_t k = 0;
#if defined(__SSE2__)
    if (vector < kBlitVectorSse2)
        return 0;
    const __m128i zero = _mm_setzero_si128();
    // Takes four pixels, each zero-extended to a 32-bit lane, so that fields can move above bit 15
    // without running into the next pixel.
    const auto widen = [](__m128i q) {
        const auto field = [q](int mask) { return _mm_and_si128(q, _mm_set1_epi32(mask)); };
        // Colours are shifted, not replicated: white 0xFFFF becomes 0xFFF8FCF8. The two layouts
        // the caller passes are told apart here, and any other Source would be read as ARGB4444.
        if constexpr (Source == kBlitLayoutRGB565)
            return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(field(0xF800), 8), _mm_slli_epi32(field(0x7E0), 5)),
                                _mm_or_si128(_mm_slli_epi32(field(0x1F), 3), _mm_set1_epi32(int(0xFF000000u))));
        else
        {
            // The alpha nibble is placed twice, at bits 28 and 24, while the colours fill just
            // their upper nibble: 0xA123 becomes 0xAA102030.
            const __m128i alpha = field(0xF000);
            return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(field(0xF00), 12), _mm_slli_epi32(field(0xF0), 8)),
                                _mm_or_si128(_mm_slli_epi32(field(0xF), 4),
                                             _mm_or_si128(_mm_slli_epi32(alpha, 16), _mm_slli_epi32(alpha, 12))));
        }
    };
    for (; k + 8 <= count; k += 8)
    {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * ptrdiff_t(k)));
        uint8_t* to = destination + 4 * ptrdiff_t(k);
        // Interleaving with zero widens the pixels: the low half gives pixels 0 to 3, the high
        // half 4 to 7.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), widen(_mm_unpacklo_epi16(p, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), widen(_mm_unpackhi_epi16(p, zero)));
    }
#endif
    return k;
}

// RGB888 into ARGB8888 four pixels at a time: their twelve bytes read as
// three words and spread over four (the same bytes as ConvertKnownPixel).
// Whole words beat vector lanes without a byte shuffle; every level runs it.
int32_t ConvertRGB888ToARGB8888(const uint8_t* source, uint8_t* destination, int32_t count)
{
    int32_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const uint8_t* from = source + 3 * ptrdiff_t(k);
        // Pixels 0x112233, 0x445566, 0x778899 and 0xAABBCC read as w0 = 0x66112233, w1 =
        // 0x88994455 and w2 = 0xAABBCC77. The three reads cover just the twelve bytes of the
        // group, so nothing behind the last pixel is touched.
        const uint32_t w0 = ReadBlitPixel<4>(from), w1 = ReadBlitPixel<4>(from + 4), w2 = ReadBlitPixel<4>(from + 8);
        uint8_t* to = destination + 4 * ptrdiff_t(k);
        WriteBlitPixel<4>(to, w0 | 0xFF000000u);
        // The lowest byte of the second pixel is on top of w0, the other two at the bottom of w1:
        // 0x66 | 0x99445500. ORing in the alpha covers the stray 0x99, giving 0xFF445566.
        WriteBlitPixel<4>(to + 4, (w0 >> 24) | (w1 << 8) | 0xFF000000u);
        WriteBlitPixel<4>(to + 8, (w1 >> 16) | (w2 << 16) | 0xFF000000u);
        WriteBlitPixel<4>(to + 12, (w2 >> 8) | 0xFF000000u);
    }
    return k;
}

// Converts between two layouts fixed at compile time, so shifts and masks are constants and the
// plan supplies just the vector level.
template<int Source, int Destination, bool Scale>
void ConvertRowDedicated(const BlitPlan& plan, const BlitRowArgs& args)
{
    constexpr int sourceBytes = kLayoutMasks[Source].bytes;
    constexpr int destinationBytes = kLayoutMasks[Destination].bytes;
    const RowWalk walk(args);
    int32_t k = 0;
    // The helpers read adjacent pixels, hence the !Scale tests. Pairs without a helper leave k at
    // 0 and run wholly through the loop below.
    if constexpr (!Scale && Source == kBlitLayoutARGB8888 && Destination == kBlitLayoutRGB565)
        k = ConvertARGB8888ToRGB565(plan.vector, walk.source, walk.destination, walk.count);
    else if constexpr (!Scale && (Source == kBlitLayoutRGB565 || Source == kBlitLayoutARGB4444) &&
                       Destination == kBlitLayoutARGB8888)
        k = Convert16ToARGB8888<Source>(plan.vector, walk.source, walk.destination, walk.count);
    else if constexpr (!Scale && Source == kBlitLayoutRGB888 && Destination == kBlitLayoutARGB8888)
        k = ConvertRGB888ToARGB8888(walk.source, walk.destination, walk.count);
    // Finishes what the helper left over; its results must match the helper's, or a row's last
    // pixels would differ from the rest.
    for (uint8_t* to = walk.destination + ptrdiff_t(k) * destinationBytes; k < walk.count; ++k, to += destinationBytes)
    {
        const uint32_t p = ReadBlitPixel<sourceBytes>(walk.SourcePixel<Scale, sourceBytes>(k));
        WriteBlitPixel<destinationBytes>(to, ConvertKnownPixel<Source, Destination>(p));
    }
}

// Equal layouts need no conversion, so they yield null and no routine is instantiated for them.
template<int Source, int Destination>
BlitRowFunction DedicatedPair(bool scale)
{
    if constexpr (Source == Destination)
        return nullptr;
    else
        return scale ? &ConvertRowDedicated<Source, Destination, true> : &ConvertRowDedicated<Source, Destination, false>;
}

// Turns the run-time destination into a template argument, the source being fixed already. L8 and
// unknown values fall to the null default.
template<int Source>
BlitRowFunction DedicatedFrom(int destination, bool scale)
{
    switch (destination)
    {
    case kBlitLayoutRGB332: return DedicatedPair<Source, kBlitLayoutRGB332>(scale);
    case kBlitLayoutRGB565: return DedicatedPair<Source, kBlitLayoutRGB565>(scale);
    case kBlitLayoutRGB888: return DedicatedPair<Source, kBlitLayoutRGB888>(scale);
    case kBlitLayoutARGB1555: return DedicatedPair<Source, kBlitLayoutARGB1555>(scale);
    case kBlitLayoutARGB4444: return DedicatedPair<Source, kBlitLayoutARGB4444>(scale);
    case kBlitLayoutARGB8888: return DedicatedPair<Source, kBlitLayoutARGB8888>(scale);
    default: return nullptr;
    }
}

// Maps the two flags to one of four instantiations, so they are tested once here and not per
// pixel.
template<int SourceBytes, int DestinationBytes>
BlitRowFunction GeneralConvert(bool intensity, bool scale)
{
    if (intensity)
        return scale ? &ConvertRowGeneral<SourceBytes, DestinationBytes, true, true>
                     : &ConvertRowGeneral<SourceBytes, DestinationBytes, true, false>;
    return scale ? &ConvertRowGeneral<SourceBytes, DestinationBytes, false, true>
                 : &ConvertRowGeneral<SourceBytes, DestinationBytes, false, false>;
}

template<int SourceBytes>
BlitRowFunction GeneralConvertFrom(int destinationBytes, bool intensity, bool scale)
{
    switch (destinationBytes)
    {
    case 1: return GeneralConvert<SourceBytes, 1>(intensity, scale);
    case 2: return GeneralConvert<SourceBytes, 2>(intensity, scale);
    case 3: return GeneralConvert<SourceBytes, 3>(intensity, scale);
    case 4: return GeneralConvert<SourceBytes, 4>(intensity, scale);
    default: return nullptr;
    }
}
} // namespace

// Nearest scaling copies whole pixels, so just their size matters, not the layout. Sizes outside 1
// to 4 give null.
BlitRowFunction GetScaleRow(int bytesPerPixel)
{
    switch (bytesPerPixel)
    {
    case 1: return &ScaleRowNearest<1>;
    case 2: return &ScaleRowNearest<2>;
    case 3: return &ScaleRowNearest<3>;
    case 4: return &ScaleRowNearest<4>;
    default: return nullptr;
    }
}

// Picks by pixel sizes alone; the channel positions reach the routine later through the plan. Null
// if either size is outside 1 to 4.
BlitRowFunction GetGeneralConvertRow(int sourceBytes, int destinationBytes, bool intensityDestination, bool scale)
{
    switch (sourceBytes)
    {
    case 1: return GeneralConvertFrom<1>(destinationBytes, intensityDestination, scale);
    case 2: return GeneralConvertFrom<2>(destinationBytes, intensityDestination, scale);
    case 3: return GeneralConvertFrom<3>(destinationBytes, intensityDestination, scale);
    case 4: return GeneralConvertFrom<4>(destinationBytes, intensityDestination, scale);
    default: return nullptr;
    }
}

// Null for equal layouts, for L8 on either side and for unknown values, so the result has to be
// tested before it is called.
BlitRowFunction GetDedicatedConvertRow(int sourceLayout, int destinationLayout, bool scale)
{
    switch (sourceLayout)
    {
    case kBlitLayoutRGB332: return DedicatedFrom<kBlitLayoutRGB332>(destinationLayout, scale);
    case kBlitLayoutRGB565: return DedicatedFrom<kBlitLayoutRGB565>(destinationLayout, scale);
    case kBlitLayoutRGB888: return DedicatedFrom<kBlitLayoutRGB888>(destinationLayout, scale);
    case kBlitLayoutARGB1555: return DedicatedFrom<kBlitLayoutARGB1555>(destinationLayout, scale);
    case kBlitLayoutARGB4444: return DedicatedFrom<kBlitLayoutARGB4444>(destinationLayout, scale);
    case kBlitLayoutARGB8888: return DedicatedFrom<kBlitLayoutARGB8888>(destinationLayout, scale);
    default: return nullptr;
    }
}
