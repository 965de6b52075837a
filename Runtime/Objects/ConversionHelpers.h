#pragma once
// Lower-casing of paths and packing of float colours into bytes, shared by the
// persistent manager, asset bundles, renderers, GUI and textures.

#include <cstdint>
#include <string>

// A copy with 'A'..'Z' turned to lower case; every other byte (UTF-8 bytes of
// 128 and above included) is copied unchanged.
std::string ToLower(const std::string& text);

// One colour channel as a byte: below 0 gives 0, above 1 gives 255, otherwise
// value * 255 + 0.5 truncated. NaN gives 0.
uint8_t ColorChannelToByte(float value);

// Packs a float colour (members r, g, b, a: ColorRGBA) into bytes (members
// r, g, b, a: Color32), channel by channel.
template<class ColorFloat, class ColorBytes>
void ConvertColorToColor32(const ColorFloat& in, ColorBytes& out)
{
    out.r = ColorChannelToByte(in.r);
    out.g = ColorChannelToByte(in.g);
    out.b = ColorChannelToByte(in.b);
    out.a = ColorChannelToByte(in.a);
}
