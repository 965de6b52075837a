#pragma once
// The link tests' helpers: texts and little-endian fields written into
// payload bytes by hand.

#include "Game/Session/Tests/SessionTestSupport.h"

#include <string>
#include <vector>

namespace LinkTest
{
using Aotrun::Ref;

inline Ref<System::String> LinkText(const std::u16string& units)
{
    return System::String::FromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

inline std::u16string Units(const Ref<System::String>& text) { return std::u16string(text->View()); }

// units as UTF-16LE bytes at `at` of bytes.
inline void PutUnits(std::vector<uint8_t>& bytes, size_t at, const std::u16string& units)
{
    for (size_t i = 0; i < units.size(); ++i)
    {
        bytes[at + 2 * i] = static_cast<uint8_t>(units[i]);
        bytes[at + 2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width = 4)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace LinkTest
