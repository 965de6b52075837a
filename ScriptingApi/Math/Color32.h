/*
 * Stores a colour in bytes and converts implicitly both ways with the float Color, losing
 * precision on the way in.
 */
#pragma once
// KeltoEngine.Color32: four byte channels.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Color.h"

namespace KeltoEngine
{
struct Color32
{
    KELTO_VALUE_STRUCT(Color32)
    KELTO_FIELD(public, uint8_t, r);
    KELTO_FIELD(public, uint8_t, g);
    KELTO_FIELD(public, uint8_t, b);
    KELTO_FIELD(public, uint8_t, a);

    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());

    Color32() = default;
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Clamped to [0, 1], times 255, truncated; the low 8 bits kept.
    Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    // Divides by 255, so byte 255 becomes exactly 1 and byte 127 about 0.498.
    operator Color() const { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

    // The clamp keeps the product within 0 to 255: 0.5 gives 127.5 and so 127, while 2.0 gives
    // 255.
    static uint8_t ToByte(float channel) { return static_cast<uint8_t>(static_cast<int32_t>(Mathf::Clamp01(channel) * 255.0f)); }
};
} // namespace KeltoEngine
