#pragma once
// The integer blitter's plan and row routines (textures area only).

#include "Runtime/Image/PixelFormat.h"

#include <cstdint>
#include <cstring>

struct BlitPlan;

// What a row routine gets for one destination row. Positions are 16.16 fixed
// point; the source index of destination pixel k is (xStart + k xStep) >> 16.
struct BlitRowArgs
{
    uint8_t* destination = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* nextSource = nullptr; // bilinear only: the row below (or the same row at the end)
    int32_t count = 0;                   // destination pixels
    int64_t xStart = 0;                  // scaling only
    int64_t xStep = 0;
    uint32_t yFraction = 0;              // bilinear only: low 16 bits of the row position
    int32_t lastSourceColumn = 0;        // bilinear only: the right-hand neighbour stops here
};

using BlitRowFunction = void (*)(const BlitPlan& plan, const BlitRowArgs& args);

enum BlitKind : int
{
    kBlitKindScale = 1,        // equal layouts, nearest
    kBlitKindConvert = 2,
    kBlitKindConvertScale = 3, // nearest
    kBlitKindBilinear = 5,     // equal layouts
};

// ((p >> right) << left) & mask; all zero contributes nothing.
struct BlitChannelMap
{
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t mask = 0;

    uint32_t Apply(uint32_t p) const { return ((p >> right) << left) & mask; }
    // The way back onto the source mask (bilinear: 8-bit value to channel).
    uint32_t Reverse(uint32_t v, uint32_t sourceMask) const { return ((v >> left) << right) & sourceMask; }
};

// How far the row routines may use vector instructions. Every level writes
// the same bytes; the lower ones are the paths of targets without them.
enum BlitVectorLevel : int
{
    kBlitVectorNone = 0, // scalar code only
    kBlitVectorSse2 = 1, // SSE2 (the x86-64 baseline)
    kBlitVectorBest = 2, // SSE2 and AVX2 where the processor has it
};

// The level later plans take (all threads); returns the previous one.
int SetBlitVectorLevel(int level);

struct BlitPlan
{
    int kind = 0;
    int vector = kBlitVectorBest;
    PixelFormat destination;
    PixelFormat source;
    BlitChannelMap red, green, blue, alpha, luminanceOut;
    uint32_t alphaFill = 0;
    BlitRowFunction row = nullptr;
};

// Indices of the known integer layouts, in lookup order; -1 none.
enum BlitKnownLayout : int
{
    kBlitLayoutNone = -1,
    kBlitLayoutL8 = 0,
    kBlitLayoutRGB332 = 1,
    kBlitLayoutRGB565 = 2,
    kBlitLayoutRGB888 = 3,   // the layout of BGR24
    kBlitLayoutARGB1555 = 4,
    kBlitLayoutARGB4444 = 5,
    kBlitLayoutARGB8888 = 6, // the layout of BGRA32
    kBlitKnownLayoutCount = 7,
};

int FindKnownBlitLayout(const PixelFormat& format);
const PixelFormat& GetKnownBlitLayout(int index);

// Fills plan for the two layouts and kind. A layout of more than 32 bits
// per pixel leaves it without routine.
void BuildBlitPlan(BlitPlan& plan, const PixelFormat& destination, const PixelFormat& source, int kind);
// The map moving source mask s onto destination mask m (top bits aligned).
BlitChannelMap MakeBlitChannelMap(uint32_t sourceMask, uint8_t sourceTop, uint32_t destinationMask,
                                  uint8_t destinationTop);

// Luminance weights per 8-bit value: [0] blue, [1] green, [2] red.
const uint8_t (*GetLuminanceWeights())[3];
void InitLuminanceWeights();

// The row routines (BlitRows_*.cpp).
BlitRowFunction GetScaleRow(int bytesPerPixel);
BlitRowFunction GetGeneralConvertRow(int sourceBytes, int destinationBytes, bool intensityDestination, bool scale);
BlitRowFunction GetDedicatedConvertRow(int sourceLayout, int destinationLayout, bool scale);
BlitRowFunction GetGeneralBilinearRow(int bytesPerPixel, bool intensity);
BlitRowFunction GetDedicatedBilinearRow(int layout);
// The general bilinear rule for 3- and 4-byte mask layouts whose channels
// are each one whole byte and fill the pixel, and for the 1-byte layouts of
// IsSingleWholeByteLayout (same results, byte by byte).
BlitRowFunction GetWholeByteBilinearRow(int bytesPerPixel);
// True for such layouts.
bool HasOnlyWholeByteChannels(const PixelFormat& format);
// True for 1-byte layouts whose only channel is the whole byte (Alpha8, L8):
// the general rule filters that byte alone.
bool IsSingleWholeByteLayout(const PixelFormat& format);
// Halving rows (the source twice the destination's size, BlitRows_Halve.cpp):
// the 16-bit dedicated layouts (RGB565, ARGB1555, ARGB4444) and pixels of 1,
// 3 or 4 bytes whose every channel is a whole byte. Each writes the row and
// returns true, or returns false when the row is not such a reduction.
bool ReduceHalfRow16(const BlitPlan& plan, const BlitRowArgs& args, int layout);
bool ReduceHalfRowBytes1(const BlitPlan& plan, const BlitRowArgs& args);
bool ReduceHalfRowBytes3(const BlitPlan& plan, const BlitRowArgs& args);
bool ReduceHalfRowBytes4(const BlitPlan& plan, const BlitRowArgs& args);

// Little-endian pixels of 1 to 4 bytes.
template<int Bytes>
inline uint32_t ReadBlitPixel(const uint8_t* p)
{
    if constexpr (Bytes == 1)
        return p[0];
    else if constexpr (Bytes == 2)
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    else if constexpr (Bytes == 3)
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template<int Bytes>
inline void WriteBlitPixel(uint8_t* p, uint32_t v)
{
    if constexpr (Bytes == 1)
        p[0] = uint8_t(v);
    else if constexpr (Bytes == 2)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
    else if constexpr (Bytes == 3)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    else
        std::memcpy(p, &v, 4);
}
