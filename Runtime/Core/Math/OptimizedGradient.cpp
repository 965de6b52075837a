/*
 * Blends a gradient's keys in integer arithmetic and bakes the result into a table. The build
 * gathers colour and alpha times, drops repeats, sorts the rest and samples the blend at each, so
 * the table matches direct evaluation at its keys. The blend searches colour and alpha segments
 * separately, then packs the channels.
 */
#include "Runtime/Core/Math/OptimizedGradient.h"

#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>

namespace
{
// Interpolation fraction 0…256 of time within [from, to].
int32_t KeyFraction(uint32_t time, uint32_t from, uint32_t to)
{
    // Coinciding keys would divide by zero, hence a span of 1. The largest product, 65535 * 65536,
    // still fits 32 bits. Time 100 in [0, 200] gives 32768, then 128.
    const uint32_t span = to == from ? 1u : to - from;
    return int32_t(((time - from) * 65536u) / span) >> 8;
}

uint32_t ClampTime(uint32_t time, uint32_t lo, uint32_t hi)
{
    return time < lo ? lo : (time > hi ? hi : time);
}

int ClampKeyCount(int count)
{
    return count < 1 ? 1 : (count > Gradient::kMaxKeys ? Gradient::kMaxKeys : count);
}

// Channel arithmetic as signed 32-bit words with wrap-around.
inline int32_t Wrap(int64_t value)
{
    return int32_t(uint32_t(uint64_t(value)));
}
} // namespace

uint32_t EvaluateGradientPacked(const Gradient& gradient, uint32_t time)
{
    const int colorKeys = ClampKeyCount(gradient.m_NumColorKeys);
    const int alphaKeys = ClampKeyCount(gradient.m_NumAlphaKeys);
    const uint16_t* ctime = gradient.m_ColorTimes;
    const uint16_t* atime = gradient.m_AlphaTimes;

    // Colour: red and blue, then green and a provisional alpha, two
    // channels per word.
    int32_t rb = 0x00FF00FF;
    int32_t ga = int32_t(0xFF00FF00u);
    const uint32_t tc = ClampTime(time, ctime[0], ctime[colorKeys - 1]);
    for (int r = 1; r < colorKeys; ++r)
    {
        if (ctime[r] < tc)
            continue;
        const int o = r - 1;
        const int32_t frac = KeyFraction(tc, ctime[o], ctime[r]);
        const uint32_t a = gradient.m_Keys[o].AsUInt32();
        const uint32_t b = gradient.m_Keys[r].AsUInt32();
        const int32_t loA = int32_t(a & 0x00FF00FFu), loB = int32_t(b & 0x00FF00FFu);
        const int32_t loA8 = int32_t((a >> 8) & 0x00FF00FFu), loB8 = int32_t((b >> 8) & 0x00FF00FFu);
        // Red and blue share one multiplication. From 0 to 0x00FF00FF at 128 the sum is
        // 0x007F807F: both channels read 0x7F, and the stray 0x80 between them is masked off when
        // packing.
        rb = Wrap(int64_t(loA) + (Wrap(int64_t(loB - loA) * frac) >> 8));
        // The differences sit 8 bits low, so multiplying by the 0…256 fraction puts them back in
        // place without a shift.
        ga = Wrap(int64_t(a & 0xFF00FF00u) + int64_t(frac) * (loB8 - loA8));
        break;
    }
    uint32_t alpha = (uint32_t(ga) >> 24) & 0xFF;

    const uint32_t ta = ClampTime(time, atime[0], atime[alphaKeys - 1]);
    for (int s = 1; s < alphaKeys; ++s)
    {
        // The clamp to the last key's time guarantees a match when ascending keys number two or
        // more.
        if (atime[s] < ta)
            continue;
        const int32_t frac = KeyFraction(ta, atime[s - 1], atime[s]);
        const int32_t a0 = gradient.m_Keys[s - 1].a;
        const int32_t a1 = gradient.m_Keys[s].a;
        alpha = uint32_t(a0 + (((a1 - a0) * frac) >> 8)) & 0xFF;
        break;
    }

    const uint32_t red = uint32_t(rb) & 0xFF;
    const uint32_t blue = (uint32_t(rb) >> 16) & 0xFF;
    const uint32_t green = (uint32_t(ga) >> 8) & 0xFF;
    return red | (green << 8) | (blue << 16) | (alpha << 24);
}

uint32_t QuantizeGradientTime(float t)
{
    if (!(t > 0.0f))
        return 0u; // NaN too
    if (t > 1.0f)
        return 65535u;
    return uint32_t(t * 65535.0f + 0.5f);
}

void OptimizedGradient::Build(const Gradient& gradient)
{
    const int colorKeys = ClampKeyCount(gradient.m_NumColorKeys);
    const int alphaKeys = ClampKeyCount(gradient.m_NumAlphaKeys);
    const uint16_t* ctime = gradient.m_ColorTimes;
    const uint16_t* atime = gradient.m_AlphaTimes;

    uint32_t merged[kMaxKeys];
    int n = 0;
    for (int i = 0; i < colorKeys; ++i)
        merged[n++] = ctime[i];
    for (int i = 0; i < alphaKeys; ++i)
        merged[n++] = atime[i];

    for (int i = 0; i < n - 1; ++i)
    {
        int j = i + 1;
        while (j < n)
        {
            // The last entry replaces a duplicate, so j stays put to test it; this breaks the
            // order, hence the sort afterwards.
            if (merged[j] == merged[i])
            {
                --n;
                std::swap(merged[j], merged[n]);
            }
            else
                ++j;
        }
    }
    std::sort(merged, merged + n);

    for (int k = 0; k < n; ++k)
    {
        const uint32_t time = merged[k];
        colors[k] = EvaluateGradientPacked(gradient, QuantizeGradientTime(float(time) / 65535.0f));
        times[k] = time;
    }

    count = uint32_t(n);
    for (int k = 1; k < n; ++k)
    {
        const uint32_t step = std::max<uint32_t>(merged[k] - merged[k - 1], 1u);
        // Entry 0 has no preceding segment and stays unset. A step of 65535 gives 256 + 1 = 257;
        // without the added 1, step * rcp would fall short of 2^24.
        rcp[k] = 16777216u / step + 1u;
    }
}
