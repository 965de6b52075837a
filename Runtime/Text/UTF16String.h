#pragma once
// UTF16String: a text buffer of 16-bit code units (not terminated) that owns
// its buffer or points into someone else's (a managed string) without
// copying. An empty source gives (null, 0, not owning).

#include <cstdint>
#include <string>

struct UTF16String
{
    uint16_t* data = nullptr;
    int32_t length = 0;
    bool owns = false;

    UTF16String() = default;
    // Converts UTF-8 (owning); ill-formed input gives length 0.
    explicit UTF16String(const std::string& utf8);
    // Points at units without copying.
    UTF16String(const uint16_t* units, int32_t count);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

private:
    void CopyFrom(const uint16_t* units, int32_t count);
    void Release();
};
