// Bilinear row routines of the integer blitter (equal layouts on both sides).
#include "Runtime/Image/BlitPlan_Local.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace
{
// Two-stage interpolation with 16-bit weights, each stage truncating.
inline uint32_t Bilinear16(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy)
{
    // The two weights add up to 0x10000, so inputs of up to 16 bits cannot overflow 32 bits, and a
    // zero fraction returns the first input exactly. With a = 10, b = 21, c = 20, d = 40 and both
    // fractions 0x8000, top is 15 (from 15.5), bottom is 30 and the result is 22 (from 22.5).
    const uint32_t top = (a * (0x10000 - fx) + b * fx) >> 16;
    const uint32_t bottom = (c * (0x10000 - fx) + d * fx) >> 16;
    return (top * (0x10000 - fy) + bottom * fy) >> 16;
}

inline uint32_t FilterChannel(const BlitChannelMap& map, uint32_t sourceMask, uint32_t p00, uint32_t p10,
                              uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    // An empty map means the layout lacks this channel.
    if (map.mask == 0)
        return 0;
    const uint32_t v = Bilinear16(map.Apply(p00), map.Apply(p10), map.Apply(p01), map.Apply(p11), fx, fy);
    // Reverse cuts the 8-bit result back to the channel's width. Halfway between 0 and 248 in a
    // 5-bit channel is 124, which returns as field value 15.
    return map.Reverse(v, sourceMask);
}

// Every channel brought to 8 bits by its map, filtered, and moved back.
template<int Bytes, bool Intensity>
void BilinearRowGeneral(const BlitPlan& plan, const BlitRowArgs& args)
{
    // Both sides share one layout, so the source masks also place the output bits.
    const PixelFormat& format = plan.source;
    int64_t x = args.xStart;
    const uint32_t fy = args.yFraction;
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, x += args.xStep, to += Bytes)
    {
        const int32_t column = int32_t(x >> 16);
        // Only the right-hand neighbour is clamped, which makes the last column blend with itself.
        // The column is used as it comes, so the caller must choose xStart and xStep so that every
        // position lies inside the row.
        const int32_t next = std::min(column + 1, args.lastSourceColumn);
        const uint32_t fx = uint32_t(x) & 0xFFFF;
        const uint32_t p00 = ReadBlitPixel<Bytes>(args.source + ptrdiff_t(column) * Bytes);
        const uint32_t p10 = ReadBlitPixel<Bytes>(args.source + ptrdiff_t(next) * Bytes);
        const uint32_t p01 = ReadBlitPixel<Bytes>(args.nextSource + ptrdiff_t(column) * Bytes);
        const uint32_t p11 = ReadBlitPixel<Bytes>(args.nextSource + ptrdiff_t(next) * Bytes);
        // The output is built from channels alone, so bits that belong to no mask are written as
        // zero.
        uint32_t out = FilterChannel(plan.alpha, format.alphaMask, p00, p10, p01, p11, fx, fy);
        out |= FilterChannel(plan.blue, format.blueMask, p00, p10, p01, p11, fx, fy);
        // Intensity layouts keep luminance in the blue mask, filtered above, and their red and
        // green maps are empty.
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
void BilinearRowWholeBytes(const BlitPlan& plan, const BlitRowArgs& args)
{
    // The halving routine gets the first try. When it returns false, the loop below produces the
    // whole row from the start.
    if constexpr (Bytes == 4)
    {
        if (ReduceHalfRowBytes4(plan, args))
            return;
    }
    else if constexpr (Bytes == 3)
    {
        if (ReduceHalfRowBytes3(plan, args))
            return;
    }
    else if constexpr (Bytes == 1)
    {
        if (ReduceHalfRowBytes1(plan, args))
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
        // Channel order does not matter here: a whole-byte channel is shifted to bits 0 to 7 and
        // back without loss, so each byte can be filtered where it stands.
        for (int i = 0; i < Bytes; ++i)
            to[i] = uint8_t(Bilinear16(a[i], b[i], c[i], d[i], fx, fy));
    }
}

// A dedicated layout: raw channel fields filtered with reduced weights
// (WeightBits bits of the 16-bit fractions, W = 1 << WeightBits).
struct FieldLayout
{
    // Also the distance in bytes between neighbouring pixels. Shifts and widths past fieldCount
    // are unused and left at zero.
    int bytes;
    int weightBits;
    int fieldCount;
    int shifts[4];
    int widths[4];
    uint32_t copiedMask; // bits taken from pixel (x, y) unfiltered
};
// These tables are template arguments, so shifts, masks and weights become compile-time constants
// in each row routine.
constexpr FieldLayout kRGB565Fields = {2, 5, 3, {11, 5, 0, 0}, {5, 6, 5, 0}, 0};
constexpr FieldLayout kRGB888Fields = {3, 8, 3, {16, 8, 0, 0}, {8, 8, 8, 0}, 0};
// The top bit is copied, not filtered: with truncation, any weighted mean below 1 would turn a
// one-bit field into 0.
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
    // Weights run from 0 to W - 1, so a result never exceeds the field's maximum and needs no mask
    // before it is shifted back. In a 5-bit field with W = 32, values 31 and 0 at wx = 16 give 496
    // / 32 = 15.
    const uint32_t top = (((p00 >> shift) & fieldMask) * (W - wx) + ((p10 >> shift) & fieldMask) * wx) / W;
    const uint32_t bottom = (((p01 >> shift) & fieldMask) * (W - wx) + ((p11 >> shift) & fieldMask) * wx) / W;
    return ((top * (W - wy) + bottom * wy) / W) << shift;
}

template<const FieldLayout& L, size_t... Fields>
inline uint32_t FilterFields(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy,
                             std::index_sequence<Fields...>)
{
    // The fold ORs the fields, which occupy separate bits. It needs at least one field, since an
    // empty fold over | does not compile.
    return (FilterField<L, int(Fields)>(p00, p10, p01, p11, wx, wy) | ...);
}

template<const FieldLayout& L, int Layout>
void BilinearRowDedicated(const BlitPlan& plan, const BlitRowArgs& args)
{
    // Four 8-bit fields and nothing copied: every byte a channel.
    if constexpr (Layout == kBlitLayoutARGB8888)
    {
        if (ReduceHalfRowBytes4(plan, args))
            return;
    }
    else if constexpr (Layout == kBlitLayoutRGB888)
    {
        if (ReduceHalfRowBytes3(plan, args))
            return;
    }
    else if constexpr (L.bytes == 2)
    {
        // The 16-bit layouts share one halving routine, so it has to be told which one this is.
        if (ReduceHalfRow16(plan, args, Layout))
            return;
    }
    // Keeps only the top weightBits of a 16-bit fraction. With 5 bits, 0x8000 >> 11 is 16, half of
    // 32, while fractions below 0x800 become 0 and leave the left or upper pixel unblended.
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
        // Copied bits come from the upper left pixel of the four; for layouts with a zero
        // copiedMask this term vanishes.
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
    // There is no 2-byte case: the two layout tests that lead here accept only pixels of 1, 3 or 4
    // bytes.
    switch (bytesPerPixel)
    {
    case 1: return &BilinearRowWholeBytes<1>;
    case 3: return &BilinearRowWholeBytes<3>;
    case 4: return &BilinearRowWholeBytes<4>;
    default: return nullptr;
    }
}

BlitRowFunction GetDedicatedBilinearRow(int layout)
{
    // Each case must pair a field table with its own layout index, because the table drives the
    // loop while the index selects the halving routine. L8 and RGB332 have no field table and get
    // null.
    switch (layout)
    {
    case kBlitLayoutRGB565: return &BilinearRowDedicated<kRGB565Fields, kBlitLayoutRGB565>;
    case kBlitLayoutRGB888: return &BilinearRowDedicated<kRGB888Fields, kBlitLayoutRGB888>;
    case kBlitLayoutARGB1555: return &BilinearRowDedicated<kARGB1555Fields, kBlitLayoutARGB1555>;
    case kBlitLayoutARGB4444: return &BilinearRowDedicated<kARGB4444Fields, kBlitLayoutARGB4444>;
    case kBlitLayoutARGB8888: return &BilinearRowDedicated<kARGB8888Fields, kBlitLayoutARGB8888>;
    default: return nullptr;
    }
}
