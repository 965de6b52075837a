#pragma once
// 128-bit random identifier with a fixed 32-character text form: 8 hexadecimal
// digits per word, words in order, each word written least significant nibble
// first.

#include <cstdint>
#include <string>

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    // Fills the words from a fresh random (version 4) UUID of the system.
    void Generate();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
};

std::string GUIDToString(const GUID& guid);
// Writes the same 32 characters without a terminator.
void GUIDToChars(const GUID& guid, char* buffer);
