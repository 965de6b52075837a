/*
 * Scans short shader texts with ShaderLexer and compares its tokens, values, lines and messages
 * with tables written by hand. ScanText drives one text to its end and fills a Scan: Show turns
 * each token into a string, the line is read after it, and messages gather beside them. The token
 * table wants no messages, while the error test wants exactly one and no token past the failure.
 * Each case gets a new Scan and lexer, so a context that one text leaves open cannot colour the
 * next.
 */
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"
#include "Runtime/Shaders/Shadewright/ShadewrightLexer_Local.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Shadewright;

namespace
{
std::string K(int kind)
{
    return "kw" + std::to_string(kind);
}

std::string Show(int kind, const TokenValue& v)
{
    // Indexed by kind minus kTokCullMode, so the names must stand in the enum's order up to
    // kTokColorMaterialMode. A kind added between the two needs its name here, or later ones print
    // wrongly and the last reads past the array.
    static const char* const kCoded[] = {"CULLMODE", "BLENDFACTOR", "BLENDOP", "CMPFUNC", "STENCILOP",
                                         "COLORMASK", "CHANNEL", "FOGMODE", "COMBINESRC", "TEXDIM",
                                         "TEXGENMODE", "COLORMATERIALMODE"};
    switch (kind)
    {
    case kTokIdent: return "id:" + v.text;
    case kTokString: return "str:" + v.text;
    case kTokPropRef: return "prop:" + v.text;
    case kTokNumber:
    {
        char buf[32];
        // %g drops trailing zeros, so "1." and "1" both print num:1, and its six significant
        // digits hide the rounding of a float.
        std::snprintf(buf, sizeof buf, "num:%g", double(v.number));
        return buf;
    }
    default: break;
    }
    if (kind >= kTokCullMode && kind <= kTokColorMaterialMode)
        return std::string(kCoded[kind - kTokCullMode]) + ":" + std::to_string(v.code);
    if (kind < 256)
        return std::string("'") + char(kind) + "'";
    return K(kind);
}

struct Scan
{
    std::vector<std::string> tokens;
    std::vector<int> lines;  // line after each token
    ShaderMessageSet messages;
};

// Returns nothing because ASSERT_TRUE needs a void function. If Begin fails, the Scan stays empty
// and the caller's own checks run against that.
void ScanText(const std::string& text, Scan& out)
{
    ShaderLexer lexer(out.messages);
    // The size goes along with the pointer, so a zero byte inside the text reaches the scanner
    // instead of cutting the text short.
    ASSERT_TRUE(lexer.Begin(text.data(), text.size()));
    TokenValue v;
    for (int kind; (kind = lexer.Next(v)) != kTokEnd;)
    {
        out.tokens.push_back(Show(kind, v));
        out.lines.push_back(lexer.GetLine());
    }
    // After a scan error this extra call must not add a message either, since the error test
    // allows exactly one.
    EXPECT_EQ(lexer.Next(v), kTokEnd) << "the end repeats";
    lexer.End();
}

struct TokenCase
{
    const char* text;
    std::vector<std::string> tokens;
};
} // namespace

