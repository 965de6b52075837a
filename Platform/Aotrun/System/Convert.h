#pragma once
// System.Convert: conversions between the base types, invariant culture.
// Floating-point to integer conversions round half to even and raise
// OverflowException outside the target range; text conversions parse as
// Int32.Parse and Double.Parse do (a null text gives 0); objects convert by
// their boxed type (null gives 0, false or null), anything else raises
// InvalidCastException. Thread: any.

#include "Platform/Aotrun/Array.h"

namespace System
{
class String;

struct Convert
{
    using Bytes = Aotrun::ArrayOf<uint8_t>;

    static int32_t ToInt32(double value);
    static int32_t ToInt32(float value) { return ToInt32(static_cast<double>(value)); }
    static int32_t ToInt32(int64_t value);
    static int32_t ToInt32(bool value) { return value ? 1 : 0; }
    static int32_t ToInt32(String* text);
    // fromBase 2, 8, 10 or 16; 16 accepts an "0x" prefix. Other bases raise
    // ArgumentException.
    static int32_t ToInt32(String* text, int32_t fromBase);
    static int32_t ToInt32(Object* value);
    static int64_t ToInt64(double value);
    static int64_t ToInt64(String* text);
    static int64_t ToInt64(Object* value);
    static int16_t ToInt16(Object* value);
    static uint8_t ToByte(Object* value);
    static uint32_t ToUInt32(Object* value);
    static char16_t ToChar(Object* value);
    static float ToSingle(String* text);
    static float ToSingle(Object* value);
    static double ToDouble(String* text);
    static double ToDouble(Object* value);
    // "true"/"false" texts; numbers are true when not zero.
    static bool ToBoolean(String* text);
    static bool ToBoolean(Object* value);
    // The text form of value; "" for null.
    static Aotrun::Ref<String> ToString(Object* value);
    static Aotrun::Ref<String> ToString(int32_t value);
    static Aotrun::Ref<String> ToString(float value);
    static Aotrun::Ref<String> ToString(double value);
    static Aotrun::Ref<String> ToString(bool value);
    // toBase 2, 8, 10 or 16 (two's complement digits for negatives, lower
    // case for 16).
    static Aotrun::Ref<String> ToString(int32_t value, int32_t toBase);

    // Base64 with "=" padding and no line breaks.
    static Aotrun::Ref<String> ToBase64String(Bytes* bytes);
    static Aotrun::Ref<String> ToBase64String(Bytes* bytes, int32_t offset, int32_t length);
    // White space is skipped; a bad length or character raises
    // FormatException.
    static Aotrun::Ref<Bytes> FromBase64String(String* text);
};
} // namespace System
