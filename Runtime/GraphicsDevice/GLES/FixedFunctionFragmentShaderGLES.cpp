/*
 * Writes the GLSL fragment shader text for one fixed-function key. The generator emits the
 * declarations, one block per texture unit, then fog and the alpha test. Each block passes packed
 * combiner descriptors to WriteCombinerGLES, which decodes them and appends assignments built from
 * operand strings. Those strings use the local names color, prev and texture, which the generator
 * must have declared. No state is kept between calls.
 */
#include "Runtime/GraphicsDevice/GLES/FixedFunctionShadersGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

namespace
{
enum CombinerOperation : int
{
    kOpReplace = 0,
    kOpModulate = 1,
    kOpAdd = 2,
    kOpAddSigned = 3,
    kOpSubtract = 4,
    kOpLerp = 5,
    kOpDot3 = 6,
    kOpDot3RGBA = 7,
    kOpMultiplyAdd = 8,
    kOpMultiplySubtract = 9,
};

const uint32_t kThreeOperandBit = 1u << 15;

struct DecodedCombiner
{
    int operation;
    int sourceA, modifierA;
    int sourceB, modifierB;
    int sourceC, modifierC; // 0 and 0 unless the descriptor encodes a third operand
    int scale;
};

// B is in bits 0 to 7, the operation or third operand in 8 to 15, A in 16 to 23 and the scale in
// 24 to 31. For example, 0x02010100 has source B 0, operation 1, source A 1 and scale 2, and for
// RGBA it becomes color = (texture).rgba * (prev).rgba * float(2.0).
DecodedCombiner Decode(uint32_t descriptor)
{
    DecodedCombiner d;
    d.sourceB = int(descriptor & 3);
    d.modifierB = int((descriptor >> 2) & 0x3F);
    d.sourceA = int((descriptor >> 16) & 3);
    d.modifierA = int((descriptor >> 18) & 0x3F);
    d.scale = int((descriptor >> 24) & 0xFF);
    d.sourceC = 0;
    d.modifierC = 0;
    if (descriptor & kThreeOperandBit)
    {
        d.sourceC = int((descriptor >> 8) & 3);
        // The two bits yield only odd modifiers: 0 becomes 1, plain alpha, and 1 becomes 3, one
        // minus alpha.
        d.modifierC = int((descriptor >> 11) & 3) * 2 + 1;
        switch ((descriptor >> 13) & 3)
        {
        case 0:
            d.operation = kOpLerp;
            break;
        case 1:
            d.operation = kOpMultiplyAdd;
            break;
        case 3:
            d.operation = kOpMultiplySubtract;
            break;
        default:
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            d.operation = kOpLerp;
            break;
        }
    }
    else
        d.operation = int((descriptor >> 8) & 0xFF);
    return d;
}

const char* TypeName(int part)
{
    return part == kCombinerRGBA ? "vec4" : part == kCombinerRGB ? "vec3" : "float";
}

std::string Operand(int stage, int part, int modifier, int source)
{
    std::string text;
    WriteCombinerOperandGLES(text, stage, part, modifier, source);
    return text;
}

// The rejecting comparison of the alpha test, by CompareFunction.
const char* RejectingComparison(int function)
{
    // The shader discards what fails, so each comparison is the opposite of the passing one: under
    // kFuncLess, alpha 0.5 against reference 0.5 fails, and >= rejects it.
    switch (function)
    {
    case kFuncLess:
        return ">=";
    case kFuncEqual:
        return "!=";
    case kFuncLEqual:
        return ">";
    case kFuncGreater:
        return "<=";
    case kFuncNotEqual:
        return "==";
    case kFuncGEqual:
        return "<";
    default:
        return nullptr;
    }
}
} // namespace

