#pragma once
// Conversions between the engine's UTF-8 strings and UTF-16 text (script
// strings, text handling, audio tags), per the Unicode standard's UTF-8 and
// UTF-16 definitions, in lenient mode:
// - UTF-8 input must be well-formed: lead bytes C2..F4, trailing bytes 80..BF,
//   no overlong forms, no encoded surrogates, nothing above U+10FFFF. A
//   sequence cut off by the end of the input ends the conversion quietly (the
//   units before it are kept).
// - UTF-16 input is never illegal: a surrogate that is not part of a pair is
//   written as its own value (D800 becomes ED A0 80).
//
// Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string>

template<class T>
class DynamicArray;

// The converters' results.
enum ConversionResult : int
{
    kConversionOK = 0,
    kConversionSourceExhausted = 1, // the input ended inside a sequence
    kConversionTargetExhausted = 2, // the next code point did not fit the target
    kConversionSourceIllegal = 3,   // an ill-formed UTF-8 sequence
};

// The converters over ranges. *source and *target advance past what was
// converted; on kConversionTargetExhausted and kConversionSourceIllegal
// *source stays at the start of the sequence that was not converted.
ConversionResult ConvertUTF8toUTF16Range(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                         uint16_t* targetEnd);
ConversionResult ConvertUTF16toUTF8Range(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target,
                                         uint8_t* targetEnd);

// target holds at least byteCount units (always enough). False, with
// unitCount 0, when the source holds an ill-formed sequence (or byteCount is
// negative); else true with the number of units written.
bool ConvertUTF8toUTF16(const char* source, int byteCount, uint16_t* target, int& unitCount);
// The same into a growable array: sized to the string's byte length,
// converted, then set to the unit count (0 on failure).
bool ConvertUTF8toUTF16(const std::string& source, DynamicArray<uint16_t>& target);
// target holds at least 4 bytes per source unit. False, with byteCount 0, when
// the output does not fit (or unitCount is negative or above INT32_MAX / 3);
// else true with the
// number of bytes written.
bool ConvertUTF16toUTF8(const uint16_t* source, int unitCount, char* target, int& byteCount);
