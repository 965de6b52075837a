// The shader-text scanner against a flex-generated scanner of the same rules
// (FlexShaderScanner.l: contexts as start conditions, the same words, the
// same longest-match priorities), both turning the same 1 MiB of shader text
// into tokens with their values and line numbers; and both scanning every
// shader file of the game's content. Before timing, the two token streams are
// compared: a benchmark of scanners that disagree would
// compare different work, so the program stops instead.
#include "FlexShaderScanner.h"
#include "ShaderScanStreams.h"

#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"
#include "Runtime/Shaders/Shadewright/ShadewrightLexer_Local.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Shadewright;

namespace
{
// One shader file touching every context: properties, tags, render states,
// stencil, fog, colour material, texture stages with combiners and texture
// generation, channel bindings, comments, directives and a program block
// whose sub-programs carry their GLSL text as strings.
const char kShaderFile[] = R"shader(// A lit, fogged, stencilled shader.
Shader "Bench/Everything" {
  Properties {
    _Color ("Main Color", Color) = (1, 0.5, .25, -1.)
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" { TexGen EyeLinear }
    _Cube ("Reflection", Cube) = "" { TexGen CubeReflect }
    [Toggle(USE_FOG)] _UseFog ("Fog", Float) = 0
    _Shininess ("Shininess", Range (0.01, 1)) = 0.078125
  }
  /* Nested /* comments */ are skipped whole. */
  Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    LOD 200
    SubShader {
      Pass {
        Name "BASE"
        Cull Back ZWrite On ZTest LEqual AlphaTest Greater [_Cutoff]
        Blend SrcAlpha OneMinusSrcAlpha, One Zero
        BlendOp RevSub
        ColorMask RGB
        Offset -1, -1
        Stencil { Ref 2 ReadMask 255 WriteMask 255 Comp Always Pass Replace Fail Keep ZFail DecrWrap }
        Fog { Mode Exp2 Density 0.05 Color (0.5, 0.5, 0.5, 1) Range 1, 10 }
        Material { Diffuse [_Color] Ambient (1, 1, 1, 1) Shininess [_Shininess] Specular (1, 1, 1, 1) }
        Lighting On SeparateSpecular Off
        ColorMaterial AmbientAndDiffuse
        BindChannels { Bind "vertex", Vertex Bind "normal", Normal Bind "texcoord", Texcoord0 Bind "color", Color }
        SetTexture [_MainTex] { constantColor [_Color] combine texture * primary double, texture alpha * constant }
        SetTexture [_Cube] { combine previous lerp (previous alpha) texture, previous Alpha }
        Program "vp" {
          SubProgram "gles " {
            Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
            Bind "vertex" Vertex
            Bind "normal" Normal
            Vector 4 [_MainTex_ST]
            Matrix 8 [_Object2World]
            Float 12 [_Shininess]
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesVertex.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying highp vec2 xlv_TEXCOORD0;
void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0); }
#endif
"
          }
        }
      }
      GrabPass { "_GrabTexture" }
      UsePass "Bench/Other/BASE"
    }
  }
  Fallback "VertexLit"
  CustomEditor "BenchEditor"
}
#LINE 1
)shader";

// Appends whole copies until the size reaches 1048576 bytes, so the text ends at the end of a file
// and not inside a token. It runs over 1 MiB by less than one copy.
std::string MakeText()
{
    std::string text;
    while (text.size() < (1u << 20))
        text += kShaderFile;
    return text;
}

// Built on the first call and kept. main asks for it while comparing the scanners, so the timed
// loops only fetch a reference.
const std::string& Text()
{
    static const std::string s_Text = MakeText();
    return s_Text;
}

