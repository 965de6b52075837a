// System.BitConverter.
#include "Platform/Aotrun/System/BitConverter.h"

#include "Platform/Aotrun/String.h"

#include <cstring>
#include <string>

namespace System
{
namespace
{
// Copies the value's memory image into a new array of sizeof(T) bytes, in the machine's byte
// order. On a little-endian machine the int32 0x01020304 becomes 04 03 02 01.
template<class T>
BitConverter::Bytes* BytesOf(T value)
{
    BitConverter::Bytes* bytes = BitConverter::Bytes::New(static_cast<int32_t>(sizeof(T)));
    std::memcpy(bytes->Data(), &value, sizeof(T));
    return bytes;
}

// Reads sizeof(T) bytes beginning at start. The checks run in a fixed order, null, then start,
// then remaining room, and each raises its own exception type.
template<class T>
T Read(BitConverter::Bytes* bytes, int32_t start)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("value");
    if (start < 0 || start >= bytes->Length())
        Aotrun::RaiseArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the "
                                                      "size of the collection.");
    // Subtracting the size keeps the test free of overflow. An int32 read from 8 bytes may start
    // at 4 at the latest, so 5 raises; with only 2 bytes the limit is -2 and every start raises.
    if (start > bytes->Length() - static_cast<int32_t>(sizeof(T)))
        Aotrun::RaiseArgument("Destination array is not long enough to copy all the items in the collection. Check "
                              "array index and length.");
    T value;
    // start may be any offset, so the bytes can be misaligned for T. memcpy copes with that, where
    // dereferencing a cast pointer would not be valid.
    std::memcpy(&value, bytes->Data() + start, sizeof(T));
    return value;
}
} // namespace

// Goes through uint8_t so that the result is one byte holding exactly 1 or 0, whatever the size of
// bool.
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(bool value) { return BytesOf<uint8_t>(value ? 1 : 0); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(char16_t value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(int16_t value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(uint16_t value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(int32_t value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(uint32_t value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(int64_t value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(uint64_t value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(float value) { return BytesOf(value); }
Aotrun::Ref<BitConverter::Bytes> BitConverter::GetBytes(double value) { return BytesOf(value); }

// Any non-zero byte counts as true, not just the 1 that GetBytes writes. Reading a uint8_t first
// avoids loading an arbitrary byte into a bool.
bool BitConverter::ToBoolean(Bytes* bytes, int32_t start) { return Read<uint8_t>(bytes, start) != 0; }
char16_t BitConverter::ToChar(Bytes* bytes, int32_t start) { return Read<char16_t>(bytes, start); }
int16_t BitConverter::ToInt16(Bytes* bytes, int32_t start) { return Read<int16_t>(bytes, start); }
uint16_t BitConverter::ToUInt16(Bytes* bytes, int32_t start) { return Read<uint16_t>(bytes, start); }
int32_t BitConverter::ToInt32(Bytes* bytes, int32_t start) { return Read<int32_t>(bytes, start); }
uint32_t BitConverter::ToUInt32(Bytes* bytes, int32_t start) { return Read<uint32_t>(bytes, start); }
int64_t BitConverter::ToInt64(Bytes* bytes, int32_t start) { return Read<int64_t>(bytes, start); }
uint64_t BitConverter::ToUInt64(Bytes* bytes, int32_t start) { return Read<uint64_t>(bytes, start); }
float BitConverter::ToSingle(Bytes* bytes, int32_t start) { return Read<float>(bytes, start); }
double BitConverter::ToDouble(Bytes* bytes, int32_t start) { return Read<double>(bytes, start); }

Aotrun::Ref<String> BitConverter::ToString(Bytes* bytes)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("value");
    return ToString(bytes, 0, bytes->Length());
}

// Formats length bytes from start as upper-case hex pairs joined by dashes. The one-argument
// overload passes the whole array.
Aotrun::Ref<String> BitConverter::ToString(Bytes* bytes, int32_t start, int32_t length)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("value");
    // A start equal to the array's length is accepted only for an empty array, so that ToString of
    // no bytes works. With 4 bytes, start 4 and length 0 raises for startIndex, while start 2 and
    // length 3 raises for length since 2 > 1.
    if (start < 0 || length < 0 || (start >= bytes->Length() && bytes->Length() > 0) ||
        start > bytes->Length() - length)
        Aotrun::RaiseArgumentOutOfRange(start < 0 || start >= bytes->Length() ? "startIndex" : "length");
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int32_t i = start; i < start + length; ++i)
    {
        // The dash goes before each pair but the first, which leaves none at the end.
        if (i > start)
            text += '-';
        // The high four bits give the first digit and the low four the second: 0xAB yields index
        // 10, 'A', then 11, 'B'.
        text += kHex[bytes->Data()[i] >> 4];
        text += kHex[bytes->Data()[i] & 15];
    }
    return String::New(text);
}

// Reinterprets the bits without converting the number, so 1.0 gives 0x3FF0000000000000 and not 1.
// Int64BitsToDouble is the exact inverse; both use memcpy because a pointer cast would break the
// aliasing rules.
int64_t BitConverter::DoubleToInt64Bits(double value)
{
    int64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double BitConverter::Int64BitsToDouble(int64_t value)
{
    double result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}
} // namespace System
