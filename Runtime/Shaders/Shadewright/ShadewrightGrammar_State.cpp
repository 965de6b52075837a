/*
 * Reads state commands into the record on top of the stack, so a setting holds for its block and
 * for blocks nested after it. The block parsers ask IsStateCommand before calling
 * ParseStateCommand, which consumes the keyword and then reads its arguments. Most settings are
 * stored as a ParserValue, either a fixed number or a reference to a property by its ID. A
 * repeated setting overwrites the earlier one, while tags and channel bindings are merged into
 * what the record already holds.
 */
#include "Runtime/Shaders/Shadewright/ShadewrightGrammar_Local.h"

#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <cstdio>

namespace Shadewright
{
namespace
{
// A property ID of -1 marks a literal number; a reference carries the ID and a value of 0.
ParserValue Fixed(float v)
{
    return ParserValue{v, -1};
}

// Apart from targets 13 to 28, the pairs are fixed: source 0 goes only to target 1, source 1 to 3,
// source 2 to 2, and sources 3 to 5 to any target from 4 to 12. So COLOR, source 2, is refused for
// target 4.
bool IsValidBinding(int source, int target)
{
    if (target >= 13 && target <= 28)
        return true;
    if ((source == 0 && target == 1) || (source == 1 && target == 3) || (source == 2 && target == 2))
        return true;
    return source >= 3 && source <= 5 && target >= 4 && target <= 12;
}
} // namespace

// Must list the same tokens as the switch in ParseStateCommand: a token missing here is never
// handed to it, and one missing there ends in a syntax error.
bool ShaderGrammar::IsStateCommand(int token)
{
    switch (token)
    {
    case kTokLOD: case kTokName: case kTokTags: case kTokBindChannels: case kTokColor:
    case kTokMaterial: case kTokFog: case kTokStencil: case kTokLighting: case kTokSeparateSpecular:
    case kTokAlphaToMask: case kTokZWrite: case kTokZTest: case kTokAlphaTest: case kTokCull:
    case kTokColorMaskKw: case kTokColorMaterial: case kTokBlend: case kTokBlendOpKw: case kTokOffset:
    case kTokGpuProgramID: case kTokProgram:
        return true;
    default:
        return false;
    }
}

ParserValue ShaderGrammar::ParseValue()
{
    if (m_Token == kTokPropRef)
        return ParserValue{0, PropertyNameID(ExpectText(kTokPropRef))};
    return Fixed(ExpectNumber());
}

// PROPREF or the coded word token.
ParserValue ShaderGrammar::ParseCoded(int token)
{
    if (m_Token == kTokPropRef)
        return ParserValue{0, PropertyNameID(ExpectText(kTokPropRef))};
    // The code is kept as a float, so a fixed word and a property reference fit the same field.
    return Fixed(float(ExpectCode(token)));
}

// Either one reference supplies the whole colour, or each component is a number or a reference of
// its own. Alpha is optional and becomes 1.
ParserColor ShaderGrammar::ParseColor()
{
    ParserColor color;
    if (m_Token == kTokPropRef)
    {
        color.vectorID = PropertyNameID(ExpectText(kTokPropRef));
        return color;
    }
    Expect('(');
    for (int i = 0; i < 3; ++i)
    {
        if (i)
            Expect(',');
        color.c[i] = ParseValue();
    }
    color.c[3] = Fixed(1);
    if (m_Token == ',')
    {
        Advance();
        color.c[3] = ParseValue();
    }
    Expect(')');
    return color;
}

ParserValue ShaderGrammar::ParseSwitch()
{
    if (m_Token == kTokOn || m_Token == kTokOff)
    {
        float v = m_Token == kTokOn ? 1.0f : 0.0f;
        Advance();
        return Fixed(v);
    }
    // ParseValue would also take a plain number, so anything but a reference is turned away first.
    if (m_Token != kTokPropRef)
        Fail();
    return ParseValue();
}

// For settings stored as a plain byte, which cannot hold a property reference.
uint8_t ShaderGrammar::ParseOnOff()
{
    if (m_Token != kTokOn && m_Token != kTokOff)
        Fail();
    uint8_t v = m_Token == kTokOn;
    Advance();
    return v;
}

void ShaderGrammar::ParseStateCommand()
{
    // Stays valid through the whole switch, as no command below pushes or pops a record.
    ParserState& s = Top();
    // Saved because Advance replaces m_Token with the first argument.
    int command = m_Token;
    Advance();
    switch (command)
    {
    case kTokLOD: s.lod = TruncateToInt(ExpectNumber()); break;
    case kTokName: s.name = UpperCase(ExpectText(kTokString)); break;
    case kTokTags: ParseTags(s.tags); break;
    case kTokBindChannels: ParseBindChannels(); break;
    case kTokColor: s.color = ParseColor(); break;
    case kTokMaterial: ParseMaterial(); break;
    case kTokFog: ParseFog(); break;
    case kTokStencil: ParseStencil(); break;
    case kTokLighting: s.lighting = ParseOnOff(); break;
    case kTokSeparateSpecular: s.separateSpecular = ParseOnOff(); break;
    case kTokAlphaToMask: s.alphaToMask = ParseSwitch(); break;
    case kTokZWrite: s.zWrite = ParseSwitch(); break;
    case kTokZTest:
        // On and Off are shorthands for the comparison codes 4 and 0; AlphaTest below uses the
        // same two.
        if (m_Token == kTokOn || m_Token == kTokOff)
        {
            s.zTest = Fixed(m_Token == kTokOn ? 4.0f : 0.0f);
            Advance();
        }
        else
            s.zTest = ParseCoded(kTokCmpFunc);
        break;
    case kTokAlphaTest:
        // Off takes no reference value and leaves the inherited one in place. All other forms, On
        // included, must be followed by one.
        if (m_Token == kTokOff)
        {
            Advance();
            s.alphaTestFunc = Fixed(0);
        }
        else
        {
            if (m_Token == kTokOn)
            {
                Advance();
                s.alphaTestFunc = Fixed(4);
            }
            else
                s.alphaTestFunc = ParseCoded(kTokCmpFunc);
            s.alphaTestRef = ParseValue();
        }
        break;
    case kTokCull:
        if (m_Token == kTokOff)
        {
            Advance();
            s.cull = Fixed(0);
        }
        else
            s.cull = ParseCoded(kTokCullMode);
        break;
    case kTokColorMaskKw:
        if (m_Token == kTokOff)
        {
            Advance();
            s.colorMask = Fixed(0);
        }
        else
            s.colorMask = ParseCoded(kTokColorMask);
        break;
    case kTokColorMaterial: s.colorMaterial = ExpectCode(kTokColorMaterialMode); break;
    case kTokBlend:
        if (m_Token == kTokOff)
        {
            Advance();
            // Off is stored as factor codes 1 and 0 for both colour and alpha; no separate flag
            // records it.
            s.srcBlend = s.srcBlendAlpha = Fixed(1);
            s.dstBlend = s.dstBlendAlpha = Fixed(0);
            break;
        }
        s.srcBlend = ParseCoded(kTokBlendFactor);
        s.dstBlend = ParseCoded(kTokBlendFactor);
        if (m_Token == ',')
        {
            Advance();
            s.srcBlendAlpha = ParseCoded(kTokBlendFactor);
            s.dstBlendAlpha = ParseCoded(kTokBlendFactor);
        }
        else
        {
            // With a single pair, alpha follows colour. This also replaces separate alpha factors
            // that the record inherited from an outer block.
            s.srcBlendAlpha = s.srcBlend;
            s.dstBlendAlpha = s.dstBlend;
        }
        break;
    case kTokBlendOpKw:
        s.blendOp = ParseCoded(kTokBlendOp);
        // Set first as the default, then overwritten if a second operation follows the comma.
        s.blendOpAlpha = s.blendOp;
        if (m_Token == ',')
        {
            Advance();
            s.blendOpAlpha = ParseCoded(kTokBlendOp);
        }
        break;
    case kTokOffset:
        s.offsetFactor = ParseValue();
        Expect(',');
        s.offsetUnits = ParseValue();
        break;
    case kTokGpuProgramID: s.gpuProgramID = TruncateToInt(ExpectNumber()); break;
    case kTokProgram: ParseProgram(); break;
    default: Fail();
    }
}

void ShaderGrammar::ParseBindChannels()
{
    Expect('{');
    // Bindings are gathered in a table of their own and merged only after the closing brace. The
    // loop needs at least one Bind line.
    ParserChannelTable table;
    do
    {
        Expect(kTokBind);
        std::string name = ExpectText(kTokString);
        Expect(',');
        int target = ExpectCode(kTokChannel);
        int source = GetShaderChannelFromName(name);
        if (!IsValidBinding(source, target))
        {
            char text[96];
            std::snprintf(text, sizeof text, "Invalid channel binding (%d to %d)", source, target);
            m_Messages.Add(text, 0, false, false);
            // In a do-while loop this jumps to the condition, so the closing brace is still
            // noticed after a refused binding.
            continue;
        }
        table.Bind(source, target);
    } while (m_Token != '}');
    Advance();
    ParserChannelTable& record = Top().channels;
    // Only targets bound in this block are passed on, since -1 marks an unbound one; the others
    // keep what the record inherited. Target 0 is left out.
    for (int t = 1; t < ParserChannelTable::kTargetCount; ++t)
    {
        int source = table.e[t];
        if (source != -1)
            record.Bind(source, t);
    }
}

// Items may come in any order, and those not mentioned keep their inherited values. An empty block
// is accepted and changes nothing.
void ShaderGrammar::ParseMaterial()
{
    ParserState& s = Top();
    Expect('{');
    while (m_Token != '}')
    {
        int item = m_Token;
        Advance();
        switch (item)
        {
        case kTokAmbient: s.ambient = ParseColor(); break;
        case kTokDiffuse: s.diffuse = ParseColor(); break;
        case kTokSpecular: s.specular = ParseColor(); break;
        case kTokEmission: s.emission = ParseColor(); break;
        case kTokShininess: s.shininess = ParseValue(); break;
        default: Fail();
        }
    }
    Advance();
}

void ShaderGrammar::ParseFog()
{
    ParserState& s = Top();
    Expect('{');
    while (m_Token != '}')
    {
        int item = m_Token;
        Advance();
        switch (item)
        {
        case kTokColor: s.fogColor = ParseColor(); break;
        case kTokMode: s.fogMode = ExpectCode(kTokFogMode); break;
        case kTokDensity: s.fogDensity = ParseValue(); break;
        // Start and end are given together with a comma between them, so one cannot be changed
        // without the other.
        case kTokRange:
            s.fogStart = ParseValue();
            Expect(',');
            s.fogEnd = ParseValue();
            break;
        default: Fail();
        }
    }
    Advance();
}

void ShaderGrammar::ParseStencil()
{
    ParserState& s = Top();
    Expect('{');
    while (m_Token != '}')
    {
        int item = m_Token;
        Advance();
        switch (item)
        {
        case kTokRef: s.stencilRef = ParseValue(); break;
        case kTokReadMask: s.stencilReadMask = ParseValue(); break;
        case kTokWriteMask: s.stencilWriteMask = ParseValue(); break;
        // The plain, front and back settings are three separate groups. A plain item does not
        // reach into the other two, so the front and back values stay as inherited unless their
        // own items are given.
        case kTokComp: s.stencil.comp = ParseCoded(kTokCmpFunc); break;
        case kTokCompFront: s.stencilFront.comp = ParseCoded(kTokCmpFunc); break;
        case kTokCompBack: s.stencilBack.comp = ParseCoded(kTokCmpFunc); break;
        case kTokStencilPass: s.stencil.pass = ParseCoded(kTokStencilOp); break;
        case kTokFail: s.stencil.fail = ParseCoded(kTokStencilOp); break;
        case kTokZFail: s.stencil.zFail = ParseCoded(kTokStencilOp); break;
        case kTokPassFront: s.stencilFront.pass = ParseCoded(kTokStencilOp); break;
        case kTokFailFront: s.stencilFront.fail = ParseCoded(kTokStencilOp); break;
        case kTokZFailFront: s.stencilFront.zFail = ParseCoded(kTokStencilOp); break;
        case kTokPassBack: s.stencilBack.pass = ParseCoded(kTokStencilOp); break;
        case kTokFailBack: s.stencilBack.fail = ParseCoded(kTokStencilOp); break;
        case kTokZFailBack: s.stencilBack.zFail = ParseCoded(kTokStencilOp); break;
        default: Fail();
        }
    }
    Advance();
}
} // namespace Shadewright
