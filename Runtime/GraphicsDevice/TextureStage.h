#pragma once
// Shadewright::TextureStage: one fixed-function texture stage of a pass (a
// "SetTexture" line): the texture property, an optional texture-matrix
// property, the colour and alpha combiner words (TextureCombinerWord.h) and
// an optional constant colour. The graphics device reads stages when it makes
// a pass's texture combiners.

#include "Runtime/GraphicsDevice/ShaderValues.h"

#include <cstdint>

namespace Shadewright
{
struct TextureStage
{
    // Scale 1, first source this stage's texture, operation 0 (replace), second
    // source the previous stage; the alpha word takes the alpha of both.
    static constexpr uint32_t kDefaultColorCombiner = (1u << 24) | (1u << 16);
    static constexpr uint32_t kDefaultAlphaCombiner = (1u << 24) | (5u << 16) | 4u;

    int32_t textureName = -1;
    int32_t matrixName = -1;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    VectorValue constantColor = VectorValue::Fixed(0, 0, 0, 0);
    uint8_t hasConstantColor = 0;
};
} // namespace Shadewright
