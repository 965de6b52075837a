/*
 * Builds a list of named fixed-function keys, starting from plain defaults and varying one feature
 * or a small group at a time. Combiner and ThreeOperand pack texture-stage words, Unit and TexGen
 * place them or a coordinate mode in a UnitSpec, and LitSpec and TexturedSpec wrap the result in a
 * KeySpec. AllKeySpecs gathers them in a fixed order, with loop values appended to names to keep
 * them distinct.
 */
#pragma once
// The table of fixed-function keys whose generated programs the back ends
// keep as golden texts (GLES and Metal test the same keys), and the
// combiner words they are made of. Test support only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FixedFunctionKeys
{
// Combiner sources.
enum Source
{
    kPrev = 0,
    kTexture = 1,
    kConstant = 2,
    kVertexColor = 3,
};

// A combiner word as the texture-stage state writes it.
inline int Combiner(int operation, int sourceA, int modifierA, int sourceB, int modifierB, int scale = 1)
{
    // Fields are ORed without masking, so an argument too wide for its field would spill into the
    // next. Operations 0 to 9 stay below bit 15, the mark of a three-operand word.
    return sourceB | (modifierB << 2) | (operation << 8) | (sourceA << 16) | (modifierA << 18) | (scale << 24);
}

// Bit 15 set: function 0 lerp, 1 multiply-add, 3 multiply-subtract.
inline int ThreeOperand(int function, int sourceA, int sourceB, int sourceC, int modifierC, int scale = 1)
{
    // The third operand's modifier is squeezed into bit 11: 1 gives 0 and 3 gives 1.
    // ThreeOperand(0, kTexture, kPrev, kConstant, 3) packs to 0x01018A00.
    return sourceB | (sourceC << 8) | (((modifierC - 1) / 2) << 11) | (function << 13) | (1 << 15) | (sourceA << 16) |
           (scale << 24);
}

// Packs to 0x01010100: scale 1, source A kTexture, operation 1, source B kPrev.
inline const int kModulate = Combiner(1, kTexture, 0, kPrev, 0);

// The defaults describe a 2D unit that modulates both colour and alpha, so a test sets just the
// fields it is about.
struct UnitSpec
{
    int dimension = kTexDim2D;
    int texGen = 0;
    int color = kModulate;
    int alpha = kModulate;
    bool identity = true;
    bool projected = false;
};

// Left at its defaults, a key is unlit, has vertex colour and no units, and leaves fog and alpha
// test at 0.
struct KeySpec
{
    std::string name;
    bool lighting = false;
    bool specular = false;
    int colorMaterial = 0;
    std::vector<int32_t> lights; // types of the enabled lights
    bool vertexColor = true;     // the vertices carry a colour
    bool points = false;         // the draw is of points
    std::vector<UnitSpec> units;
    int fogMode = 0;
    int alphaTest = 0; // CompareFunction
};

inline UnitSpec Unit(int color, int alpha)
{
    UnitSpec unit;
    unit.color = color;
    unit.alpha = alpha;
    return unit;
}

inline UnitSpec TexGen(int dimension, int mode, bool identity = true)
{
    UnitSpec unit;
    unit.dimension = dimension;
    unit.texGen = mode;
    unit.identity = identity;
    return unit;
}

inline KeySpec LitSpec(const std::string& name, std::vector<int32_t> lights, bool specular, int colorMaterial)
{
    KeySpec spec;
    spec.name = name;
    spec.lighting = true;
    spec.specular = specular;
    spec.colorMaterial = colorMaterial;
    spec.lights = std::move(lights);
    return spec;
}

inline KeySpec TexturedSpec(const std::string& name, std::vector<UnitSpec> units)
{
    KeySpec spec;
    spec.name = name;
    spec.units = std::move(units);
    return spec;
}

// The golden table.
inline std::vector<KeySpec> AllKeySpecs()
{
    std::vector<KeySpec> keys;
    keys.push_back(TexturedSpec("unlit", {}));
    KeySpec noColor = TexturedSpec("unlit-constant-colour-points", {});
    noColor.vertexColor = false;
    noColor.points = true;
    keys.push_back(noColor);

    keys.push_back(LitSpec("lit-0-lights", {}, false, 0));
    keys.push_back(LitSpec("lit-1-directional", {1}, false, 0));
    keys.push_back(LitSpec("lit-1-point-specular", {2}, true, 0));
    // Types repeat and are out of order, so the key covers a mixed light list.
    keys.push_back(LitSpec("lit-5-lights", {0, 1, 2, 2, 1}, true, 0));
    keys.push_back(LitSpec("lit-colour-material-emission", {1}, false, kColorMatEmission));
    keys.push_back(LitSpec("lit-colour-material-ambient-diffuse", {0}, true, kColorMatAmbientAndDiffuse));

    for (int mode : {0, 1, 2, 3, 4, 5})
        keys.push_back(TexturedSpec("texgen-2d-" + std::to_string(mode), {TexGen(kTexDim2D, mode)}));
    for (int mode : {0, 4, 5})
        keys.push_back(TexturedSpec("texgen-cube-" + std::to_string(mode), {TexGen(kTexDimCube, mode)}));
    keys.push_back(TexturedSpec("cube-with-matrix", {TexGen(kTexDimCube, 0, false)}));
    // Both units have a non-identity matrix but the first alone is projected, which shows that the
    // flag belongs to a unit, not to the key.
    UnitSpec projected = TexGen(kTexDim2D, 0, false);
    projected.projected = true;
    keys.push_back(TexturedSpec("matrix-projected", {projected, TexGen(kTexDim2D, 0, false)}));
    keys.push_back(TexturedSpec("eight-units", std::vector<UnitSpec>(8, UnitSpec())));

    for (int fog : {1, 2, 3})
    {
        // Fog is combined with one light and one default unit rather than tested on a bare key.
        KeySpec spec = LitSpec("fog-" + std::to_string(fog), {2}, false, 0);
        spec.units = {UnitSpec()};
        spec.fogMode = fog;
        keys.push_back(spec);
    }
    // Starts at kFuncNever because kFuncDisabled is 0, the default the other keys already use.
    for (int function = kFuncNever; function <= kFuncAlways; ++function)
    {
        KeySpec spec = TexturedSpec("alpha-" + std::to_string(function), {UnitSpec()});
        spec.alphaTest = function;
        keys.push_back(spec);
    }

    for (int operation = 0; operation <= 9; ++operation)
    {
        // Colour and alpha share the word. Operation 1 reproduces kModulate, so that key equals
        // texgen-2d-0 in all but name.
        const int d = Combiner(operation, kTexture, 0, kPrev, 0);
        keys.push_back(TexturedSpec("combiner-op-" + std::to_string(operation), {Unit(d, d)}));
    }
    // Colour and alpha use different operations here, so they cannot share one combiner
    // expression.
    keys.push_back(TexturedSpec("combiner-dot3-split", {Unit(Combiner(6, kTexture, 0, kVertexColor, 0), kModulate)}));
    // Covers kConstant and kVertexColor as sources and non-zero operand modifiers; the second
    // unit's colour word is 0x0105010C.
    keys.push_back(TexturedSpec("combiner-sources",
                                {Unit(Combiner(2, kConstant, 0, kVertexColor, 0), Combiner(0, kPrev, 0, kPrev, 0)),
                                 Unit(Combiner(1, kTexture, 1, kPrev, 3), Combiner(4, kConstant, 2, kTexture, 1))}));
    // Scale sits in the top byte: colour packs to 0x02010100 and alpha to 0x04010100.
    keys.push_back(TexturedSpec("combiner-scale", {Unit(Combiner(1, kTexture, 0, kPrev, 0, 2),
                                                        Combiner(1, kTexture, 0, kPrev, 0, 4))}));
    // Covers functions 0, 1 and 3 and both values of bit 11. The second unit pairs a scaled
    // three-operand colour, 0x0201EA00, with an ordinary two-operand alpha.
    keys.push_back(TexturedSpec(
        "combiner-three-operands",
        {Unit(ThreeOperand(0, kTexture, kPrev, kConstant, 3), ThreeOperand(1, kTexture, kPrev, kVertexColor, 1)),
         Unit(ThreeOperand(3, kTexture, kPrev, kConstant, 3, 2), kModulate)}));
    return keys;
}
} // namespace FixedFunctionKeys