// Contexts show in words that change meaning: in "ZTest LEqual Less" the first comparison closes
// the context, so Less is an identifier. "Previous Alphabet" gives COMBINESRC:4 and then "bet",
// because "Previous Alpha" is longer than "Previous"; with two spaces the long form fails and
// COMBINESRC:0 comes before the identifier Alpha. "ColorMask 00.5" is a number because its four
// characters beat the mask "00".
TEST(ShadewrightLexer, TokenTable)
{
    const TokenCase cases[] = {
        // Keywords match in any case; a longer word is an identifier.
        {"Shader shader SHADER", {K(kTokShader), K(kTokShader), K(kTokShader)}},
        {"Shaders Shader2 ZWrite2", {"id:Shaders", "id:Shader2", "id:ZWrite2"}},
        {"True False", {K(kTokOn), K(kTokOff)}},
        // Comparison context: ends at a comparison word or a resetting keyword.
        {"ZTest LEqual Less", {K(kTokZTest), "CMPFUNC:4", "id:Less"}},
        {"ZTest [_ZT] Cull Less", {K(kTokZTest), "prop:_ZT", K(kTokCull), "CMPFUNC:2"}},
        {"ZTest [_ZT] Blend Less", {K(kTokZTest), "prop:_ZT", K(kTokBlend), "id:Less"}},
        {"AlphaTest Greater 0.5", {K(kTokAlphaTest), "CMPFUNC:5", "num:0.5"}},
        // Binding context: its words win over default keywords.
        {"Bind \"a\", Color", {K(kTokBind), "str:a", "','", "CHANNEL:2"}},
        {"Bind Texcoord Bind Texcoord0 Bind ATTR15", {K(kTokBind), "CHANNEL:4", K(kTokBind), "CHANNEL:5", K(kTokBind), "CHANNEL:28"}},
        {"Bind Color1", {K(kTokBind), "id:Color1"}},
        // Colour mask.
        {"ColorMask RGB", {K(kTokColorMaskKw), "COLORMASK:14"}},
        {"ColorMask A", {K(kTokColorMaskKw), "COLORMASK:1"}},
        {"ColorMask 0", {K(kTokColorMaskKw), "COLORMASK:0"}},
        {"ColorMask rgba", {K(kTokColorMaskKw), "COLORMASK:15"}},
        {"ColorMask Off", {K(kTokColorMaskKw), K(kTokOff)}},
        {"ColorMask [_M] A", {K(kTokColorMaskKw), "prop:_M", "COLORMASK:1"}},
        // Fog and stencil are exclusive until "}".
        {"Fog { Mode Off Global Exp2 Pass }", {K(kTokFog), "'{'", K(kTokMode), "FOGMODE:0", "FOGMODE:-1", "FOGMODE:3", "id:Pass", "'}'"}},
        {"Stencil { Off Pass Keep Comp Always Zero } Pass",
         {K(kTokStencil), "'{'", "id:Off", K(kTokStencilPass), "STENCILOP:0", K(kTokComp), "CMPFUNC:8", "STENCILOP:1", "'}'", K(kTokPass)}},
        // Colour material skips everything but its two words.
        {"ColorMaterial x;\n( AmbientAndDiffuse Emission", {K(kTokColorMaterial), "COLORMATERIALMODE:2", K(kTokEmission)}},
        // Texture context: combiner sources, its own One, TexGen.
        {"SetTexture [_T] { combine previous alpha * one - texture Pass }",
         {K(kTokSetTexture), "prop:_T", "'{'", K(kTokCombine), "COMBINESRC:4", "'*'", K(kTokTexOne), "'-'", "COMBINESRC:1", "id:Pass", "'}'"}},
        {"SetTexture Previous  Alpha", {K(kTokSetTexture), "COMBINESRC:0", "id:Alpha"}},
        {"2D TexGen CubeNormal Color }", {"TEXDIM:2", K(kTokTexGen), "TEXGENMODE:5", "id:Color", "'}'"}},
        {"Cube TexGen Bind Vertex", {"TEXDIM:4", K(kTokTexGen), K(kTokBind), "CHANNEL:1"}},
        {"SetTexture Bind Vertex", {K(kTokSetTexture), K(kTokBind), "id:Vertex"}},
        // Longest match where a word, an identifier, a number and a mask start
        // alike: the scan backs up to the longest one.
        {"SetTexture Previous Alphabet", {K(kTokSetTexture), "COMBINESRC:4", "id:bet"}},
        {"2Dx 3D.5", {"TEXDIM:2", "id:x", "TEXDIM:3", "num:0.5"}},
        {"ColorMask 0RGB", {K(kTokColorMaskKw), "COLORMASK:14"}},
        {"ColorMask RG0x", {K(kTokColorMaskKw), "id:RG0x"}},
        {"ColorMask 00.5", {K(kTokColorMaskKw), "num:0.5"}},
        {"ColorMask Add", {K(kTokColorMaskKw), "BLENDOP:0"}},
        // Property names.
        {"[_MainTex] [Toggle(FOO)] [a b.c,d]", {"prop:_MainTex", "prop:Toggle(FOO)", "prop:a b.c,d"}},
        {"[0a]", {"'['", "num:0", "id:a", "']'"}},
        {"[a-b]", {"'['", "id:a", "'-'", "id:b", "']'"}},
        {"[]", {"'['", "']'"}},
        {"[a\tb]", {"'['", "id:a", "id:b", "']'"}},
        // Numbers.
        {"1 -2 1. 0.25 .5 -.5", {"num:1", "num:-2", "num:1", "num:0.25", "num:0.5", "num:-0.5"}},
        {"- 5 +5 1e5 1.5.2", {"'-'", "num:5", "'+'", "num:5", "num:1", "id:e5", "num:1.5", "num:0.2"}},
        // Comments nest.
        {"/* a /* b */ c */ Shader", {K(kTokShader)}},
        {"/* a */ */", {"'*'", "'/'"}},
        {"/****/ Pass // Shader\nName", {K(kTokPass), K(kTokName)}},
        // Strings have no escapes; an open quote is a character.
        {"\"a\nb\" \"x", {"str:a\nb", "'\"'", "id:x"}},
        // Directives; #LINE followed by an identifier character is an identifier.
        {"#LINEx #line5 #warningX", {"id:#LINEx", "id:#line5", "id:#warningX"}},
        {"Shader ; \xC3", {K(kTokShader), "';'", "'\xC3'"}},
    };
    for (const TokenCase& c : cases)
    {
        Scan scan;
        ScanText(c.text, scan);
        EXPECT_EQ(scan.tokens, c.tokens) << "text: " << c.text;
        // Without this, a scan that fails after its last expected token would still pass.
        EXPECT_TRUE(scan.messages.empty()) << "text: " << c.text;
    }
}

