#pragma once
// 8-bit RGBA colour. Read as one little-endian 32-bit word, r is the lowest
// byte and a the highest (the serialized form is that word, "rgba"). A plain
// value type: default construction leaves the fields unset.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct Color32
{
    uint8_t r, g, b, a;

    Color32() = default;
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // The packed word: r | g << 8 | b << 16 | a << 24.
    constexpr uint32_t AsUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    static constexpr Color32 FromUInt32(uint32_t packed)
    {
        return Color32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
    }

    bool operator==(const Color32& c) const { return AsUInt32() == c.AsUInt32(); }
    bool operator!=(const Color32& c) const { return !(*this == c); }
};

static_assert(sizeof(Color32) == 4 && offsetof(Color32, a) == 3);
static_assert(std::is_trivial_v<Color32> && std::is_standard_layout_v<Color32>);
