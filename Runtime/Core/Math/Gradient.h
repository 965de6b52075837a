#pragma once
// A colour that varies over a normalized time 0…1: up to eight colour keys
// and, independently, up to eight alpha keys, stored as 8-bit colours and
// 16-bit times (0 = 0.0, 65535 = 1.0). Colour key i uses the r, g, b bytes of
// m_Keys[i]; alpha key i uses its a byte. Keys in use are sorted by time;
// slots beyond the counts are ignored. Holds no resources.

#include "Runtime/Core/Math/Color32.h"

#include <cstdint>

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Two colour and two alpha keys, white and opaque, at times 0 and 65535;
    // every other slot zero.
    Gradient();

    // Repairs key counts read from outside data: a count below 2 becomes 2
    // with key 1 copying key 0 (its r, g, b for colour, its a for alpha) and
    // the two times set to 0 and 65535; a count above 8 becomes 8.
    void ValidateKeyCounts();

    Color32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

static_assert(sizeof(Gradient) == 66);
