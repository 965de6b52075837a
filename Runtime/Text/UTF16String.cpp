/*
 * Holds UTF-16 text either in an aligned buffer of its own or as a pointer into the caller's
 * units. The owns flag decides whether Release frees the buffer. Copies are always deep, even from
 * a string that only points, so a copy outlives the original source.
 */
#include "Runtime/Text/UTF16String.h"

#include "Runtime/Managers/UnicodeConversion.h"

#include "Runtime/Core/Memory/Memory.h"

#include <cstring>

UTF16String::UTF16String(const std::string& utf8)
{
    if (utf8.empty() || utf8.size() > 0x3FFFFFFF)
        return;
    // Two bytes per input byte are enough: one UTF-8 byte gives at most one unit, and a four-byte
    // sequence gives two. The size limit above keeps this product within a signed 32-bit range.
    data = static_cast<uint16_t*>(KELTO_MALLOC_ALIGNED(kMemUTF16String, utf8.size() * 2, 16));
    owns = true;
    int units = 0;
    // After a failed conversion the buffer stays owned and is freed as usual; only the length is
    // 0.
    if (!ConvertUTF8toUTF16(utf8.data(), int(utf8.size()), data, units))
        units = 0;
    length = units;
}

UTF16String::UTF16String(const uint16_t* units, int32_t count)
{
    if (units && count > 0)
    {
        // The caller's units must outlive this object. The const_cast only fits the shared field
        // type.
        data = const_cast<uint16_t*>(units);
        length = count;
    }
}

UTF16String::UTF16String(const UTF16String& other) { CopyFrom(other.data, other.length); }

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this test, self-assignment would free the buffer before copying from it.
    if (this != &other)
    {
        Release();
        CopyFrom(other.data, other.length);
    }
    return *this;
}

UTF16String::~UTF16String() { Release(); }

void UTF16String::CopyFrom(const uint16_t* units, int32_t count)
{
    // Overwrites the fields without freeing, so an owned buffer must be released first.
    data = nullptr;
    length = 0;
    owns = false;
    if (!units || count <= 0)
        return;
    data = static_cast<uint16_t*>(KELTO_MALLOC_ALIGNED(kMemUTF16String, size_t(count) * 2, 16));
    std::memcpy(data, units, size_t(count) * 2);
    length = count;
    owns = true;
}

void UTF16String::Release()
{
    if (owns)
        KELTO_FREE(kMemUTF16String, data);
    data = nullptr;
    length = 0;
    owns = false;
}
