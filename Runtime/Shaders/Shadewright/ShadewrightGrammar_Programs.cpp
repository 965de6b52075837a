/*
 * Reads the program blocks and texture stages that a pass can hold. ParseProgram collects the
 * sub-programs of one block and puts them in the m_Programs slot of their stage, from where
 * ParsePass moves them into the pass. A sub-program for another platform is still read item by
 * item, because only the grammar can find its end, but nothing of it is stored. Texture stages go
 * to the caller's list, each combine expression packed into a 32-bit word.
 */
#include "Runtime/Shaders/Shadewright/ShadewrightGrammar_Local.h"

#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/Shadewright/ParseShaderText.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <cstring>

namespace Shadewright
{
namespace
{
// The stage is the table position plus one, so "vp" gives 1 and "dp" gives 5; slot 0 is not used
// by any type here. The comparison is case-sensitive, and an unknown type gives -1.
int ProgramStage(const std::string& type)
{
    static const char* const kTypes[] = {"vp", "fp", "gp", "hp", "dp"};
    for (int i = 0; i < 5; ++i)
        if (type == kTypes[i])
            return i + 1;
    return -1;
}

// Parameter type codes.
enum { kParamFloat = 0, kParamInt = 1, kParamBool = 2, kParamHalf = 3, kParamShort = 4 };

ParserValueParam ValueParam(std::string name, int type, int index, int count)
{
    ParserValueParam p;
    p.name = std::move(name);
    p.type = type;
    p.index = index;
    p.count = count;
    return p;
}
} // namespace

// The pattern is searched for inside the platform string of a sub-program. The trailing space in
// "gles " matters: without it the pattern would also match "glesdesktop ". A null result means no
// filtering, so sub-programs of every platform are kept.
const char* GetPlatformPattern(int rendererKind)
{
    switch (rendererKind)
    {
    case 0: return "opengl";
    case 1: return "d3d9";
    case 2: return "d3d11";
    case 3: return "ps3";
    case 6: return "xbox360";
    case 8: return "gles ";
    case 9: return "flash";
    case 10: return "glesdesktop ";
    case 12: return "psp2";
    case 13: return "ps4";
    case 14: return "xboxone";
    default: return nullptr;
    }
}

void ShaderGrammar::ParseProgram()
{
    std::string type = ExpectText(kTokString);
    Expect('{');
    auto list = std::make_unique<ParserProgram>();
    while (m_Token == kTokSubProgram)
        ParseSubProgram(*list);
    Expect('}');
    int stage = ProgramStage(type);
    // The type is judged only after the block has been read, so a wrong one costs the block and
    // records an error while the parse goes on.
    if (stage < 0)
    {
        m_Messages.Add("Shader program had errors", m_Lexer.GetLine(), false, false);
        return;
    }
    // A repeated type is recorded as an error, and the later block still takes the slot. The line
    // is asked for after the block has been read, so it lies at or after its end.
    if (m_Programs[stage])
        m_Messages.Add("Shader program of type '" + type + "' already exists", m_Lexer.GetLine(), false, false);
    m_Programs[stage] = std::move(list);
}

void ShaderGrammar::ParseSubProgram(ParserProgram& list)
{
    Advance();
    // A sub-program without a platform string is kept on every platform.
    bool record = true;
    if (m_Token == kTokString)
    {
        const char* pattern = GetPlatformPattern(m_RendererKind);
        // Looks at the text in m_Value while the string is still the current token; the Advance
        // below overwrites it. For renderer kind 2, a string containing "d3d11" is kept and one
        // with only "d3d9" is skipped.
        if (pattern && m_Value.text.find(pattern) == std::string::npos)
            record = false;
        Advance();
    }
    Expect('{');
    std::unique_ptr<ParserSubProgram> sub;
    if (record)
        sub = std::make_unique<ParserSubProgram>();
    while (m_Token != '}')
        ParseSubProgramItem(sub.get());
    Advance();
    if (sub)
        list.push_back(std::move(sub));
}

// sub is null for a skipped sub-program: its items are read, nothing is kept.
void ShaderGrammar::ParseSubProgramItem(ParserSubProgram* sub)
{
    int item = m_Token;
    // A bare string is the program source; if there are several, the last one stays.
    if (item == kTokString)
    {
        std::string text = ExpectText(kTokString);
        if (sub)
            sub->source = std::move(text);
        return;
    }
    Advance();
    // Value and matrix parameters go to the latest constant buffer, if any.
    auto values = [&]() -> std::vector<ParserValueParam>& {
        // Dereferences sub, so call it only when sub is not null. Order in the text matters: a
        // parameter before the first constant buffer belongs to the sub-program, and one after it
        // belongs to the buffer declared last.
        return sub->constantBuffers.empty() ? sub->valueParams : sub->constantBuffers.back().valueParams;
    };
    auto matrices = [&]() -> std::vector<ParserValueParam>& {
        return sub->constantBuffers.empty() ? sub->matrixParams : sub->constantBuffers.back().matrixParams;
    };
    switch (item)
    {
    case kTokBind:
    {
        // Unlike the Bind lines in ParseBindChannels, there is no comma between name and target,
        // and the pair does not go through IsValidBinding.
        std::string name = ExpectText(kTokString);
        int target = ExpectCode(kTokChannel);
        if (sub)
            BindParserChannel(sub->channels, GetShaderChannelFromName(name), target);
        return;
    }
    case kTokFloat:
    case kTokScalarInt:
    case kTokScalarBool:
    case kTokScalarHalf:
    case kTokScalarShort:
    case kTokVector:
    case kTokVectorInt:
    case kTokVectorBool:
    case kTokVectorHalf:
    case kTokVectorShort:
    {
        int index = TruncateToInt(ExpectNumber());
        std::string name = ExpectText(kTokPropRef);
        int type = 0, count = 1;
        switch (item)
        {
        case kTokScalarInt: case kTokVectorInt: type = kParamInt; break;
        case kTokScalarBool: case kTokVectorBool: type = kParamBool; break;
        case kTokScalarHalf: case kTokVectorHalf: type = kParamHalf; break;
        case kTokScalarShort: case kTokVectorShort: type = kParamShort; break;
        default: break;
        }
        // Only the plain float vector may leave out its count, which is then 4: Vector with index
        // 12 and no count takes 4, with a trailing 3 it takes 3. The integer, bool, half and short
        // vectors must state it. Scalars keep 1.
        if (item == kTokVector)
        {
            count = 4;
            if (m_Token == kTokNumber)
                count = TruncateToInt(ExpectNumber());
        }
        else if (item == kTokVectorInt || item == kTokVectorBool || item == kTokVectorHalf || item == kTokVectorShort)
            count = TruncateToInt(ExpectNumber());
        if (sub)
            values().push_back(ValueParam(std::move(name), type, index, count));
        return;
    }
    case kTokMatrix:
    case kTokMatrixHalf:
    {
        ParserValueParam m;
        m.type = item == kTokMatrix ? kParamFloat : kParamHalf;
        m.index = TruncateToInt(ExpectNumber());
        m.name = ExpectText(kTokPropRef);
        m.count = 4;
        // The count is optional for both matrix types. A number here cannot belong to the next
        // item, since items begin with a keyword or a string.
        if (m_Token == kTokNumber)
            m.count = TruncateToInt(ExpectNumber());
        if (sub)
            matrices().push_back(std::move(m));
        return;
    }
    case kTokSetTexture:
    {
        ParserTextureParam t;
        if (m_Token == kTokPropRef)
        {
            t.name = ExpectText(kTokPropRef);
            t.kind = ExpectCode(kTokTexDim);
            // Without a written index the texture is numbered by its place: with two textures
            // already held, this one gets 2 for both indices. A skipped sub-program has no list to
            // count, and its value is thrown away.
            t.index = t.secondIndex = sub ? int(sub->textureParams.size()) : 0;
        }
        else
        {
            t.index = TruncateToInt(ExpectNumber());
            t.name = ExpectText(kTokPropRef);
            t.kind = ExpectCode(kTokTexDim);
            // The second index equals the first unless another number follows the dimension.
            t.secondIndex = t.index;
            if (m_Token == kTokNumber)
                t.secondIndex = TruncateToInt(ExpectNumber());
        }
        if (sub)
            sub->textureParams.push_back(std::move(t));
        return;
    }
    case kTokKeywords:
    {
        Expect('{');
        uint64_t mask = 0;
        while (m_Token != '}')
        {
            std::string keyword = ExpectText(kTokString);
            // Keywords are looked up only for a kept sub-program, so skipped ones do not create
            // entries in the registry.
            if (sub)
            {
                int id = ShaderKeywordRegistry::GetOrCreate(keyword.c_str());
                // Id 5 sets bit 5, and a negative id adds no bit. The cast comes before the shift
                // because shifting a 32-bit int that far would be undefined.
                if (id >= 0)
                    mask |= uint64_t(1) << (id % 64);
            }
        }
        Advance();
        // Assigned, not merged: a second keyword block replaces the mask of the first.
        if (sub)
            sub->keywords = mask;
        return;
    }
    case kTokConstBuffer:
    {
        ParserConstantBuffer cb;
        cb.name = ExpectText(kTokString);
        cb.size = TruncateToInt(ExpectNumber());
        if (sub)
            sub->constantBuffers.push_back(std::move(cb));
        return;
    }
    case kTokBindCB:
    case kTokSetBuffer:
    {
        std::string name;
        int index;
        // The two forms give their parts in opposite order: name then index for a constant buffer
        // binding, index then name for a buffer.
        if (item == kTokBindCB)
        {
            name = ExpectText(kTokString);
            index = TruncateToInt(ExpectNumber());
        }
        else
        {
            index = TruncateToInt(ExpectNumber());
            name = ExpectText(kTokPropRef);
        }
        if (sub && item == kTokBindCB)
            sub->constantBufferBindings.push_back(ParserNamedValue{std::move(name), index});
        else if (sub)
            sub->AddBufferParam(index, name.c_str());
        return;
    }
    default: Fail();
    }
}

void ShaderGrammar::ParseTextureStage(std::vector<ParserTextureStage>& stages)
{
    Advance();
    ParserTextureStage stage;
    stage.textureName = PropertyNameID(ExpectText(kTokPropRef));
    if (m_Token == '{')
    {
        Advance();
        while (m_Token != '}')
        {
            int item = m_Token;
            Advance();
            switch (item)
            {
            case kTokTexConstantColor:
                stage.constantColor = ParseColor();
                stage.hasConstantColor = 1;
                break;
            case kTokCombine:
                // One expression serves both colour and alpha. After a comma the alpha word comes
                // from its own expression, and bits 2 and 18 are added to it alone.
                stage.colorCombiner = stage.alphaCombiner = ParseCombiner();
                if (m_Token == ',')
                {
                    Advance();
                    stage.alphaCombiner = ParseCombiner() | (1u << 2) | (1u << 18);
                }
                break;
            case kTokMatrix: stage.matrixName = PropertyNameID(ExpectText(kTokPropRef)); break;
            default: Fail();
            }
        }
        Advance();
    }
    stages.push_back(stage);
}

// A source with "one -" before it is stored as its code plus 8, so source code 2 becomes 10.
int ShaderGrammar::ParseCombinerSource()
{
    if (m_Token == kTokTexOne)
    {
        Advance();
        Expect('-');
        return ExpectCode(kTokCombineSrc) + 8;
    }
    return ExpectCode(kTokCombineSrc);
}

// Reads first operand, operator, second operand and an optional scale. With no operator, the
// operation and the second operand stay 0 and the current token is left for the caller.
uint32_t ShaderGrammar::ParseCombiner()
{
    uint32_t first = uint32_t(ParseCombinerSource());
    uint32_t op = 0, second = 0;
    switch (m_Token)
    {
    case '*':
        Advance();
        second = uint32_t(ParseCombinerSource());
        op = 1;
        if (m_Token == '+' || m_Token == '-')
        {
            // a * b +/- c: b moves into the operation byte, c is the operand.
            uint32_t base = 224;
            // The base tells the three forms apart, and b's code is added to it. With code 2 for
            // b, a * b + c gives 162, a * b + - c gives 194 and a * b - c gives 226. The bases are
            // 32 apart, so a source code must stay below 32 to keep the forms distinct.
            if (m_Token == '+')
            {
                Advance();
                base = 160;
                if (m_Token == '-')
                {
                    Advance();
                    base = 192;
                }
            }
            else
                Advance();
            op = base + second;
            second = uint32_t(ParseCombinerSource());
        }
        break;
    case '+':
        Advance();
        op = 2;
        // A minus directly after the plus belongs to the operator and makes it 3 instead of 2.
        if (m_Token == '-')
        {
            Advance();
            op = 3;
        }
        second = uint32_t(ParseCombinerSource());
        break;
    case '-':
        Advance();
        op = 4;
        second = uint32_t(ParseCombinerSource());
        break;
    case kTokDot3:
    case kTokDot3RGBA:
        op = m_Token == kTokDot3 ? 6 : 7;
        Advance();
        second = uint32_t(ParseCombinerSource());
        break;
    case kTokLerp:
        Advance();
        Expect('(');
        // The blend factor is packed into the operation as 128 plus its code, so code 3 gives 131.
        // It is read directly as a source word, so the "one -" form is not accepted here.
        op = 128 + uint32_t(ExpectCode(kTokCombineSrc));
        Expect(')');
        second = uint32_t(ParseCombinerSource());
        break;
    default: break;
    }
    uint32_t scale = 1;
    // The scale word stands after the whole expression and defaults to 1.
    if (m_Token == kTokDouble || m_Token == kTokQuad)
    {
        scale = m_Token == kTokDouble ? 2 : 4;
        Advance();
    }
    return MakeCombinerWord(scale, first, op, second);
}
} // namespace Shadewright
