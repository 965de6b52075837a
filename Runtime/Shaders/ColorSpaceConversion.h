#pragma once
// Conversions between gamma (sRGB) and linear colour values, per channel, in
// 32-bit floats. Applied to red, green and blue, never to alpha, and only
// while the active colour space is linear (materials, property blocks,
// lights, fog, ambient light, clear colours).

#include "Runtime/Core/Math/ColorRGBA.h"

// c / 12.92 up to 0.04045; ((c + 0.055) / 1.055)^2.4 below 1; c^2.4 from 1.
float GammaToLinearSpace(float c);
// 0 up to 0; 12.92 c up to 0.0031308; 1.055 c^0.41666 - 0.055 up to 1;
// c^0.41666 above.
float LinearToGammaSpace(float c);

ColorRGBA GammaToLinearSpace(const ColorRGBA& c);
ColorRGBA LinearToGammaSpace(const ColorRGBA& c);