// Modifier 0 takes the colour, 1 the alpha, and 2 and 3 subtract these from one. Modifier 3 on
// source 1 for the RGB part gives (vec4(1.0) - texture).aaa, where the parentheses make the
// swizzle cover the whole difference.
void WriteCombinerOperandGLES(std::string& out, int stage, int part, int modifier, int source)
{
    out += "(";
    if (modifier == 2 || modifier == 3)
        out += "vec4(1.0) - ";
    switch (source)
    {
    case 0:
        out += "prev";
        break;
    case 1:
        out += "texture";
        break;
    case 2:
        out += "_glesTextureEnvColor" + std::to_string(stage);
        break;
    case 3:
        out += "v_color";
        break;
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        out += "vec4(1.0)";
        break;
    }
    out += ")";
    if (modifier > 3)
        return;
    const bool alpha = modifier == 1 || modifier == 3;
    if (part == kCombinerRGBA)
        out += alpha ? ".aaaa" : ".rgba";
    else if (part == kCombinerRGB)
        out += alpha ? ".aaa" : ".rgb";
    else
        out += ".a";
}

void WriteCombinerGLES(std::string& out, int stage, int descriptor, int part)
{
    const DecodedCombiner d = Decode(uint32_t(descriptor));
    // A dot product fills all four channels. The colour call therefore widens to the full vector,
    // and an alpha call writes nothing and leaves color.a as it stood.
    if (d.operation == kOpDot3 || d.operation == kOpDot3RGBA)
    {
        if (part == kCombinerAlpha)
            return;
        part = kCombinerRGBA;
    }
    out += "        color";
    out += part == kCombinerRGBA ? "" : part == kCombinerRGB ? ".rgb" : ".a";
    out += " = ";

    const std::string a = Operand(stage, part, d.modifierA, d.sourceA);
    const std::string b = Operand(stage, part, d.modifierB, d.sourceB);
    const std::string type = TypeName(part);
    switch (d.operation)
    {
    case kOpReplace:
        out += a;
        break;
    case kOpModulate:
        out += a + " * " + b;
        break;
    // Sums and differences are parenthesised so that the scale appended at the end multiplies the
    // whole result.
    case kOpAdd:
        out += "(" + a + " + " + b + ")";
        break;
    case kOpAddSigned:
        out += "(" + a + " + " + b + " - " + type + "(0.5)" + ")";
        break;
    case kOpSubtract:
        out += "(" + a + " - " + b + ")";
        break;
    // The result is a where the third operand is 1 and b where it is 0. That operand is requested
    // as alpha, so it is a single float even for a colour target.
    case kOpLerp:
        out += "mix(" + b + ", " + a + ", " + Operand(stage, kCombinerAlpha, d.modifierC, d.sourceC) + ")";
        break;
    // Operands are centred by subtracting 0.5, and the factor 4 restores the range: with a and b
    // both (1.0, 0.5, 0.5) the result is 4 * 0.25 = 1. Alpha comes from operand A, and the scale
    // below multiplies it too.
    case kOpDot3:
        out += "vec4(vec3(4.0 * dot(" + Operand(stage, kCombinerRGB, d.modifierA, d.sourceA) + " - vec3(0.5), " +
               Operand(stage, kCombinerRGB, d.modifierB, d.sourceB) + " - vec3(0.5))), " +
               Operand(stage, kCombinerAlpha, d.modifierA, d.sourceA) + ")";
        break;
    case kOpDot3RGBA:
        out += "vec4(4.0 * dot(" + Operand(stage, kCombinerRGB, d.modifierA, d.sourceA) + " - vec3(0.5), " +
               Operand(stage, kCombinerRGB, d.modifierB, d.sourceB) + " - vec3(0.5)))";
        break;
    case kOpMultiplyAdd:
        out += "(" + a + " * " + Operand(stage, part, d.modifierC, d.sourceC) + " + " + b + ")";
        break;
    case kOpMultiplySubtract:
        out += "(" + a + " * " + Operand(stage, part, d.modifierC, d.sourceC) + " - " + b + ")";
        break;
    default:
        ErrorString(FormatString("Error: Unsupported combiner operation %d\n", d.operation));
        out += type + "(1.0)";
        break;
    }
    if (d.scale != 1)
        out += " * float(" + std::to_string(d.scale) + ".0)";
    out += ";\n";
}

