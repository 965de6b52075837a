/*
 * Holds a colour as floats and converts it to Vector4 wherever it needs comparing or hashing.
 * Blending and scaling treat alpha like the other channels. Neither limits its result, so values
 * outside 0 to 1 can be stored and passed on.
 */
#pragma once
// KeltoEngine.Color: four float channels, never clamped when stored.
// == and != go through the Vector4 form (approximate); Equals is exact.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector4.h"

namespace KeltoEngine
{
struct Color
{
    KELTO_VALUE_STRUCT(Color)
    KELTO_FIELD(public, float, r);
    KELTO_FIELD(public, float, g);
    KELTO_FIELD(public, float, b);
    KELTO_FIELD(public, float, a);

    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());

    Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Without an alpha the colour is opaque.
    constexpr Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}

    static constexpr Color get_red() { return Color(1, 0, 0, 1); }
    static constexpr Color get_green() { return Color(0, 1, 0, 1); }
    static constexpr Color get_blue() { return Color(0, 0, 1, 1); }
    static constexpr Color get_white() { return Color(1, 1, 1, 1); }
    static constexpr Color get_black() { return Color(0, 0, 0, 1); }
    // Not the pure (1, 1, 0): green is 235/255 and blue is 4/255.
    static constexpr Color get_yellow() { return Color(1, 0.921568632f, 0.0156862754f, 1); }
    static constexpr Color get_cyan() { return Color(0, 1, 1, 1); }
    static constexpr Color get_magenta() { return Color(1, 0, 1, 1); }
    static constexpr Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1); }
    static constexpr Color get_clear() { return Color(0, 0, 0, 0); }

    static Color Lerp(Color from, Color to, float t)
    {
        // Limits t so that the blend cannot run past either end: red from 0.2 to 0.6 at t = 3
        // gives 0.6, as at t = 1.
        t = Mathf::Clamp01(t);
        return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t);
    }
    // Implicit, so a Color can be passed wherever a Vector4 is taken.
    constexpr operator Vector4() const { return Vector4(r, g, b, a); }
};

// Alpha is scaled too: opaque white times 0.5 is half transparent grey.
inline Color operator*(Color c, float s) { return Color(c.r * s, c.g * s, c.b * s, c.a * s); }
inline bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }
inline bool operator!=(Color x, Color y) { return Vector4(x) != Vector4(y); }
} // namespace KeltoEngine