TEST(ShadewrightLexer, LinesAndDirectives)
{
    struct Case
    {
        const char* text;
        int lastLine;  // line after the last token
        std::vector<std::string> messages;
    };
    // LF CR counts as one line and CR CR as two. A #LINE number names the next line after a plain
    // LF, while CR LF adds one to it (12 gives 13), and a missing number gives 0. Message texts
    // lose their leading blanks and the closing CR.
    const Case cases[] = {
        {"a\n\nb", 3, {}},
        {"a\r\nb", 2, {}},
        {"a\n\rb", 2, {}},
        {"a\r\rb", 3, {}},
        {"\"x\ny\" a", 2, {}},
        {"/* \n\n */ a", 3, {}},
        {"#LINE 100\na", 100, {}},
        {"#line 12\r\na", 13, {}},
        {"#LINE\na", 0, {}},
        {"#error Bad\na", 2, {"Bad"}},
        {"a\n#warning  Careful now\r\nb", 3, {"Careful now"}},
    };
    for (const Case& c : cases)
    {
        Scan scan;
        ScanText(c.text, scan);
        // Calling back() on an empty vector is undefined, so a scan without tokens has to stop the
        // test here.
        ASSERT_FALSE(scan.lines.empty()) << c.text;
        EXPECT_EQ(scan.lines.back(), c.lastLine) << c.text;
        std::vector<std::string> texts;
        for (const ShaderMessage& m : scan.messages.GetMessages())
            texts.push_back(m.message);
        EXPECT_EQ(texts, c.messages) << c.text;
    }

    Scan error;
    ScanText("a\n#error Bad\nb", error);
    ASSERT_EQ(error.messages.size(), 1u);
    EXPECT_EQ(error.messages.GetMessages().begin()->line, 2);
    EXPECT_EQ(error.messages.GetMessages().begin()->warning, 0);
    EXPECT_TRUE(error.messages.HasErrors());
}

TEST(ShadewrightLexer, ScannerErrorsEndTheScan)
{
    struct Case
    {
        std::string text;
        std::string message;
        int line;
        size_t tokens;
    };
    const Case cases[] = {
        {"a\n/* /* */ b", "Parse error: Block comment not closed (EOF in comment)", 2, 1},
        {"a\n#warning", "Parse error: #warning not terminated", 2, 1},
        {"a\n#warning  \nb", "Parse error: #warning not terminated", 2, 1},
        {"a\n#error last", "Parse error: #error not terminated", 2, 1},
        {"a\n#LINE 7", "Parse error: EOF in #LINE directive", 7, 1},
        {std::string("a\nb\0c d", 7), "Parse error: zero byte in shader text", 2, 2},
        {std::string("a\n\"b\0\" c", 8), "Parse error: zero byte in shader text", 2, 3},
    };
    for (const Case& c : cases)
    {
        Scan scan;
        ScanText(c.text, scan);
        EXPECT_EQ(scan.tokens.size(), c.tokens) << c.message;
        ASSERT_EQ(scan.messages.size(), 1u) << c.message;
        const ShaderMessage& m = *scan.messages.GetMessages().begin();
        EXPECT_EQ(m.message, c.message);
        EXPECT_EQ(m.line, c.line) << c.message;
        EXPECT_EQ(m.warning, 0);
    }
}
