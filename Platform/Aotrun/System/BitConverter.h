#pragma once
// System.BitConverter: numbers to and from their bytes, little-endian (the
// byte order of every platform the system runs on). Reads check the range:
// a start outside the array raises ArgumentOutOfRangeException, too few
// bytes after it ArgumentException; a null array ArgumentNullException.
// Thread: any.

#include "Platform/Aotrun/Array.h"

namespace System
{
class String;

struct BitConverter
{
    using Bytes = Aotrun::ArrayOf<uint8_t>;
    static constexpr bool IsLittleEndian = true;

    static Aotrun::Ref<Bytes> GetBytes(bool value);
    static Aotrun::Ref<Bytes> GetBytes(char16_t value);
    static Aotrun::Ref<Bytes> GetBytes(int16_t value);
    static Aotrun::Ref<Bytes> GetBytes(uint16_t value);
    static Aotrun::Ref<Bytes> GetBytes(int32_t value);
    static Aotrun::Ref<Bytes> GetBytes(uint32_t value);
    static Aotrun::Ref<Bytes> GetBytes(int64_t value);
    static Aotrun::Ref<Bytes> GetBytes(uint64_t value);
    static Aotrun::Ref<Bytes> GetBytes(float value);
    static Aotrun::Ref<Bytes> GetBytes(double value);

    static bool ToBoolean(Bytes* bytes, int32_t start);
    static char16_t ToChar(Bytes* bytes, int32_t start);
    static int16_t ToInt16(Bytes* bytes, int32_t start);
    static uint16_t ToUInt16(Bytes* bytes, int32_t start);
    static int32_t ToInt32(Bytes* bytes, int32_t start);
    static uint32_t ToUInt32(Bytes* bytes, int32_t start);
    static int64_t ToInt64(Bytes* bytes, int32_t start);
    static uint64_t ToUInt64(Bytes* bytes, int32_t start);
    static float ToSingle(Bytes* bytes, int32_t start);
    static double ToDouble(Bytes* bytes, int32_t start);
    // "01-AB-FF"; the empty string for no bytes.
    static Aotrun::Ref<String> ToString(Bytes* bytes);
    static Aotrun::Ref<String> ToString(Bytes* bytes, int32_t start, int32_t length);
    static int64_t DoubleToInt64Bits(double value);
    static double Int64BitsToDouble(int64_t value);
};
} // namespace System