std::string GenerateFixedFunctionFragmentShaderGLES(const FixedFunctionStateGLES& key, int version)
{
    const bool es3 = version >= 300;
    const std::string in = es3 ? "in " : "varying ";
    const char* output = es3 ? "_glesFragColor" : "gl_FragColor";
    const bool alphaTest = key.alphaTest != kFuncDisabled && key.alphaTest != kFuncAlways;
    const int units = key.textureUnitCount;

    std::string text;
    // A #version line must precede all other code in the shader, so it is written before the
    // declarations.
    if (es3)
        text += "#version " + std::to_string(version) + " es\n";
    // Inputs are matched by name at link time, so the vertex shader must write them under the same
    // names.
    text += in + "lowp vec4 v_color;\n";
    if (alphaTest)
        text += "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode > 0)
    {
        text += in + "lowp vec4 _glesFogColorPreMul;\n";
        text += in + "lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < units; ++i)
    {
        const std::string stage = std::to_string(i);
        if (key.IsCube(i))
        {
            text += in + "highp vec3 v_texCoord" + stage + ";\n";
            text += "uniform samplerCube u_sampler" + stage + ";\n";
        }
        else
        {
            // Object texgen passes four components so that main can divide by w for each pixel.
            text += in + (key.texGenModes[i] == kFFTexGenObject ? "highp vec4 v_texGenObjCoord" : "mediump vec2 v_texCoord") +
                    stage + ";\n";
            text += "uniform sampler2D u_sampler" + stage + ";\n";
        }
        text += "uniform lowp vec4 _glesTextureEnvColor" + stage + ";\n";
    }
    if (es3)
        text += "out lowp vec4 _glesFragColor;\n";

    text += "\nvoid main()\n";
    text += "{\n";
    text += "    lowp vec4 color = v_color;\n";
    if (units > 0)
    {
        for (int i = 0; i < units; ++i)
        {
            if (!key.IsCube(i) && key.texGenModes[i] == kFFTexGenObject)
            {
                // Declares the divided coordinate under the name other units receive as an input,
                // so one lookup line below serves them all.
                const std::string stage = std::to_string(i);
                text += "\thighp vec2 v_texCoord" + stage + " = v_texGenObjCoord" + stage + ".xy / v_texGenObjCoord" +
                        stage + ".w;\n";
            }
        }
        for (int i = 0; i < units; ++i)
        {
            const std::string stage = std::to_string(i);
            const char* lookup = es3 ? "texture" : key.IsCube(i) ? "textureCube" : "texture2D";
            // Each stage has its own braces because it declares texture and prev again. A
            // variable's scope starts after its initialiser, so in ES 3 the texture() call on the
            // declaring line still means the built-in function.
            text += "    {\n        /* Combiner " + stage + " */\n";
            text += "        lowp vec4 texture = " + std::string(lookup) + "(u_sampler" + stage + ", v_texCoord" + stage +
                    ");\n";
            // Copied before color changes, so a separate alpha statement reads the previous
            // stage's result and not the RGB just written.
            text += "        lowp vec4 prev = " + std::string(i == 0 ? "v_color" : "color") + ";\n";
            // Equal descriptors need only one statement. Otherwise colour goes first, because a
            // dot-product colour combiner also writes alpha, which the alpha combiner may then
            // replace.
            if (key.colorCombiners[i] == key.alphaCombiners[i])
                WriteCombinerGLES(text, i, key.colorCombiners[i], kCombinerRGBA);
            else
            {
                WriteCombinerGLES(text, i, key.colorCombiners[i], kCombinerRGB);
                WriteCombinerGLES(text, i, key.alphaCombiners[i], kCombinerAlpha);
            }
            text += "    }\n";
        }
    }
    // Fog is one multiply-add per channel: 0.8 * 0.5 + 0.1 gives 0.5.
    if (key.fogMode == 0)
        text += "    " + std::string(output) + " = color;\n";
    else
        text += "    " + std::string(output) + " = color * _glesFogVar + _glesFogColorPreMul;\n";
    // The test reads color.a, which is the alpha before fog, since fog changes only the output.
    if (alphaTest)
    {
        if (key.alphaTest == kFuncNever)
            text += "        discard;\n";
        else if (const char* reject = RejectingComparison(key.alphaTest))
        {
            text += "    if (color.a " + std::string(reject) + "_glesAlphaTestReference)\n";
            text += "        discard;\n";
        }
    }
    text += "}\n";
    return text;
}
