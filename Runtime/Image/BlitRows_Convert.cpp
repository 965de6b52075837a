// Row routines of the integer blitter that copy or convert pixels, with
// nearest scaling or without.
#include "Runtime/Image/BlitPlan_Local.h"

#include <bit>
#include <cstddef>

namespace
{
template<int Bytes>
void ScaleRowNearest(const BlitPlan&, const BlitRowArgs& args)
{
    int64_t x = args.xStart;
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, x += args.xStep, to += Bytes)
        std::memcpy(to, args.source + (x >> 16) * Bytes, Bytes);
}

template<bool Scale, int SourceBytes>
inline const uint8_t* SourcePixel(const BlitRowArgs& args, int32_t k)
{
    if constexpr (Scale)
        return args.source + ((args.xStart + int64_t(k) * args.xStep) >> 16) * SourceBytes;
    else
        return args.source + ptrdiff_t(k) * SourceBytes;
}

template<int SourceBytes, int DestinationBytes, bool Intensity, bool Scale>
void ConvertRowGeneral(const BlitPlan& plan, const BlitRowArgs& args)
{
    const uint8_t(*weights)[3] = GetLuminanceWeights();
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, to += DestinationBytes)
    {
        const uint32_t p = ReadBlitPixel<SourceBytes>(SourcePixel<Scale, SourceBytes>(args, k));
        uint32_t out;
        if constexpr (Intensity)
        {
            const uint32_t luminance =
                weights[plan.red.Apply(p)][2] + weights[plan.green.Apply(p)][1] + weights[plan.blue.Apply(p)][0];
            out = plan.luminanceOut.Apply(luminance) | plan.alpha.Apply(p) | plan.alphaFill;
        }
        else
        {
            out = plan.red.Apply(p) | plan.green.Apply(p) | plan.blue.Apply(p) | plan.alpha.Apply(p) | plan.alphaFill;
        }
        WriteBlitPixel<DestinationBytes>(to, out);
    }
}

// The masks of the known layouts, for the dedicated routines.
struct LayoutMasks
{
    int bytes;
    uint32_t red, green, blue, alpha;
};
constexpr LayoutMasks kLayoutMasks[kBlitKnownLayoutCount] = {
    {1, 0, 0, 0xFF, 0},                          // L8 (no dedicated routines)
    {1, 0xE0, 0x1C, 0x3, 0},                     // RGB332
    {2, 0xF800, 0x7E0, 0x1F, 0},                 // RGB565
    {3, 0xFF0000, 0xFF00, 0xFF, 0},              // RGB888
    {2, 0x7C00, 0x3E0, 0x1F, 0x8000},            // ARGB1555
    {2, 0xF00, 0xF0, 0xF, 0xF000},               // ARGB4444
    {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},    // ARGB8888
};

constexpr int TopBit(uint32_t mask) { return int(std::bit_width(mask)) - 1; }

// ((p >> right) << left) & m with the shifts known at compile time.
template<uint32_t SourceMask, uint32_t DestinationMask>
constexpr uint32_t MoveChannel(uint32_t p)
{
    if constexpr (SourceMask == 0 || DestinationMask == 0)
        return 0;
    else
    {
        constexpr int d = TopBit(DestinationMask) - TopBit(SourceMask);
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
    if constexpr (d.alpha != 0)
    {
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

template<int Source, int Destination, bool Scale>
void ConvertRowDedicated(const BlitPlan&, const BlitRowArgs& args)
{
    constexpr int sourceBytes = kLayoutMasks[Source].bytes;
    constexpr int destinationBytes = kLayoutMasks[Destination].bytes;
    uint8_t* to = args.destination;
    for (int32_t k = 0; k < args.count; ++k, to += destinationBytes)
    {
        const uint32_t p = ReadBlitPixel<sourceBytes>(SourcePixel<Scale, sourceBytes>(args, k));
        WriteBlitPixel<destinationBytes>(to, ConvertKnownPixel<Source, Destination>(p));
    }
}

template<int Source, int Destination>
BlitRowFunction DedicatedPair(bool scale)
{
    if constexpr (Source == Destination)
        return nullptr;
    else
        return scale ? &ConvertRowDedicated<Source, Destination, true> : &ConvertRowDedicated<Source, Destination, false>;
}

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
