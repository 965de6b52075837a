/*
 * Stateless text helpers, mostly thin layers over the C library. The formatting functions all end
 * in vsnprintf and differ in what happens to long results: one family cuts at a fixed buffer, one
 * measures first, one writes to the caller's buffer. The comparison, number, hexadecimal and
 * version code works byte by byte on ASCII and ignores the locale.
 */
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

namespace
{
constexpr size_t kFormatBufferSize = 10240;

inline unsigned char ToLowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The values rise in release order, d < a < b < f = r < p, so that packed versions compare
// correctly as integers. An unknown letter gives 0 and sorts below them all.
int ReleaseTypeValue(char type)
{
    switch (type)
    {
    case 'd': case 'D': return 2;
    case 'a': case 'A': return 4;
    case 'b': case 'B': return 6;
    case 'f': case 'F':
    case 'r': case 'R': return 8;
    case 'p': case 'P': return 10;
    default: return 0;
    }
}

inline int DigitValue(char c) { return c - '0'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Because bytes count as signed, those from 0x80 up sort before ASCII: 0xC3 against 'a' gives -61
// - 97 = -158.
int CompareIgnoreCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char ca = ToLowerAscii(static_cast<unsigned char>(*a));
        const unsigned char cb = ToLowerAscii(static_cast<unsigned char>(*b));
        if (ca != cb)
            return static_cast<signed char>(ca) - static_cast<signed char>(cb);
        // The bytes are equal here, so one zero means both strings ended. If only one ends, its
        // zero has already differed above.
        if (ca == 0)
            return 0;
    }
}

int CompareStrings(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return static_cast<signed char>(*a) - static_cast<signed char>(*b);
        if (*a == 0)
            return 0;
    }
}

int64_t StringToInt(const char* text) { return std::strtoll(text, nullptr, 10); }

std::string IntToString(int32_t value) { return FormatString("%i", value); }

// Stops at the first character that does not fit: "-1.25e3" gives -1.25 with consumed 5. Text
// without a number gives 0, and consumed then counts at most a sign and a point.
float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
    {
        if (*p == '-')
            sign = -1.0;
        ++p;
    }
    // Summed as double and narrowed once at the end, which keeps the rounding of the single steps
    // out of the float result.
    double value = 0.0;
    while (IsDigit(*p))
        value = value * 10.0 + DigitValue(*p++);
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        while (IsDigit(*p))
        {
            value += DigitValue(*p++) * weight;
            weight *= 0.1;
        }
    }
    if (consumed)
        *consumed = static_cast<int>(p - text);
    return static_cast<float>(sign * value);
}

std::string FormatStringVA(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return std::string();
    // vsnprintf returns the length the whole text would have had, which can exceed the buffer; the
    // minimum keeps the copy inside it, without the terminator.
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(written), kFormatBufferSize - 1));
}

std::string FormatStringWholeVA(const char* format, va_list args)
{
    va_list copy;
    // A va_list can be walked only once, so the measuring pass uses a copy and leaves args for the
    // writing pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    // One character more than the text, because vsnprintf also writes a terminator; the resize
    // below drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringVA(format, args);
    va_end(args);
    return result;
}

int FormatToBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    // The result is that of vsnprintf: the full length wanted, so a value of size or more means
    // the text was cut.
    return std::vsnprintf(buffer, size, format, args);
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string result(count * 2, '0');
    for (size_t i = 0; i < count; ++i)
    {
        result[2 * i] = kDigits[in[i] >> 4];
        result[2 * i + 1] = kDigits[in[i] & 15];
    }
    return result;
}

void HexStringToBytes(const char* text, size_t count, void* outBytes)
{
    // Maps '0'-'9', 'A'-'F' and 'a'-'f' to 0-15: 'A' is 65 - 55 = 10 and 'a' is 97 - 87 = 10, so
    // both cases are read.
    auto nibble = [](char c) -> int {
        if (c < ':')
            return c - '0';
        if (c <= 'Z')
            return c - 55;
        return c - 87;
    };
    unsigned char* out = static_cast<unsigned char*>(outBytes);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>((nibble(text[2 * i]) << 4) + nibble(text[2 * i + 1]));
}

std::string ConcatStrings(const char* a, const char* b)
{
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    std::string result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA).append(b, lengthB);
    return result;
}

std::string ConcatStrings(const std::string& a, const char* b)
{
    std::string result;
    result.reserve(a.size() + std::strlen(b));
    result.append(a).append(b);
    return result;
}

// "3.8.2p3" becomes 0x0382A003: major 03, minor 8, fix 2, type p = 10 = A, revision 003. Null or
// empty text gives 0. Major may have two digits, minor and fix have one each.
uint32_t ParseVersionString(const char* text)
{
    if (!text || !*text)
        return 0;
    const char* p = text;
    int major = DigitValue(*p++);
    if (IsDigit(*p))
        major = major * 10 + DigitValue(*p++);

    // These defaults stand for whatever the text leaves out, so "3.8.2" packs like "3.8.2r0", as
    // 0x03828000.
    int minor = 0, fix = 0, revision = 0;
    char type = 'r';
    // Each of these ends the text with a plain release: "3", "3.", "3.8", "3.8.".
    if (*p == '.' && p[1])
    {
        minor = DigitValue(p[1]);
        p += 2;
        if (*p == '.' && p[1])
        {
            fix = DigitValue(p[1]);
            p += 2;
            if (*p)
            {
                type = *p++;
                int digits = 0;
                // Takes three characters at most, as many as the revision field has digits.
                while (digits < 3 && p[digits])
                    ++digits;
                for (int i = 0; i < digits; ++i)
                    revision = revision * 10 + DigitValue(p[i]);
            }
        }
    }

    // Reduces a value to one decimal digit, also when it is negative (-3 gives 7), so that no
    // field can spill into its neighbour.
    auto nibble = [](int value) { return static_cast<uint32_t>(((value % 10) + 10) % 10); };
    return (nibble(major / 10) << 28) | (nibble(major) << 24) | (nibble(minor) << 20) | (nibble(fix) << 16) |
           (static_cast<uint32_t>(ReleaseTypeValue(type)) << 12) | (nibble(revision / 100) << 8) |
           (nibble(revision / 10) << 4) | nibble(revision);
}

bool TryDemangle(const char* name, std::string& result)
{
    if (name == nullptr)
        return false;
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const bool done = demangled != nullptr && status == 0;
    if (done)
        result = demangled;
    // __cxa_demangle allocates its result with malloc, so it has to go back through free; on
    // failure the pointer is null, which free accepts.
    std::free(demangled);
    return done;
}

std::string Demangle(const char* name)
{
    std::string result;
    if (!TryDemangle(name, result) && name != nullptr)
        result = name;
    return result;
}
