#pragma once
// KeyBitSet: one bit per key code (KeyNames.h), so that a key test is one word
// read. Codes outside 0..569 read as clear and are never stored.

#include "Runtime/Managers/KeyNames.h"

#include <cstdint>

class KeyBitSet
{
public:
    static constexpr int32_t kWordCount = (kKeyCodeCount + 63) / 64; // 9

    bool Test(int32_t code) const
    {
        return IsValid(code) && (m_Words[code / 64] >> (code % 64) & 1u) != 0;
    }
    void Set(int32_t code)
    {
        if (IsValid(code))
            m_Words[code / 64] |= uint64_t{1} << (code % 64);
    }
    void Reset(int32_t code)
    {
        if (IsValid(code))
            m_Words[code / 64] &= ~(uint64_t{1} << (code % 64));
    }
    bool Any() const
    {
        for (uint64_t word : m_Words)
        {
            if (word != 0)
                return true;
        }
        return false;
    }
    void Clear()
    {
        for (uint64_t& word : m_Words)
            word = 0;
    }

private:
    static bool IsValid(int32_t code) { return code >= 0 && code < kKeyCodeCount; }

    uint64_t m_Words[kWordCount] = {};
};
