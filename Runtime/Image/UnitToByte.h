#pragma once
// A colour channel in 0..1 to a byte: below 0 (or not a number) gives 0,
// above 1 gives 255, otherwise rounded to nearest.

#include <cstdint>

inline uint8_t UnitFloatToByte(float f)
{
    if (!(f >= 0.0f))
        return 0;
    if (f > 1.0f)
        return 255;
    return uint8_t(f * 255.0f + 0.5f);
}
