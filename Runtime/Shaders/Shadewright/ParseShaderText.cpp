#include "Runtime/Shaders/Shadewright/ParseShaderText.h"

#include "Runtime/GraphicsDevice/CurrentShaderName.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShadewrightGrammar_Local.h"
#include "Runtime/Shaders/Shadewright/ShadewrightLexer_Local.h"

namespace Shadewright
{
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int rendererKind,
                                              ShaderMessageSet& messages)
{
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    SetCurrentShaderName(std::string());

    ParserState bottom;
    bottom.SetDefaults();
    auto shader = std::make_unique<ParserShader>();

    // Every piece of parse state is local to this call, so a failed parse
    // leaves nothing behind and a nested compilation may start afterwards.
    ShaderLexer lexer(messages);
    int result = 1;
    if (lexer.Begin(text, length))
    {
        ShaderGrammar grammar(lexer, messages, *shader, rendererKind, bottom);
        result = grammar.Run();
    }
    lexer.End();
    if (result != 0)
        return nullptr;
    return shader;
}
} // namespace Shadewright