// Every shader file of the game's content, in name order: short texts dense
// in keywords, each scanned from its own start as the player loads them.
std::vector<std::string> ReadContentShaders()
{
    std::vector<std::filesystem::path> paths;
    // The extension has to match exactly, case included. A folder without such files gives an
    // empty list, which main turns away.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KELTO_CONTENT_FOLDER))
        if (entry.is_regular_file() && entry.path().extension() == ".shader")
            paths.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the scan order, and the first
    // disagreement reported, the same on every run over the same files.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> texts;
    for (const auto& path : paths)
    {
        // Binary mode keeps the bytes as they are on disk, so line endings reach both scanners
        // untranslated and the sizes counted in ContentBytes are the file sizes.
        std::ifstream file(path, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return texts;
}

// Reads the files once, on the first call, which keeps disk access out of the timed loops.
const std::vector<std::string>& ContentShaders()
{
    static const std::vector<std::string> s_Texts = ReadContentShaders();
    return s_Texts;
}

// The bytes of one pass over the content, called after the timing loop to turn iterations into
// throughput.
int64_t ContentBytes()
{
    int64_t bytes = 0;
    for (const std::string& text : ContentShaders())
        bytes += int64_t(text.size());
    return bytes;
}

// One whole scan of text; the number of tokens.
int ScanOurs(ShaderLexer& lexer, TokenValue& value, const std::string& text)
{
    // Begin and End enclose every scan, so a lexer can be used again for the next text, and their
    // cost is part of what is timed.
    lexer.Begin(text.data(), text.size());
    int count = 0;
    // The end token stops the loop and is not counted. Each call writes into the same value, so a
    // token's text has to be used before the next call; here only the count matters.
    while (lexer.Next(value) != kTokEnd)
        ++count;
    lexer.End();
    return count;
}

// The peer's functions take no scanner object: the scan's state is shared, so each PeerScanBegin
// needs its PeerScanEnd before another scan starts. The loop also depends on kTokEnd being the 0
// that PeerScanNext returns at the end.
int ScanFlex(TokenValue& value, const std::string& text)
{
    PeerScanBegin(text.data(), text.size());
    int count = 0;
    while (PeerScanNext(value) != kTokEnd)
        ++count;
    PeerScanEnd();
    return count;
}

void BM_ScanOurs(benchmark::State& state)
{
    // Declared before the lexer, which is given a reference to it, so that it is destroyed after
    // the lexer.
    ShaderMessageSet messages;
    ShaderLexer lexer(messages);
    // Lives outside the loop, so creating it is not timed and its storage carries over from one
    // scan to the next, as it does for the flex side.
    TokenValue value;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanOurs(lexer, value, Text()));
    // Iterations times the text's size gives the bytes scanned, from which the library reports
    // bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}

void BM_ScanFlex(benchmark::State& state)
{
    TokenValue value;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanFlex(value, Text()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}

// One iteration scans every content shader, with a Begin and End for each. With short texts that
// set-up weighs far more than in the 1 MiB scan.
void BM_ScanContentOurs(benchmark::State& state)
{
    ShaderMessageSet messages;
    ShaderLexer lexer(messages);
    TokenValue value;
    for (auto _ : state)
        for (const std::string& text : ContentShaders())
            benchmark::DoNotOptimize(ScanOurs(lexer, value, text));
    state.SetBytesProcessed(int64_t(state.iterations()) * ContentBytes());
}

// Goes through the same texts in the same order as BM_ScanContentOurs, so the times of the two can
// be set against each other directly.
void BM_ScanContentFlex(benchmark::State& state)
{
    TokenValue value;
    for (auto _ : state)
        for (const std::string& text : ContentShaders())
            benchmark::DoNotOptimize(ScanFlex(value, text));
    state.SetBytesProcessed(int64_t(state.iterations()) * ContentBytes());
}
} // namespace

// Each benchmark runs for at least 0.2 seconds. The function names double as the keys given to
// AddComparison in main.
BENCHMARK(BM_ScanOurs)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ScanFlex)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ScanContentOurs)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_ScanContentFlex)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_shader_scan",
                           "the shader-text scanner against flex output of the same rules, 1 MiB of shader text");
    if (!report.Initialize(&argc, argv))
        return 1;
    // A copy, because the cached list is constant and the large text is added to it. Being last,
    // that text is compared only after all content shaders agree.
    std::vector<std::string> texts = ContentShaders();
    texts.push_back(Text());
    // An empty string from FirstDifference means that the two token streams match; the first text
    // that gives anything else ends the program before a benchmark has run.
    for (const std::string& text : texts)
        if (const std::string difference = FirstDifference(text); !difference.empty())
        {
            std::fprintf(stderr, "kelto_bench_shader_scan: the scanners disagree (%s); nothing is timed\n",
                         difference.c_str());
            return 1;
        }
    // Without content the loop above still passes on the large text alone, but the content
    // benchmarks would then scan nothing and report a meaningless ratio.
    if (ContentShaders().empty())
    {
        std::fprintf(stderr, "kelto_bench_shader_scan: no shader files under %s\n", KELTO_CONTENT_FOLDER);
        return 1;
    }
    report.AddComparison("scan 1 MiB of shader text into tokens", "BM_ScanOurs", "BM_ScanFlex", 1.5);
    report.AddComparison("scan every content shader, one scan each", "BM_ScanContentOurs", "BM_ScanContentFlex",
                         1.5);
    // FLEX_VERSION_TEXT has to be a string literal, since it is joined to its neighbours at
    // compile time.
    report.AddNote("Both scanners copy the text into a buffer of their own and return every token with its value "
                   "(texts copied into a reused string); their token streams (kinds, values, line numbers) are "
                   "compared before timing (the 1 MiB text and every content shader). flex " FLEX_VERSION_TEXT
                   ", its fastest tables (full, -Cf). The content row scans the game's shader files "
                   "(Content/**/*.shader), each from its own start, set-up included.");
    return report.Run();
}
