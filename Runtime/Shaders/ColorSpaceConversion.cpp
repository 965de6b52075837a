/*
 * Maps channels between gamma and linear with piecewise curves, and builds the colour versions
 * from the scalar ones, passing alpha through.
 */
#include "Runtime/Shaders/ColorSpaceConversion.h"

#include <cmath>

float GammaToLinearSpace(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

float LinearToGammaSpace(float c)
{
    // Negative input is cut to 0 here, whereas GammaToLinearSpace lets it through its linear
    // segment with the sign kept.
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return 12.92f * c;
    if (c <= 1.0f)
        return 1.055f * std::pow(c, 0.41666f) - 0.055f;
    return std::pow(c, 0.41666f);
}

ColorRGBA GammaToLinearSpace(const ColorRGBA& c)
{
    return ColorRGBA(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

ColorRGBA LinearToGammaSpace(const ColorRGBA& c)
{
    return ColorRGBA(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}
