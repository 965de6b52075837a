#include "Runtime/Objects/ConversionHelpers.h"

std::string ToLower(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    }
    return result;
}

uint8_t ColorChannelToByte(float value)
{
    // NaN fails both comparisons and would reach an undefined conversion.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}
