/*
 * Converts text between UTF-8 and UTF-16 in two layers. The range converters walk the source one
 * code point at a time, copy ASCII runs in bulk, check the target's room before writing, and hand
 * back both positions with a result code. The wrappers rely on a target large enough for the worst
 * case and reduce the result code to true or false with a count. A sequence is consumed only once
 * its output is written, so the positions handed back fall between whole sequences.
 */
#include "Runtime/Managers/UnicodeConversion.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstring>

namespace
{
constexpr uint32_t kHighSurrogateFirst = 0xD800;
constexpr uint32_t kHighSurrogateLast = 0xDBFF;
constexpr uint32_t kLowSurrogateFirst = 0xDC00;
constexpr uint32_t kLowSurrogateLast = 0xDFFF;

// Trailing bytes have the top bits 10, which is the range 80..BF.
bool IsTrailingByte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Copies the ASCII run at source, a machine word at a time while whole words
// fit both sides; stops at the first other unit or when the target is full.
template<class SourceUnit, class TargetUnit>
void CopyAsciiRun(const SourceUnit*& source, const SourceUnit* sourceEnd, TargetUnit*& target, TargetUnit* targetEnd)
{
    constexpr ptrdiff_t kUnitsPerWord = sizeof(uint64_t) / sizeof(SourceUnit);
    // The bits that no ASCII unit has set: the top bit of each byte, or the upper nine bits of
    // each 16-bit unit. The pattern repeats per unit, so byte order does not matter.
    constexpr uint64_t kNonAsciiBits = sizeof(SourceUnit) == 1 ? 0x8080808080808080ull : 0xFF80FF80FF80FF80ull;
    while (sourceEnd - source >= kUnitsPerWord && targetEnd - target >= kUnitsPerWord)
    {
        uint64_t word;
        // memcpy because the source need not be aligned for a 64-bit read.
        std::memcpy(&word, source, sizeof(word));
        // The loop below still copies the ASCII units that precede the offending one in this word.
        if (word & kNonAsciiBits)
            break;
        // Source and target units differ in size, so the word is tested whole but stored unit by
        // unit.
        for (ptrdiff_t i = 0; i < kUnitsPerWord; ++i)
            target[i] = static_cast<TargetUnit>(source[i]);
        source += kUnitsPerWord;
        target += kUnitsPerWord;
    }
    while (source < sourceEnd && *source < 0x80 && target < targetEnd)
        *target++ = static_cast<TargetUnit>(*source++);
}
} // namespace

