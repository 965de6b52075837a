#pragma once
// A plain scalar float-to-half conversion written straight from the rules of
// HalfConversionTable.h (truncation toward zero, overflow to infinity,
// underflow to signed zero, NaN payloads kept, quiet NaN when nothing of the
// payload is left). The tests and the benchmark check the table against it.

#include "Runtime/Core/Math/MathUtility.h"

inline uint16_t ReferenceFloatToHalf(float value)
{
    const uint32_t bits = FloatAsBits(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent == 0xFF)
    {
        if (mantissa == 0)
            return sign | 0x7C00;
        const uint16_t payload = uint16_t(mantissa >> 13);
        return sign | 0x7C00 | (payload != 0 ? payload : 0x0200);
    }
    const int e = int(exponent) - 127;
    if (e > 15)
        return sign | 0x7C00;
    if (e >= -14)
        return uint16_t(sign | ((e + 15) << 10) | (mantissa >> 13));
    if (e >= -24)
        return uint16_t(sign | ((0x800000u | mantissa) >> (-e - 1))); // a denormal in units of 2^−24
    return sign;
}
