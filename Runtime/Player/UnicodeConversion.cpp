/*
 * Converts text between UTF-8 and UTF-16, refusing ill-formed UTF-8 but accepting unpaired
 * surrogates in UTF-16. The two Range functions do the work: they move the caller's source and
 * target pointers past whole converted sequences and return why they stopped. The
 * pointer-and-count functions wrap them, set the output count to zero before anything can fail,
 * and reduce the result to a bool. The DynamicArray overload sizes the array for the worst case,
 * converts into it and trims it to the units written.
 */
#include "Runtime/Player/UnicodeConversion.h"

#include "Runtime/Core/Memory/DynamicArray.h"

namespace
{
constexpr uint32_t kHighSurrogateFirst = 0xD800;
constexpr uint32_t kHighSurrogateLast = 0xDBFF;
constexpr uint32_t kLowSurrogateFirst = 0xDC00;
constexpr uint32_t kLowSurrogateLast = 0xDFFF;

// Trailing bytes announced by a lead byte, as the classic table has it: the
// obsolete five- and six-byte leads still announce their length, so a cut-off
// one at the end of the input counts as cut off rather than ill-formed.
int TrailingBytes(uint8_t lead)
{
    // Continuation bytes 0x80 to 0xBF also get 0 here; IsLegalUTF8 then refuses them as one-byte
    // sequences.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Table 3-7 of the Unicode standard (well-formed UTF-8 byte sequences).
bool IsLegalUTF8(const uint8_t* sequence, int length)
{
    // The caller must have checked that length bytes are readable. The cases run from the last
    // byte down to the lead, each falling through to the checks of the shorter lengths.
    const uint8_t lead = sequence[0];
    switch (length)
    {
    // Lengths 5 and 6, announced by leads from 0xF8 up, end here.
    default:
        return false;
    case 4:
        if (sequence[3] < 0x80 || sequence[3] > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if (sequence[2] < 0x80 || sequence[2] > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
    {
        const uint8_t second = sequence[1];
        if (second < 0x80 || second > 0xBF)
            return false;
        // The second byte has a narrower range after four leads: below 0xA0 after 0xE0 and below
        // 0x90 after 0xF0 would be overlong forms, above 0x9F after 0xED would encode surrogates,
        // and above 0x8F after 0xF4 would pass U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        [[fallthrough]];
    }
    case 1:
        // Refuses a continuation byte in lead position, and 0xC0 and 0xC1, which could only start
        // overlong forms of values below 0x80.
        if (lead >= 0x80 && lead < 0xC2)
            return false;
    }
    return lead <= 0xF4;
}
} // namespace

ConversionResult ConvertUTF8toUTF16Range(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint16_t** targetStart,
                                         uint16_t* targetEnd)
{
    ConversionResult result = kConversionOK;
    const uint8_t* source = *sourceStart;
    uint16_t* target = *targetStart;
    while (source < sourceEnd)
    {
        const int trailing = TrailingBytes(*source);
        // The bytes left include the lead, so equality already means cut off: E2 82 at the end has
        // two trailing bytes announced and two bytes left. This must come before the legality
        // check, which reads all the announced bytes.
        if (trailing >= sourceEnd - source)
        {
            result = kConversionSourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, trailing + 1))
        {
            result = kConversionSourceIllegal;
            break;
        }
        // Legal sequences have at most three trailing bytes.
        uint32_t value = *source & (0x7Fu >> trailing);
        // Each trailing byte adds six bits. For E2 82 AC the masked lead gives 0x2, then the value
        // becomes 0x82 and finally 0x20AC.
        for (int i = 1; i <= trailing; ++i)
            value = (value << 6) | (source[i] & 0x3Fu);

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
            // A surrogate pair is written whole or not at all, and source still points at the lead
            // byte, so a caller can resume with a new target.
            if (targetEnd - target < 2)
            {
                result = kConversionTargetExhausted;
                break;
            }
            // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            value -= 0x10000;
            *target++ = static_cast<uint16_t>((value >> 10) + kHighSurrogateFirst);
            *target++ = static_cast<uint16_t>((value & 0x3FF) + kLowSurrogateFirst);
        }
        // The source moves only after the output is written, so every early exit leaves it at the
        // start of the unconverted sequence.
        source += trailing + 1;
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
        // Kept because source advances over one or two units before the room in the target is
        // known.
        const uint16_t* sequenceStart = source;
        uint32_t value = *source++;
        // A high surrogate as the last unit is not reported as cut-off input; it is encoded alone
        // in three bytes.
        if (value >= kHighSurrogateFirst && value <= kHighSurrogateLast && source < sourceEnd &&
            *source >= kLowSurrogateFirst && *source <= kLowSurrogateLast)
        {
            // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
            value = ((value - kHighSurrogateFirst) << 10) + (*source - kLowSurrogateFirst) + 0x10000;
            ++source;
        }
        // Any other surrogate goes out as its own value (lenient mode).
        const int length = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        if (targetEnd - target < length)
        {
            source = sequenceStart;
            result = kConversionTargetExhausted;
            break;
        }
        switch (length)
        {
        case 1:
            target[0] = static_cast<uint8_t>(value);
            break;
        case 2:
            target[0] = static_cast<uint8_t>(0xC0 | (value >> 6));
            target[1] = static_cast<uint8_t>(0x80 | (value & 0x3F));
            break;
        case 3:
            target[0] = static_cast<uint8_t>(0xE0 | (value >> 12));
            target[1] = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
            target[2] = static_cast<uint8_t>(0x80 | (value & 0x3F));
            break;
        default:
            target[0] = static_cast<uint8_t>(0xF0 | (value >> 18));
            target[1] = static_cast<uint8_t>(0x80 | ((value >> 12) & 0x3F));
            target[2] = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
            target[3] = static_cast<uint8_t>(0x80 | (value & 0x3F));
            break;
        }
        target += length;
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
    // The target must hold byteCount units. That is always enough, since sequences of one to three
    // bytes yield one unit and four bytes yield two. Only ill-formed input fails: a sequence cut
    // off at the end is dropped and the rest counts as success, so "abc" followed by E2 yields
    // three units.
    if (ConvertUTF8toUTF16Range(&from, from + byteCount, &to, target + byteCount) == kConversionSourceIllegal)
        return false;
    unitCount = static_cast<int>(to - target);
    return true;
}

bool ConvertUTF8toUTF16(const std::string& source, DynamicArray<uint16_t>& target)
{
    // The size is checked before it is narrowed to int below; too long a string or a failed
    // allocation gives false.
    if (source.size() > static_cast<size_t>(INT32_MAX) || !target.resize_uninitialized(source.size()))
    {
        target.resize_uninitialized(0);
        return false;
    }
    int unitCount = 0;
    const bool converted = ConvertUTF8toUTF16(source.data(), static_cast<int>(source.size()), target.data(), unitCount);
    // After a failed conversion unitCount is 0, so this empties the array instead of leaving
    // partial output in it.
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
    // The target's size is not passed in, so the caller must provide three bytes per unit. A
    // single unit needs at most three and a pair four, which keeps the output short of the end
    // given here.
    if (ConvertUTF16toUTF8Range(&from, source + unitCount, &to, start + static_cast<size_t>(unitCount) * 4) !=
        kConversionOK)
        return false;
    byteCount = static_cast<int>(to - start);
    return true;
}
