/*
 * Fills a GUID from libuuid's random generator and builds its text by peeling nibbles off the low
 * end of each word.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include <uuid/uuid.h>

#include <cstring>

void GUID::Generate()
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    // The 16 bytes land unchanged: word 0 is bytes 0-3 in machine order.
    static_assert(sizeof(bytes) == sizeof(data));
    std::memcpy(data, bytes, sizeof(data));
}

void GUIDToChars(const GUID& guid, char* buffer)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        // The word 0x12345678 comes out as "87654321", since each shift brings the next higher
        // nibble down.
        for (int nibble = 0; nibble < 8; ++nibble, value >>= 4)
            buffer[word * 8 + nibble] = kDigits[value & 15];
    }
}

std::string GUIDToString(const GUID& guid)
{
    std::string text(32, '0');
    GUIDToChars(guid, text.data());
    return text;
}