// Each sequence: its length comes from the lead byte as the classic table
// gives it (the obsolete five- and six-byte leads still announce their
// length, so a cut-off one at the end counts as cut off), then the bytes must
// form one of the well-formed sequences of table 3-7 of the Unicode standard.
ConversionResult ConvertUTF8toUTF16Range(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint16_t** targetStart,
                                         uint16_t* targetEnd)
{
    ConversionResult result = kConversionOK;
    const uint8_t* source = *sourceStart;
    uint16_t* target = *targetStart;
    while (source < sourceEnd)
    {
        if (*source < 0x80)
        {
            CopyAsciiRun(source, sourceEnd, target, targetEnd);
            // The run stops in front of an ASCII byte only when the target is full. In front of
            // another byte the main loop goes on, and the branches below check the room
            // themselves.
            if (source < sourceEnd && *source < 0x80)
            {
                result = kConversionTargetExhausted;
                break;
            }
            continue;
        }
        const uint8_t lead = *source;
        const ptrdiff_t left = sourceEnd - source;
        uint32_t value;
        int length;
        if (lead < 0xC0)
        {
            result = kConversionSourceIllegal; // a trailing byte cannot lead
            break;
        }
        else if (lead < 0xE0)
        {
            // The length is tested before the second byte is read or the lead is judged: a lone C0
            // at the end counts as cut off, while C0 80 is illegal.
            if (left < 2)
            {
                result = kConversionSourceExhausted;
                break;
            }
            if (lead < 0xC2 || !IsTrailingByte(source[1])) // C0 and C1 only make overlong forms
            {
                result = kConversionSourceIllegal;
                break;
            }
            // C3 A9 gives (3 << 6) | 29 hex = U+00E9.
            value = ((lead & 0x1Fu) << 6) | (source[1] & 0x3Fu);
            length = 2;
        }
        else if (lead < 0xF0)
        {
            if (left < 3)
            {
                result = kConversionSourceExhausted;
                break;
            }
            const uint8_t second = source[1];
            // E0 9F BF would encode 7FF, which fits two bytes, and ED A0 80 would encode the
            // surrogate D800; the bounds on the second byte shut out both.
            const uint8_t lowest = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            const uint8_t highest = lead == 0xED ? 0x9F : 0xBF; // no surrogates
            if (second < lowest || second > highest || !IsTrailingByte(source[2]))
            {
                result = kConversionSourceIllegal;
                break;
            }
            // E2 82 AC gives 2000 | 80 | 2C hex = U+20AC.
            value = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (source[2] & 0x3Fu);
            length = 3;
        }
        else
        {
            // Leads from F5 up are refused below in any case; their announced length only decides
            // whether a short tail is reported as cut off or as illegal.
            const ptrdiff_t announced = lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
            if (left < announced)
            {
                result = kConversionSourceExhausted;
                break;
            }
            const uint8_t second = source[1];
            // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte
            // range.
            const uint8_t lowest = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
            const uint8_t highest = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
            if (lead > 0xF4 || second < lowest || second > highest || !IsTrailingByte(source[2]) ||
                !IsTrailingByte(source[3]))
            {
                result = kConversionSourceIllegal;
                break;
            }
            value = ((lead & 0x07u) << 18) | ((second & 0x3Fu) << 12) | ((source[2] & 0x3Fu) << 6) |
                    (source[3] & 0x3Fu);
            length = 4;
        }

        if (value <= 0xFFFF)
        {
            if (target >= targetEnd)
            {
                result = kConversionTargetExhausted;
                break;
            }
            *target++ = static_cast<uint16_t>(value);
        }
        else
        {
            // Both halves of the pair are written or neither, so a full target never ends in half
            // a pair.
            if (targetEnd - target < 2)
            {
                result = kConversionTargetExhausted;
                break;
            }
            // U+1F600 leaves F600: the upper ten bits, 3D, give D83D and the lower ten, 200, give
            // DE00.
            value -= 0x10000;
            *target++ = static_cast<uint16_t>((value >> 10) + kHighSurrogateFirst);
            *target++ = static_cast<uint16_t>((value & 0x3FF) + kLowSurrogateFirst);
        }
        // Reached only after the units are written, so each break above leaves source at the start
        // of the unconverted sequence.
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8Range(const uint16_t** sourceStart, const uint16_t* sourceEnd, uint8_t** targetStart,
                                         uint8_t* targetEnd)
{
    ConversionResult result = kConversionOK;
    const uint16_t* source = *sourceStart;
    uint8_t* target = *targetStart;
    while (source < sourceEnd)
    {
        if (*source < 0x80)
        {
            CopyAsciiRun(source, sourceEnd, target, targetEnd);
            if (source < sourceEnd && *source < 0x80)
            {
                result = kConversionTargetExhausted;
                break;
            }
            continue;
        }
        const uint32_t unit = *source;
        // Two bytes hold eleven bits, up to 7FF: 00E9 becomes C3 A9.
        if (unit < 0x800)
        {
            if (targetEnd - target < 2)
            {
                result = kConversionTargetExhausted;
                break;
            }
            target[0] = static_cast<uint8_t>(0xC0 | (unit >> 6));
            target[1] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            target += 2;
            ++source;
            continue;
        }
        // The length test must precede the reads of source[1]. A high surrogate at the end of the
        // range is written alone, not reported as cut off, so text converted in pieces must not be
        // split inside a pair. Only the one unit is consumed: D800 0041 becomes ED A0 80 41. The
        // UTF-8 converter above refuses such a surrogate sequence, so this output does not convert
        // back.
        if (unit < kHighSurrogateFirst || unit > kHighSurrogateLast || sourceEnd - source < 2 ||
            source[1] < kLowSurrogateFirst || source[1] > kLowSurrogateLast)
        {
            // Any surrogate outside a pair goes out as its own value (lenient mode).
            if (targetEnd - target < 3)
            {
                result = kConversionTargetExhausted;
                break;
            }
            target[0] = static_cast<uint8_t>(0xE0 | (unit >> 12));
            target[1] = static_cast<uint8_t>(0x80 | ((unit >> 6) & 0x3F));
            target[2] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            target += 3;
            ++source;
            continue;
        }
        if (targetEnd - target < 4)
        {
            result = kConversionTargetExhausted;
            break;
        }
        // D83D DE00 gives F400 + 200 + 10000 hex = U+1F600, written as F0 9F 98 80.
        const uint32_t value = ((unit - kHighSurrogateFirst) << 10) + (source[1] - kLowSurrogateFirst) + 0x10000;
        target[0] = static_cast<uint8_t>(0xF0 | (value >> 18));
        target[1] = static_cast<uint8_t>(0x80 | ((value >> 12) & 0x3F));
        target[2] = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
        target[3] = static_cast<uint8_t>(0x80 | (value & 0x3F));
        target += 4;
        source += 2;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8toUTF16(const char* source, int byteCount, uint16_t* target, int& unitCount)
{
    unitCount = 0;
    if (byteCount < 0 || (byteCount > 0 && (!source || !target)))
        return false;
    if (byteCount == 0)
        return true;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(source);
    uint16_t* to = target;
    // One to three bytes make one unit and four bytes make two, so byteCount units cannot run out.
    // A cut-off tail therefore is the only other incomplete result, and it counts as success. On
    // an ill-formed sequence the target may already hold units although unitCount stays 0.
    if (ConvertUTF8toUTF16Range(&from, from + byteCount, &to, target + byteCount) == kConversionSourceIllegal)
        return false;
    unitCount = static_cast<int>(to - target);
    return true;
}

bool ConvertUTF8toUTF16(const std::string& source, DynamicArray<uint16_t>& target)
{
    if (source.size() > static_cast<size_t>(INT32_MAX) || !target.resize_uninitialized(source.size()))
    {
        target.resize_uninitialized(0);
        return false;
    }
    int unitCount = 0;
    const bool converted = ConvertUTF8toUTF16(source.data(), static_cast<int>(source.size()), target.data(), unitCount);
    // There are at most as many units as bytes, so this never grows the array.
    target.resize_uninitialized(static_cast<size_t>(unitCount));
    return converted;
}

bool ConvertUTF16toUTF8(const uint16_t* source, int unitCount, char* target, int& byteCount)
{
    byteCount = 0;
    // At most three bytes per unit: the count must fit the result.
    if (unitCount < 0 || unitCount > INT32_MAX / 3 || (unitCount > 0 && (!source || !target)))
        return false;
    if (unitCount == 0)
        return true;
    const uint16_t* from = source;
    uint8_t* start = reinterpret_cast<uint8_t*>(target);
    uint8_t* to = start;
    // A lone unit needs at most three bytes and a pair four, so four per unit is ample. The
    // product is formed in size_t because it can exceed INT32_MAX at the largest accepted count.
    if (ConvertUTF16toUTF8Range(&from, source + unitCount, &to, start + static_cast<size_t>(unitCount) * 4) !=
        kConversionOK)
        return false;
    byteCount = static_cast<int>(to - start);
    return true;
}
