#pragma once
// The blitter's arithmetic written pixel by pixel, straight from the rules,
// for the tests to hold the row routines (scalar and vector) against.

#include "Runtime/Image/PixelFormat.h"
#include "Runtime/Image/TextureFormat.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace BlitReference
{
inline PixelFormat Tex(int32_t format) { return GetPixelFormatForTextureFormat(format); }
// A known layout that no texture format has.
inline const PixelFormat kARGB1555 = MakeMaskPixelFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000, kPixelFormatInteger);

// One pixel converted by the mask rule: each channel's top bits aligned,
// widened with zeros or narrowed by truncation; a missing source alpha is
// opaque. With replicateAlpha (the dedicated pairs of known layouts) a
// narrower alpha is widened by repeating its bits.
inline uint32_t ConvertPixel(uint32_t p, const PixelFormat& s, const PixelFormat& d, bool replicateAlpha)
{
    const auto move = [](uint32_t value, uint32_t from, uint32_t to) -> uint32_t {
        if (from == 0 || to == 0)
            return 0;
        const int shift = int(std::bit_width(to)) - int(std::bit_width(from));
        const uint32_t bits = value & from;
        return (shift >= 0 ? bits << shift : bits >> -shift) & to;
    };
    uint32_t out = move(p, s.redMask, d.redMask) | move(p, s.greenMask, d.greenMask) | move(p, s.blueMask, d.blueMask);
    if (d.alphaMask && !s.alphaMask)
        return out | d.alphaMask;
    const int sw = std::popcount(s.alphaMask), dw = std::popcount(d.alphaMask);
    if (replicateAlpha && d.alphaMask && sw < dw)
    {
        const uint32_t v = (p & s.alphaMask) >> std::countr_zero(s.alphaMask);
        uint32_t repeated = 0;
        int bits = 0;
        for (; bits < dw; bits += sw)
            repeated = (repeated << sw) | v;
        return out | ((repeated >> (bits - dw)) << std::countr_zero(d.alphaMask));
    }
    return out | move(p, s.alphaMask, d.alphaMask);
}

inline uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

inline void WritePixel(uint8_t* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// How a layout's halving reduction filters: each field (a mask) with
// weights of W = 1 << weightBits; copied bits come from the top-left pixel.
struct HalvingRule
{
    std::vector<uint32_t> fields;
    int weightBits = 16;
    uint32_t copied = 0;
};

// The 2:1 reduction of a (2 dw) x (2 dh) image: every sample halfway
// between two columns and two rows, each stage truncating.
inline std::vector<uint8_t> Halve(const HalvingRule& rule, int bytes, const std::vector<uint8_t>& source,
                                  int sourceRowBytes, int dw, int dh)
{
    const uint32_t W = 1u << rule.weightBits, w = W / 2;
    std::vector<uint8_t> out(size_t(dw) * dh * bytes);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
        {
            const uint8_t* top = &source[size_t(2 * y) * sourceRowBytes + size_t(2 * x) * bytes];
            const uint8_t* bottom = top + sourceRowBytes;
            const uint32_t p00 = ReadPixel(top, bytes), p10 = ReadPixel(top + bytes, bytes);
            const uint32_t p01 = ReadPixel(bottom, bytes), p11 = ReadPixel(bottom + bytes, bytes);
            uint32_t v = p00 & rule.copied;
            for (const uint32_t mask : rule.fields)
            {
                const int shift = std::countr_zero(mask);
                const auto f = [mask, shift](uint32_t p) { return uint64_t((p & mask) >> shift); };
                const uint64_t upper = (f(p00) * (W - w) + f(p10) * w) / W;
                const uint64_t lower = (f(p01) * (W - w) + f(p11) * w) / W;
                v |= uint32_t((upper * (W - w) + lower * w) / W) << shift;
            }
            WritePixel(&out[(size_t(y) * dw + x) * bytes], bytes, v);
        }
    return out;
}
} // namespace BlitReference
