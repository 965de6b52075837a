#pragma once
// FontFaceKey: (family name, style bits: 1 bold, 2 italic), ordered by the
// name byte-wise, then by the style. Keys a font's open faces and the
// system font map.

#include <cstdint>
#include <string>
#include <tuple>

struct FontFaceKey
{
    std::string family;
    int32_t style = 0;

    bool operator<(const FontFaceKey& other) const
    {
        const int order = family.compare(other.family);
        return order != 0 ? order < 0 : style < other.style;
    }
    bool operator==(const FontFaceKey& other) const { return style == other.style && family == other.family; }
};
