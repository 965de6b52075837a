/*
 * Turns the token stream of one shader text into a ParserShader. Run loads the first token; from
 * then on m_Token is the first unread token, and a parse method leaves the token after its
 * construct there. Render state lives on a stack of records: a category, subshader or pass pushes
 * a copy of the enclosing record, edits it and pops it, so inner blocks inherit outer settings
 * without changing them. Programs read inside a pass wait in m_Programs until ParsePass takes
 * them. An error throws out of the whole descent to Run, leaving in the shader what was already
 * stored.
 */
#include "Runtime/Shaders/Shadewright/ShadewrightGrammar_Local.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/GraphicsDevice/CurrentShaderName.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <cmath>
#include <cstring>

namespace Shadewright
{
namespace
{
// Deeper nesting than this fails the parse like a full parser stack would;
// it also bounds the recursion of nested categories.
constexpr size_t kMaxNesting = 1000;

// Folds only ASCII letters, so the result does not depend on the locale.
bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Keys already held keep their values.
void MergeTags(TagMap& target, const TagMap& block)
{
    for (const auto& kv : block)
        target.insert(kv);
}
} // namespace

std::string UpperCase(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

int PropertyNameID(const std::string& name)
{
    FastPropertyName n;
    n.Init(name.c_str());
    return n.index;
}

int TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int(value);
}

// The position in the table is the source channel number, so "TexCoord1" gives 4 in any letter
// case. IsValidBinding tests these numbers, so the order must not change. An unknown name gives
// -1.
int GetShaderChannelFromName(const std::string& name)
{
    static const char* const kNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    for (int i = 0; i < 6; ++i)
        if (EqualsNoCase(name, kNames[i]))
            return i;
    return -1;
}

ShaderGrammar::ShaderGrammar(ShaderLexer& lexer, ShaderMessageSet& messages, ParserShader& shader,
                             int rendererKind, const ParserState& bottom)
    : m_Lexer(lexer), m_Messages(messages), m_Shader(shader), m_RendererKind(rendererKind)
{
    // The bottom record is a copy of the caller's and is never popped by a balanced parse, so Top
    // always has a record to return.
    m_Stack.push_back(std::make_unique<ParserState>(bottom));
}

// A throw skips the pending Pop calls, so after a failure GetPushedCount tells how deep the parse
// was when it stopped.
int ShaderGrammar::Run()
{
    try
    {
        Advance();
        ParseShaderBody();
        Expect(kTokEnd);
        return 0;
    }
    catch (const SyntaxError& e)
    {
        return e.result;
    }
}

void ShaderGrammar::Fail(int result)
{
    // The report goes out before unwinding, while the lexer still stands at the token that did not
    // fit.
    m_Lexer.ReportParseError(result == 2 ? "memory exhausted" : "syntax error");
    throw SyntaxError{result};
}

// Overwrites m_Value along with m_Token, so a token's text, number or code must be taken out
// before this is called.
void ShaderGrammar::Advance()
{
    m_Token = m_Lexer.Next(m_Value);
}

void ShaderGrammar::Expect(int token)
{
    if (m_Token != token)
        Fail();
    // The end token is left in place, as there is nothing to read after it.
    if (token != kTokEnd)
        Advance();
}

std::string ShaderGrammar::ExpectText(int token)
{
    if (m_Token != token)
        Fail();
    std::string text = std::move(m_Value.text);
    Advance();
    return text;
}

float ShaderGrammar::ExpectNumber()
{
    if (m_Token != kTokNumber)
        Fail();
    float v = m_Value.number;
    Advance();
    return v;
}

// For token kinds that stand for a family of words; the code tells which word was read.
int ShaderGrammar::ExpectCode(int token)
{
    if (m_Token != token)
        Fail();
    int code = m_Value.code;
    Advance();
    return code;
}

void ShaderGrammar::Push()
{
    // The bottom record counts too, so 999 nested blocks fit and the next one fails with result 2.
    if (m_Stack.size() >= kMaxNesting)
        Fail(2);
    // Each record has its own allocation, so a reference from Top stays valid when the vector
    // grows.
    m_Stack.push_back(std::make_unique<ParserState>(Top()));
}

void ShaderGrammar::Pop()
{
    m_Stack.pop_back();
}

void ShaderGrammar::ParseShaderBody()
{
    Expect(kTokShader);
    m_Shader.name = ExpectText(kTokString);
    SetCurrentShaderName(m_Shader.name);
    Expect('{');
    // Properties are accepted only directly after the opening brace; a later block reaches
    // ParseShaderItem and fails there.
    if (m_Token == kTokProperties)
        ParseProperties();
    while (m_Token != '}')
        ParseShaderItem();
    Advance();
}

void ShaderGrammar::ParseProperties()
{
    Advance();
    Expect('{');
    std::vector<ParserProperty> list;
    while (m_Token != '}')
        ParseProperty(list);
    Advance();
    // Stored only once the closing brace has been read, so a block with an error leaves the
    // shader's list untouched.
    m_Shader.properties = std::move(list);
}

void ShaderGrammar::ParseVectorLiteral(float out[4])
{
    Expect('(');
    for (int i = 0; i < 3; ++i)
    {
        if (i)
            Expect(',');
        out[i] = ExpectNumber();
    }
    // The fourth component is optional: (1, 0.5, 0) is stored as 1, 0.5, 0, 1.
    out[3] = 1.0f;
    if (m_Token == ',')
    {
        Advance();
        out[3] = ExpectNumber();
    }
    Expect(')');
}

void ShaderGrammar::ParseProperty(std::vector<ParserProperty>& list)
{
    ParserProperty p;
    std::vector<std::string> attributes;
    // Attributes arrive as the same token kind as property references and stand before the name,
    // so they are collected first and sorted out at the end.
    while (m_Token == kTokPropRef)
        attributes.push_back(ExpectText(kTokPropRef));
    p.name = ExpectText(kTokIdent);
    Expect('(');
    p.description = ExpectText(kTokString);
    Expect(',');
    switch (m_Token)
    {
    case kTokColor:
    case kTokVector:
        p.kind = m_Token == kTokColor ? ParserProperty::kColor : ParserProperty::kVector;
        Advance();
        Expect(')');
        Expect('=');
        ParseVectorLiteral(p.defaultValue);
        break;
    case kTokFloat:
        Advance();
        Expect(')');
        Expect('=');
        // A Float declaration whose default is in parentheses becomes a vector property.
        if (m_Token == '(')
        {
            p.kind = ParserProperty::kVector;
            ParseVectorLiteral(p.defaultValue);
        }
        else
        {
            p.kind = ParserProperty::kFloat;
            p.defaultValue[0] = ExpectNumber();
        }
        break;
    case kTokRange:
        p.kind = ParserProperty::kRange;
        Advance();
        Expect('(');
        // The limits go to slots 1 and 2 and the default to slot 0: limits 0 and 2 with default
        // 0.5 are stored as 0.5, 0, 2. The default is not checked against the limits. Of the two
        // closing parentheses, the first ends the range and the second the declaration.
        p.defaultValue[1] = ExpectNumber();
        Expect(',');
        p.defaultValue[2] = ExpectNumber();
        Expect(')');
        Expect(')');
        Expect('=');
        p.defaultValue[0] = ExpectNumber();
        break;
    case kTokTexDim:
        p.kind = ParserProperty::kTexture;
        p.textureDimension = ExpectCode(kTokTexDim);
        Expect(')');
        Expect('=');
        p.defaultTextureName = ExpectText(kTokString);
        if (m_Token == '{')
        {
            Advance();
            while (m_Token != '}')
            {
                switch (m_Token)
                {
                case kTokTexDim:  // the declaration's dimension wins
                case kTokLightmapMode: Advance(); break;
                case kTokTexGen:
                    Advance();
                    p.texGenMode = ExpectCode(kTokTexGenMode);
                    break;
                case kTokMatrix:
                    Advance();
                    p.textureMatrixName = ExpectText(kTokPropRef);
                    break;
                default: Fail();
                }
            }
            Advance();
        }
        break;
    default: Fail();
    }
    // The two known names turn into flag bits, whatever their letter case; other attributes are
    // kept as text in source order.
    for (std::string& a : attributes)
    {
        if (EqualsNoCase(a, "HideInInspector"))
            p.flags |= ParserProperty::kHideInInspector;
        else if (EqualsNoCase(a, "PerRendererData"))
            p.flags |= ParserProperty::kPerRendererData;
        else
            p.attributes.push_back(std::move(a));
    }
    list.push_back(std::move(p));
}

void ShaderGrammar::ParseShaderItem()
{
    switch (m_Token)
    {
    case kTokCategory: ParseCategory(); return;
    case kTokSubShader: ParseSubShader(); return;
    case kTokFallback:
        Advance();
        if (m_Token == kTokOff)
        {
            Advance();
            m_Shader.fallbackOff = 1;
            return;
        }
        m_Shader.fallbackName = ExpectText(kTokString);
        if (m_Token == ',')
        {
            Advance();
            // The number after the comma must be there, but its value is dropped.
            ExpectNumber();
        }
        return;
    case kTokDependency:
    {
        Advance();
        std::string first = ExpectText(kTokString);
        Expect('=');
        std::string second = ExpectText(kTokString);
        m_Shader.dependencies.emplace_back(std::move(first), std::move(second));
        return;
    }
    case kTokCustomEditor:
        Advance();
        m_Shader.customEditorName = ExpectText(kTokString);
        return;
    default: Fail();
    }
}

void ShaderGrammar::ParseCategory()
{
    Advance();
    Expect('{');
    Push();
    // State commands must come before the items. Once an item has been read, a state command ends
    // up in ParseShaderItem and is a syntax error.
    while (IsStateCommand(m_Token))
        ParseStateCommand();
    while (m_Token != '}')
        ParseShaderItem();
    Advance();
    Pop();
}

void ShaderGrammar::ParseSubShader()
{
    Advance();
    Expect('{');
    Push();
    auto sub = std::make_unique<ParserSubShader>();
    // At least one pass is required, because an empty block reaches ParsePass with the closing
    // brace and fails. State commands may stand before each pass; they change the subshader's
    // record, so they affect the passes after them and not those already read. None may follow the
    // last pass.
    do
    {
        while (IsStateCommand(m_Token))
            ParseStateCommand();
        sub->passes.push_back(ParsePass());
    } while (m_Token != '}');
    Advance();
    // Read after the last pass and before Pop, so tags and a level set between passes count as
    // well.
    sub->tags = Top().tags;
    sub->lod = Top().lod;
    Pop();
    m_Shader.subShaders.push_back(std::move(sub));
}

std::unique_ptr<ParserBasePass> ShaderGrammar::ParsePass()
{
    if (m_Token == kTokGrabPass)
        return ParseGrabPass();
    if (m_Token == kTokUsePass)
    {
        Advance();
        auto use = std::make_unique<ParserUsePass>();
        use->text = ExpectText(kTokString);
        return use;
    }
    Expect(kTokPass);
    Expect('{');
    Push();
    // The slots are shared by the whole parse. Clearing them here keeps a program read outside
    // this pass, such as one among the subshader's commands, from ending up in it.
    for (auto& slot : m_Programs)
        slot.reset();
    while (IsStateCommand(m_Token))
        ParseStateCommand();
    std::vector<ParserTextureStage> stages;
    // After the first texture stage only further stages may follow; a state command there fails
    // the check below.
    while (m_Token == kTokSetTexture)
        ParseTextureStage(stages);
    if (m_Token != '}')
        Fail();
    auto pass = std::make_unique<ParserPass>();
    // Must run before Pop, which destroys the record being copied.
    pass->state = Top();
    pass->stages = std::move(stages);
    for (int i = 0; i < ParserPass::kStageCount; ++i)
        pass->programs[i] = std::move(m_Programs[i]);
    Pop();
    Advance();
    return pass;
}

std::unique_ptr<ParserBasePass> ShaderGrammar::ParseGrabPass()
{
    Advance();
    Expect('{');
    // No record is pushed here, so a grab pass holds just its own tags and inherits none from the
    // enclosing blocks.
    auto grab = std::make_unique<ParserGrabPass>();
    while (m_Token != '}')
    {
        switch (m_Token)
        {
        case kTokTags:
            Advance();
            ParseTags(grab->tags);
            break;
        case kTokName:
            Advance();
            grab->name = UpperCase(ExpectText(kTokString));
            break;
        case kTokString: grab->textureName = ExpectText(kTokString); break;
        default: Fail();
        }
    }
    Advance();
    return grab;
}

void ShaderGrammar::ParseTags(TagMap& target)
{
    Expect('{');
    TagMap block;
    while (m_Token != '}')
    {
        int kind = m_Token;
        if (kind != kTokIdent && kind != kTokString)
            Fail();
        std::string key = ExpectText(kind);
        Expect('=');
        // The value must be the same token kind as its key: two identifiers or two strings, never
        // one of each.
        std::string value = ExpectText(kind);
        block[GetTagID(key.c_str())] = GetTagID(value.c_str());
    }
    Advance();
    // Within one block the last value of a key wins, but across blocks the first does. A subshader
    // starts with its category's tags, so a key set in the category keeps that value even if the
    // subshader sets it again.
    MergeTags(target, block);
}
} // namespace Shadewright
