// The scanner read against flex output of the same rules (the benchmark's
// peer, Benchmarks/FlexShaderScanner.l): two scanners built differently, a
// packed word automaton and a generated DFA, must give the same tokens,
// values and lines on every shader file and on inputs at the rules' edges.
#include "ShaderScanStreams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
TEST(ShadewrightLexerPeer, EveryContentShaderScansAsTheFlexRulesDo)
{
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KELTO_CONTENT_FOLDER))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".shader")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(FirstDifference(text), "") << entry.path();
        EXPECT_GT(OurTokens(text).size(), 3u) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 20);
}

TEST(ShadewrightLexerPeer, EdgesOfTheRulesScanAsTheFlexRulesDo)
{
    const char* const kCases[] = {
        // Case and identifier edges.
        "Shader shader SHADER Shaders Shader2 _x #a# ZWrite2 #LINEx #warnings",
        // Comparison context: closed by its word, kept open past a property.
        "ZTest LEqual Less", "ZTest [_ZT] Cull Less Less", "AlphaTest Greater Equal",
        "ZTest [_ZTest] Blend Less", "ZTest [_Z] Pass Never",
        // Binding context and the texture context's own Bind.
        "Bind \"c\", Color Bind \"t\", Texcoord Bind \"t\", Texcoord0 Bind \"x\", Color1 Bind a ATTR15 ATTR16",
        "SetTexture [_T] { Bind \"v\" Vertex Color Pass }",
        // Colour masks.
        "ColorMask RGB ColorMask A ColorMask 0 ColorMask rgba ColorMask Off ColorMask RGB0A ColorMask RGBX "
        "ColorMask 00 ColorMask [_M] A",
        // Fog, stencil and colour material.
        "Fog { Off Global Color Range Mode Exp Exp2 Linear Shader } Off",
        "Stencil { Off Keep Zero Pass Comp Always CompFront ZFailBack Shader 12 } Pass Zero",
        "ColorMaterial ; \n x Emission Shader", "ColorMaterial AmbientAndDiffuse Emission",
        "ColorMaterial\r\n\r\n}{ AmbientAndDiffuseX",
        // Texture stages: combiner sources over one space only, texture generation.
        "SetTexture [_T] { combine Previous Alpha, Previous  Alpha texture alpha Constant\tAlpha }",
        "SetTexture [_A] { TexGen SphereMap Combine One ConstantColor } Color One",
        "_T (\"T\", 2D) = \"\" { TexGen CubeNormal } 3D Cube Rect Any Float Int } Pass",
        "Texture Alpha Previous Alpha",
        // Property names.
        "[_MainTex] [Toggle(FOO)] [0a] [a-b] [] [a\tb] [a b.c,(d)] [#x] [a",
        // Numbers.
        "-.5 - 5 1.5.2 1. .5 -2 1e5 +3 - . -. 2D 3D 2Dx 12345678901234567890 0.000001",
        // Strings and line counts.
        "\"a\nb\" Shader \"\" \"x\r\ny\"", "Shader \"unterminated\nline",
        "a\r\nb\n\rc\rd\n\ne\r\r\nf",
        // Comments.
        "/* a /* b */ c */ Shader /* a */ */", "/****/ x /*/ y */ z", "// c\r\nShader // end",
        "/* not closed", "/* a\r\n b */ Shader",
        // Directives.
        "#warning\n", "#warning", "#error Bad\nShader", "#LINE 100\nShader", "#LINE 12\r\nShader",
        "#LINE", "#LINE 7", "#warning at the end", "#line 3 x\nShader", "#LINE 1 2 3\nx", "#WARNING  x\r\ny",
        // Words and keywords of every table.
        "Blend SrcAlpha OneMinusSrcAlpha, One Zero BlendOp LogicalOrInverted Blend OneMinusConstantAlpha "
        "ConstantColor Cull Front Back Off True False On Lighting Offset -1, -1",
        "Program \"vp\" { SubProgram \"gles\" { Keywords { \"A\" } Vector 4 [_M] Matrix 8 [_O] VectorHalf "
        "ScalarShort SetBuffer ConstBuffer BindCB } }",
        // Bytes outside the language.
        "Shader \xff\x80 ; @ ` ~ \x01 {}", "",
    };
    for (const char* text : kCases)
        EXPECT_EQ(FirstDifference(text), "") << '"' << text << '"';
}
} // namespace
