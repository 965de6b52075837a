// libFuzzer target for the UTF-8 <-> UTF-16 converters, checked against ICU
// and a reference encoder. Built by run-fuzz.sh (clang,
// -fsanitize=fuzzer,address); targets get exactly the room the converters are
// promised, on the heap, so an overrun is caught.
//
// The input is taken both ways: as UTF-8 bytes, and as UTF-16 units (pairs of
// bytes, little end first).
// - UTF-8: where ICU finds the text well-formed, ours gives the same units.
//   Otherwise ours either fails at a sequence ICU also rejects, or converts a
//   well-formed prefix followed by one sequence cut off by the end.
// - UTF-16: ours always succeeds and matches the reference encoder (a pair is
//   one code point, any other surrogate is written as its own value); where
//   ICU finds the units well-formed its bytes match too, and the bytes convert
//   back to the same units.
// - A short target stops with "target full" and a prefix of the full output.

#include "Runtime/Managers/UnicodeConversion.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
[[noreturn]] void Fail(const char* what)
{
    __builtin_trap();
    (void)what;
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

bool IcuUtf8To16(const uint8_t* bytes, size_t size, std::vector<uint16_t>& units)
{
    units.assign(size + 1, 0);
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length,
                  reinterpret_cast<const char*>(bytes), static_cast<int32_t>(size), &error);
    if (U_FAILURE(error))
        return false;
    units.resize(static_cast<size_t>(length));
    return true;
}

int AnnouncedLength(uint8_t lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

void CheckUtf8(const uint8_t* data, size_t size)
{
    // Exactly one unit per byte (a zero-size block for empty input).
    std::unique_ptr<uint16_t[]> units(new uint16_t[size]);
    int count = -1;
    const bool converted = ConvertUTF8toUTF16(reinterpret_cast<const char*>(data), static_cast<int>(size), units.get(), count);
    Check(count >= 0 && static_cast<size_t>(count) <= size, "unit count out of range");

    // Where the converter stopped.
    const uint8_t* stop = data;
    std::unique_ptr<uint16_t[]> scratch(new uint16_t[size]);
    uint16_t* written = scratch.get();
    const ConversionResult result = ConvertUTF8toUTF16Range(&stop, data + size, &written, scratch.get() + size);
    Check(result != kConversionTargetExhausted, "one unit per byte is always enough");
    Check(converted == (result != kConversionSourceIllegal), "wrapper and range disagree");

    std::vector<uint16_t> icu;
    if (IcuUtf8To16(data, size, icu))
    {
        Check(converted && result == kConversionOK, "ICU accepts what ours refused");
        Check(icu.size() == static_cast<size_t>(count) && std::memcmp(icu.data(), units.get(), icu.size() * 2) == 0,
              "units differ from ICU");
        return;
    }
    // The part before the stop is well-formed and gives our units.
    const size_t prefix = static_cast<size_t>(stop - data);
    Check(IcuUtf8To16(data, prefix, icu), "the converted prefix is ill-formed");
    Check(icu.size() == static_cast<size_t>(written - scratch.get()), "prefix unit count differs from ICU");
    Check(icu.empty() || std::memcmp(icu.data(), scratch.get(), icu.size() * 2) == 0, "prefix units differ from ICU");
    Check(result != kConversionOK, "ICU rejected what ours converted completely");
    const size_t left = size - prefix;
    if (result == kConversionSourceExhausted)
    {
        Check(converted && icu.size() == static_cast<size_t>(count), "cut-off text must keep its prefix");
        Check(static_cast<size_t>(AnnouncedLength(data[prefix])) > left, "stopped early at a sequence that fits");
        return;
    }
    // Illegal: the sequence at the stop is ill-formed (it has all its bytes).
    Check(!converted && count == 0, "a failure reports no units");
    int32_t offset = 0;
    UChar32 codePoint = 0;
    U8_NEXT(data + prefix, offset, static_cast<int32_t>(left), codePoint);
    Check(codePoint < 0, "ours rejected a sequence ICU decodes");
}

// Pairs as one code point, every other unit as its own value, written with
// ICU's unchecked encoder (which takes surrogate values as they are).
std::vector<uint8_t> ReferenceUtf8(const uint16_t* units, size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t value = units[i];
        if (U16_IS_LEAD(value) && i + 1 < count && U16_IS_TRAIL(units[i + 1]))
            value = U16_GET_SUPPLEMENTARY(value, units[++i]);
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(encoded, length, value);
        bytes.insert(bytes.end(), encoded, encoded + length);
    }
    return bytes;
}

void CheckUtf16(const uint8_t* data, size_t size)
{
    const size_t count = size / 2;
    std::vector<uint16_t> units(count);
    for (size_t i = 0; i < count; ++i)
        units[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));

    std::unique_ptr<char[]> bytes(new char[count * 4]);
    int byteCount = -1;
    Check(ConvertUTF16toUTF8(units.data(), static_cast<int>(count), bytes.get(), byteCount), "UTF-16 never fails");
    const std::vector<uint8_t> reference = ReferenceUtf8(units.data(), count);
    Check(reference.size() == static_cast<size_t>(byteCount) &&
              (reference.empty() || std::memcmp(reference.data(), bytes.get(), reference.size()) == 0),
          "bytes differ from the reference");

    std::vector<char> icu(count * 3 + 1);
    int32_t icuLength = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8(icu.data(), static_cast<int32_t>(icu.size()), &icuLength, reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(count), &error);
    if (U_SUCCESS(error))
    {
        Check(icuLength == byteCount && std::memcmp(icu.data(), bytes.get(), static_cast<size_t>(icuLength)) == 0,
              "bytes differ from ICU");
        std::unique_ptr<uint16_t[]> back(new uint16_t[static_cast<size_t>(byteCount)]);
        int backCount = -1;
        Check(ConvertUTF8toUTF16(bytes.get(), byteCount, back.get(), backCount), "own output refused");
        Check(static_cast<size_t>(backCount) == count && (count == 0 || std::memcmp(back.get(), units.data(), count * 2) == 0),
              "round trip changed the text");
    }

    // Half the room: "target full" at a code point boundary, a prefix of the output.
    const size_t room = static_cast<size_t>(byteCount) / 2;
    std::unique_ptr<uint8_t[]> half(new uint8_t[room]);
    const uint16_t* from = units.data();
    uint8_t* to = half.get();
    const ConversionResult result = ConvertUTF16toUTF8Range(&from, units.data() + count, &to, half.get() + room);
    Check(result == (room == static_cast<size_t>(byteCount) ? kConversionOK : kConversionTargetExhausted),
          "short target result");
    const size_t partial = static_cast<size_t>(to - half.get());
    Check(partial == 0 || std::memcmp(half.get(), bytes.get(), partial) == 0, "short target wrote other bytes");
    Check(ReferenceUtf8(units.data(), static_cast<size_t>(from - units.data())).size() == partial,
          "short target stopped inside a code point");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CheckUtf8(data, size);
    CheckUtf16(data, size);
    return 0;
}
