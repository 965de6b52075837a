#pragma once
// Float to half-float conversion by table lookup, without a branch per value:
// a 256-entry table indexed by the float's biased exponent gives the half's
// exponent bits and the right shift that brings the mantissa to half
// precision. The conversion truncates toward zero (no rounding): magnitudes of
// 2^16 and above become infinity, magnitudes below 2^−24 zero (sign kept),
// infinities stay infinities. NaNs keep the top ten bits of their payload; a
// NaN whose top ten payload bits are all zero becomes the quiet NaN 0x7E00
// (with its sign) rather than an infinity.
//
// Thread safety: a table is built exactly once, by whichever thread converts
// first (or calls Build); building is serialized and published with release
// semantics, so any thread may convert at any time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct HalfConversionTable
{
    uint16_t base[256]; // half bits (exponent, leading bit of denormals) per biased float exponent
    uint8_t shift[256]; // right shift of the 23-bit float mantissa per biased float exponent
    std::atomic<uint8_t> initialized; // 1 once base and shift are complete

    // Fills both tables (once; later calls return at once) and sets initialized.
    void Build();
    bool IsBuilt() const { return initialized.load(std::memory_order_acquire) != 0; }
};

static_assert(sizeof(std::atomic<uint8_t>) == 1 && std::atomic<uint8_t>::is_always_lock_free);
static_assert(offsetof(HalfConversionTable, shift) == 512 && offsetof(HalfConversionTable, initialized) == 768);

// The process-wide table, zero-initialized; conversions build it on first use.
HalfConversionTable& GetHalfConversionTable();

inline void BuildHalfTables(HalfConversionTable& table) { table.Build(); }

// The conversion on an already built table.
inline uint16_t FloatToHalfBuilt(const HalfConversionTable& table, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    uint32_t half = table.base[exponent] | ((bits >> 16) & 0x8000) | (mantissa >> (table.shift[exponent] & 31));
    // A NaN whose payload does not reach the half's mantissa gets the quiet bit.
    half |= uint32_t(exponent == 0xFF && mantissa != 0 && (mantissa >> 13) == 0) << 9;
    return uint16_t(half);
}

inline uint16_t FloatToHalf(HalfConversionTable& table, float value)
{
    if (!table.IsBuilt())
        table.Build();
    return FloatToHalfBuilt(table, value);
}
inline uint16_t FloatToHalf(float value) { return FloatToHalf(GetHalfConversionTable(), value); }

// Converts count floats; count ≤ 0 does nothing. source and destination must
// not overlap.
void FloatArrayToHalf(HalfConversionTable& table, int count, const float* source, uint16_t* destination);
