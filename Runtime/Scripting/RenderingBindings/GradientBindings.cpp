// Internal calls of KeltoEngine.Gradient over the native gradient its "m_Ptr"
// field holds: creation and release, keys in and out, and evaluation. Keys
// are stored as the engine stores them (8-bit colours, 16-bit times), so a
// script reads back what the particle colours and serialized fields see.
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>
#include <cmath>

namespace
{
// The managed key records (colour then time; alpha then time).
struct ScriptGradientColorKey
{
    // SetKeys ignores this colour's alpha, and Gradient_Get_ColorKeys fills it with 1; opacity
    // travels in the alpha keys.
    ColorRGBA color;
    float time;
};
// Script arrays are read and written in place through this struct, so its size must equal the
// managed element's: four colour floats (16 bytes) and the time (4).
static_assert(sizeof(ScriptGradientColorKey) == 20);
struct ScriptGradientAlphaKey
{
    float alpha;
    float time;
};
static_assert(sizeof(ScriptGradientAlphaKey) == 8);

// Raises when the object holds no record, that is before Init or after Cleanup, so the calls below
// use the reference without a test of their own.
Gradient& GradientOf(ScriptingObjectPtr self) { return NativeRecordOf<Gradient>(self); }

// Rounds to the nearest of 255 steps: 0.5 becomes 127.5 + 0.5 = 128, which reads back as 128 /
// 255, about 0.502.
uint8_t GradientByte(float value)
{
    // NaN needs its own test: its comparisons are all false, so clamp would pass it through, and
    // converting NaN to an integer is undefined.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// The same rounding on a finer scale: 0.5 becomes 32767.5 + 0.5 = 32768, and 1 becomes 65535.5,
// which truncates to 65535 and so still fits.
uint16_t GradientTime(float time)
{
    const float clamped = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, 1.0f);
    return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
}

// Key k's value of a channel where the key set has count keys at times.
// Linear between the neighbouring keys, the end keys' value outside them; a
// zero-length step takes the later key.
template<class Value>
float EvaluateGradientChannel(const uint16_t* times, int count, float t, Value value)
{
    // Reads the first time whatever count is, so the caller must supply at least one key;
    // Gradient_Evaluate clamps its counts for this.
    const float first = times[0] / 65535.0f;
    if (count < 2 || t <= first)
        return value(0);
    // Looks for the first key at or after t. With times 0, 32768 and 65535 and t = 0.75, key 1
    // (about 0.5) is passed over and key 2 ends the segment, giving f of about 0.5.
    for (int k = 1; k < count; ++k)
    {
        const float to = times[k] / 65535.0f;
        if (t > to)
            continue;
        const float from = times[k - 1] / 65535.0f;
        if (to <= from)
            return value(k);
        // Here t lies after key k - 1 and no later than key k, so f is above 0 and at most 1; a t
        // exactly on key k gives f = 1 and that key's value.
        const float f = (t - from) / (to - from);
        return value(k - 1) + (value(k) - value(k - 1)) * f;
    }
    return value(count - 1);
}

// Calling it again on the same object frees the earlier record before the new one is stored.
void Gradient_Init(ScriptingObjectPtr self) { CreateNativeRecord<Gradient>(self); }
void Gradient_Cleanup(ScriptingObjectPtr self) { ReleaseNativeRecord<Gradient>(self); }

// More than eight keys of a kind raise ArgumentException; the keys are stored
// sorted by time (equal times keep their order), and a set of fewer than two
// is repaired as the engine repairs loaded gradients.
void Gradient_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys)
{
    Gradient& gradient = GradientOf(self);
    const int32_t colorCount = GetScriptingArrayLength(colorKeys);
    const int32_t alphaCount = GetScriptingArrayLength(alphaKeys);
    // Has to come before the copies below, because each stack buffer has room for kMaxKeys entries
    // only.
    if (colorCount > Gradient::kMaxKeys || alphaCount > Gradient::kMaxKeys)
        RaiseArgumentException("A gradient can hold at most %d colour keys and %d alpha keys", Gradient::kMaxKeys,
                               Gradient::kMaxKeys);
    // Sorting works on these copies, so the script's own arrays keep their order.
    ScriptGradientColorKey colors[Gradient::kMaxKeys];
    ScriptGradientAlphaKey alphas[Gradient::kMaxKeys];
    for (int32_t i = 0; i < colorCount; ++i)
        colors[i] = *GetScriptingArrayElementPtr<ScriptGradientColorKey>(colorKeys, i);
    for (int32_t i = 0; i < alphaCount; ++i)
        alphas[i] = *GetScriptingArrayElementPtr<ScriptGradientAlphaKey>(alphaKeys, i);
    // Sorted on the float times, before rounding. Two keys closer than one 16-bit step may end up
    // with the same stored time but still keep their order.
    std::stable_sort(colors, colors + colorCount, [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphas, alphas + alphaCount, [](const auto& a, const auto& b) { return a.time < b.time; });

    // Built aside and assigned whole at the end, so keys of the previous set don't linger in slots
    // the new set leaves unused.
    Gradient fresh;
    // Colour and alpha keys share m_Keys but not their times: slot i holds the rgb of colour key i
    // and the alpha of alpha key i, which may lie at different times. With 2 colour and 3 alpha
    // keys, slot 2 gets only its alpha here.
    for (int32_t i = 0; i < colorCount; ++i)
    {
        fresh.m_Keys[i].r = GradientByte(colors[i].color.r);
        fresh.m_Keys[i].g = GradientByte(colors[i].color.g);
        fresh.m_Keys[i].b = GradientByte(colors[i].color.b);
        fresh.m_ColorTimes[i] = GradientTime(colors[i].time);
    }
    for (int32_t i = 0; i < alphaCount; ++i)
    {
        fresh.m_Keys[i].a = GradientByte(alphas[i].alpha);
        fresh.m_AlphaTimes[i] = GradientTime(alphas[i].time);
    }
    // For an empty array the count stays as a new Gradient has it.
    if (colorCount > 0)
        fresh.m_NumColorKeys = static_cast<uint8_t>(colorCount);
    if (alphaCount > 0)
        fresh.m_NumAlphaKeys = static_cast<uint8_t>(alphaCount);
    // Runs after both counts are set, since it works on them, and before the result reaches the
    // script's gradient.
    fresh.ValidateKeyCounts();
    gradient = fresh;
}

ScriptingArrayPtr Gradient_Get_ColorKeys(ScriptingObjectPtr self)
{
    const Gradient& gradient = GradientOf(self);
    // The stored count is a byte and could exceed the key array, so it is capped before it is used
    // as an index limit.
    const int32_t count = std::min<int32_t>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    ScriptingArrayPtr array = NewEngineValueArray("GradientColorKey", sizeof(ScriptGradientColorKey), count);
    // The array is null when the engine class can't be found; the loop then writes nothing and
    // null is returned.
    for (int32_t i = 0; array && i < count; ++i)
    {
        const Color32 key = gradient.m_Keys[i];
        *GetScriptingArrayElementPtr<ScriptGradientColorKey>(array, i) = {
            ColorRGBA(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, 1.0f), gradient.m_ColorTimes[i] / 65535.0f};
    }
    return array;
}

// Reads the alpha of the same slots whose rgb Gradient_Get_ColorKeys returns, but with the alpha
// count and alpha times.
ScriptingArrayPtr Gradient_Get_AlphaKeys(ScriptingObjectPtr self)
{
    const Gradient& gradient = GradientOf(self);
    const int32_t count = std::min<int32_t>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    ScriptingArrayPtr array = NewEngineValueArray("GradientAlphaKey", sizeof(ScriptGradientAlphaKey), count);
    for (int32_t i = 0; array && i < count; ++i)
        *GetScriptingArrayElementPtr<ScriptGradientAlphaKey>(array, i) = {gradient.m_Keys[i].a / 255.0f,
                                                                          gradient.m_AlphaTimes[i] / 65535.0f};
    return array;
}

ColorRGBA Gradient_Evaluate(ScriptingObjectPtr self, float time)
{
    const Gradient& gradient = GradientOf(self);
    const float t = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, 1.0f);
    // The lower limit of 1 keeps EvaluateGradientChannel's rule that a first key exists; the upper
    // one keeps it inside the arrays.
    const int colorCount = std::clamp<int>(gradient.m_NumColorKeys, 1, Gradient::kMaxKeys);
    const int alphaCount = std::clamp<int>(gradient.m_NumAlphaKeys, 1, Gradient::kMaxKeys);
    const Color32* keys = gradient.m_Keys;
    // Bytes become floats before blending, so the result isn't rounded to 8 bits: red 0 at time 0
    // and 255 at time 1 give 0.25 at t = 0.25.
    auto channel = [&](int count, const uint16_t* times, auto byteOf) {
        return EvaluateGradientChannel(times, count, t, [&](int k) { return byteOf(keys[k]) / 255.0f; });
    };
    // Red, green and blue follow the colour times; alpha is interpolated separately over its own
    // times and count.
    return ColorRGBA(channel(colorCount, gradient.m_ColorTimes, [](Color32 c) { return c.r; }),
                     channel(colorCount, gradient.m_ColorTimes, [](Color32 c) { return c.g; }),
                     channel(colorCount, gradient.m_ColorTimes, [](Color32 c) { return c.b; }),
                     channel(alphaCount, gradient.m_AlphaTimes, [](Color32 c) { return c.a; }));
}
} // namespace

// Each name must match the managed method's, and each function's parameters and result the managed
// declaration.
void RegisterGradientBindings()
{
    RegisterRenderingCall("KeltoEngine.Gradient::Init", &Gradient_Init);
    RegisterRenderingCall("KeltoEngine.Gradient::Cleanup", &Gradient_Cleanup);
    RegisterRenderingCall("KeltoEngine.Gradient::SetKeys", &Gradient_SetKeys);
    RegisterRenderingCall("KeltoEngine.Gradient::get_colorKeys", &Gradient_Get_ColorKeys);
    RegisterRenderingCall("KeltoEngine.Gradient::get_alphaKeys", &Gradient_Get_AlphaKeys);
    RegisterRenderingCall("KeltoEngine.Gradient::Evaluate", &Gradient_Evaluate);
}
