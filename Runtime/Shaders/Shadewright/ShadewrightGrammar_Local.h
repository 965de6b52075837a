#pragma once
// The Shadewright grammar: a recursive-descent reader over the scanner with
// one token of look-ahead, filling the parsed form. It stops at the first
// syntax error (no recovery).

#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShadewrightLexer_Local.h"

#include <memory>
#include <string>
#include <vector>

class ShaderMessageSet;

namespace Shadewright
{
class ShaderGrammar
{
public:
    ShaderGrammar(ShaderLexer& lexer, ShaderMessageSet& messages, ParserShader& shader, int rendererKind,
                  const ParserState& bottom);

    // 0 accepted, 1 syntax error, 2 nesting too deep ("memory exhausted").
    int Run();
    // Records above the bottom one (0 after a complete parse).
    size_t GetPushedCount() const { return m_Stack.size() - 1; }

private:
    struct SyntaxError
    {
        int result;
    };

    [[noreturn]] void Fail(int result = 1);
    void Advance();
    void Expect(int token);
    std::string ExpectText(int token);
    float ExpectNumber();
    int ExpectCode(int token);
    ParserState& Top() { return *m_Stack.back(); }
    void Push();
    void Pop();

    // Structure.
    void ParseShaderBody();
    void ParseProperties();
    void ParseProperty(std::vector<ParserProperty>& list);
    void ParseVectorLiteral(float out[4]);
    void ParseShaderItem();
    void ParseCategory();
    void ParseSubShader();
    std::unique_ptr<ParserBasePass> ParsePass();
    std::unique_ptr<ParserBasePass> ParseGrabPass();
    void ParseTags(TagMap& target);

    // State commands.
    static bool IsStateCommand(int token);
    void ParseStateCommand();
    ParserValue ParseValue();
    ParserValue ParseCoded(int token);
    ParserColor ParseColor();
    ParserValue ParseSwitch();
    uint8_t ParseOnOff();
    void ParseBindChannels();
    void ParseMaterial();
    void ParseFog();
    void ParseStencil();

    // Programs and texture stages.
    void ParseProgram();
    void ParseSubProgram(ParserProgram& list);
    void ParseSubProgramItem(ParserSubProgram* sub);
    void ParseTextureStage(std::vector<ParserTextureStage>& stages);
    uint32_t ParseCombiner();
    int ParseCombinerSource();

    ShaderLexer& m_Lexer;
    ShaderMessageSet& m_Messages;
    ParserShader& m_Shader;
    int m_RendererKind;
    std::vector<std::unique_ptr<ParserState>> m_Stack;  // [0] is the bottom record
    std::unique_ptr<ParserProgram> m_Programs[ParserPass::kStageCount];
    int m_Token = 0;
    TokenValue m_Value;
};

// ASCII a to z become A to Z.
std::string UpperCase(std::string s);
int PropertyNameID(const std::string& name);
int TruncateToInt(float value);
int GetShaderChannelFromName(const std::string& name);
} // namespace Shadewright
