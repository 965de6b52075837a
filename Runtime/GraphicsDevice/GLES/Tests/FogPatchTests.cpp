// Fog patching of GLSL texts: the parsing helpers, the failures, the forms and
// syntaxes against golden texts, and those texts compiled and linked on Mesa
// and accepted by the reference compiler.
#include "GlesSupportTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/FogPatchGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
// The two pairs of sources do the same work in two syntaxes. This pair has no #version line, so a
// GLSL ES compiler takes it as version 100, and the reference compiler is told so explicitly.
const char kVertex100[] = "attribute vec4 _glesVertex;\n"
                          "uniform mat4 glstate_matrix_mvp;\n"
                          "varying lowp vec4 xlv_COLOR;\n"
                          "void main() {\n"
                          "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                          "  xlv_COLOR = vec4(1.0, 0.5, 0.25, 1.0);\n"
                          "}\n";
const char kFragment100[] = "varying lowp vec4 xlv_COLOR;\n"
                            "void main() {\n"
                            "  gl_FragColor = xlv_COLOR;\n"
                            "}\n";
const char kVertex300[] = "#version 300 es\n"
                          "in vec4 _glesVertex;\n"
                          "uniform mat4 glstate_matrix_mvp;\n"
                          "out lowp vec4 xlv_COLOR;\n"
                          "void main() {\n"
                          "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                          "  xlv_COLOR = vec4(1.0, 0.5, 0.25, 1.0);\n"
                          "}\n";
const char kFragment300[] = "#version 300 es\n"
                            "in lowp vec4 xlv_COLOR;\n"
                            "out lowp vec4 _glesFragColor;\n"
                            "void main() {\n"
                            "  _glesFragColor = xlv_COLOR;\n"
                            "}\n";

struct PatchedPair
{
    std::string vertex;
    std::string fragment;
};

struct Variant
{
    bool es3;
    bool full;
    int mode;

    // Also the header of the variant's texts in the golden file: es3 false, full true and mode 2
    // give "100 full mode 2". The first piece is made a std::string so that + concatenates.
    std::string Key() const
    {
        return std::string(es3 ? "300es" : "100") + (full ? " full" : " reduced") + " mode " + std::to_string(mode);
    }
};

std::vector<Variant> AllVariants()
{
    std::vector<Variant> variants;
    // Two syntaxes, two forms and modes 1 to 3 make 12 variants, written to the golden file in
    // this order.
    for (bool es3 : {false, true})
        for (bool full : {true, false})
            for (int mode = 1; mode <= 3; ++mode)
                variants.push_back(Variant{es3, full, mode});
    return variants;
}

// The patcher edits its strings in place, so each call starts from fresh copies of the constants.
// A failure is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
PatchedPair Patch(const Variant& variant)
{
    PatchedPair pair{variant.es3 ? kVertex300 : kVertex100, variant.es3 ? kFragment300 : kFragment100};
    EXPECT_TRUE(PatchFogIntoShaderSource(pair.vertex, pair.fragment, variant.mode, variant.full)) << variant.Key();
    return pair;
}

const char kFogGoldenFile[] = "FogPatch.txt";

void WriteFogGolden()
{
    std::ofstream out(GoldenTextPath(kFogGoldenFile));
    for (const Variant& variant : AllVariants())
    {
        const PatchedPair pair = Patch(variant);
        out << "=== " << variant.Key() << " vertex\n" << pair.vertex;
        out << "=== " << variant.Key() << " fragment\n" << pair.fragment;
    }
}

TEST(FogPatchTest, VersionAndInsertPoint)
{
    // The directive is accepted after white space and with spaces behind the #, but it has to be
    // the first thing in the text; otherwise, or without a number, the result is 0.
    EXPECT_EQ(ParseGlslVersion("#version 300 es\n"), 300);
    EXPECT_EQ(ParseGlslVersion(" \t\n#  version   150\n"), 150);
    EXPECT_EQ(ParseGlslVersion("#version\n"), 0);
    EXPECT_EQ(ParseGlslVersion("uniform float a;\n#version 300 es\n"), 0);
    EXPECT_EQ(ParseGlslVersion("#define version 3\n"), 0);
    EXPECT_EQ(ParseGlslVersion(""), 0);

    // The point lies behind the leading directives and white space: 13 characters for the version
    // line and 22 for the extension line make 35. A lone carriage return ends a line as well, so
    // in the third text 10 + 9 reaches the end at 19.
    EXPECT_EQ(FindDeclarationInsertPoint("#version 100\n#extension A : enable\nvoid main(){}"), 35u);
    EXPECT_EQ(FindDeclarationInsertPoint("  \r\n void main(){}"), 5u);
    EXPECT_EQ(FindDeclarationInsertPoint("#define A\r#define B"), 19u);
    EXPECT_EQ(FindDeclarationInsertPoint(""), 0u);
}

TEST(FogPatchTest, FullFormNeedsTwoFreeVaryings)
{
    // The limit is fixed at 8 so that the result does not depend on the defaults: six varyings
    // plus the two for fog just fit. InitGraphicsCaps at the end undoes the change for later
    // tests.
    g_GraphicsCaps.maxVaryingVectors = 8;
    std::string six, seven;
    for (int i = 0; i < 6; ++i)
        six += "varying vec4 v" + std::to_string(i) + ";\n";
    seven = six + "varying vec4 v6;\n";
    EXPECT_TRUE(HasVaryingsForFullFog(six));
    EXPECT_FALSE(HasVaryingsForFullFog(seven)) << "2 + 7 > 8: the reduced form";
    EXPECT_TRUE(HasVaryingsForFullFog("attribute vec4 a;"));
    InitGraphicsCaps();
}

struct FailureCase
{
    const char* name;
    const char* vertex;
    const char* fragment;
};

TEST(FogPatchTest, TextsThatCannotBePatched)
{
    // The first four texts fail in the vertex stage, the others in the fragment stage behind a
    // good vertex text. A position write with nothing but line breaks after it counts as the last
    // statement.
    const FailureCase cases[] = {
        {"NoPosition", "void main() {\n  vec4 p = vec4(0.0);\n}\n", kFragment100},
        {"PositionIsTheLastStatement", "void main() {\n  gl_Position = vec4(0.0);", kFragment100},
        {"PositionLastWithLineBreaks", "void main() { gl_Position = vec4(0.0);\r\n\n", kFragment100},
        {"PositionWithoutSemicolon", "void main() { gl_Position = vec4(0.0) }\n", kFragment100},
        {"NoFragmentOutput", kVertex100, "void main() {\n  discard;\n}\n"},
        {"NoMain", kVertex100, "lowp vec4 f() { return gl_FragColor; }\n"},
        {"NoClosingBrace", kVertex100, "void main() {\n  gl_FragColor = vec4(1.0);\n"},
    };
    for (const FailureCase& c : cases)
    {
        std::string vertex = c.vertex, fragment = c.fragment;
        EXPECT_FALSE(PatchFogIntoShaderSource(vertex, fragment, 1, true)) << c.name;
    }
}

TEST(FogPatchTest, FragDataWinsOverFragColor)
{
    std::string vertex = kVertex100;
    // The trailing comment names gl_FragColor, yet the output found is gl_FragData[0]. The write
    // is redirected to _patchFragColor, and the fog statement goes on a new line below the
    // comment, where it is not commented out.
    std::string fragment = "void main() {\n  gl_FragData[0] = vec4(1.0); // not gl_FragColor\n}\n";
    ASSERT_TRUE(PatchFogIntoShaderSource(vertex, fragment, 2, true));
    EXPECT_EQ(fragment, "varying lowp vec4 _kelto_FogColorPreMul;\nvarying lowp vec4 _kelto_FogVar;\n"
                        "void main() {\nlowp vec4 _patchFragColor;\n\n"
                        "  _patchFragColor = vec4(1.0); // not gl_FragColor\n"
                        "  gl_FragData[0] = _patchFragColor * _kelto_FogVar + _kelto_FogColorPreMul;\n\n}\n");
}

TEST(FogPatchTest, StatementEndingAtTheBraceStaysWhole)
{
    std::string vertex = kVertex100;
    // Nothing separates the semicolon from the brace, so the fog code has to go right between
    // them. In this reduced form the fragment stage does the mixing: a _kelto_FogVar of 1 keeps
    // the colour, 0 gives the fog colour.
    std::string fragment = "void main(){gl_FragColor=vec4(1.0);}";
    ASSERT_TRUE(PatchFogIntoShaderSource(vertex, fragment, 1, false));
    EXPECT_EQ(fragment, "uniform lowp vec4 _kelto_FogColor;\nvarying lowp float _kelto_FogVar;\n"
                        "void main(){\nlowp vec4 _patchFragColor;\n_patchFragColor=vec4(1.0);"
                        "\n  _patchFragColor.rgb = mix (_kelto_FogColor.rgb, _patchFragColor.rgb, _kelto_FogVar); "
                        "gl_FragColor = _patchFragColor;\n}");
}

TEST(FogPatchTest, PatchedTextsMatchTheirGoldenTexts)
{
    // The rewrite comes before the read, so a run with the variable set compares the patcher with
    // its own output.
    if (std::getenv("KELTO_UPDATE_GOLDEN"))
        WriteFogGolden();
    const std::map<std::string, std::string> golden = ReadGoldenTexts(kFogGoldenFile);
    ASSERT_FALSE(golden.empty()) << "no golden texts at " << GoldenTextPath(kFogGoldenFile);
    for (const Variant& variant : AllVariants())
    {
        const PatchedPair pair = Patch(variant);
        auto vertex = golden.find(variant.Key() + " vertex");
        auto fragment = golden.find(variant.Key() + " fragment");
        ASSERT_TRUE(vertex != golden.end() && fragment != golden.end()) << variant.Key();
        EXPECT_EQ(pair.vertex, vertex->second) << variant.Key();
        EXPECT_EQ(pair.fragment, fragment->second) << variant.Key();
    }
}

class FogPatchLinkTest : public GlesSupportTest
{
};

TEST_F(FogPatchLinkTest, GoldenTextsLinkOnMesaAndPassTheReferenceCompiler)
{
    KELTO_REQUIRE_GLSLANG();
    for (int api : {2, 3})
    {
        std::unique_ptr<GlesContext> context = MakeSupportContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        for (const Variant& variant : AllVariants())
        {
            // An ES 2.0 context cannot compile the version 300 texts, so each context links the
            // variants in its own syntax.
            if (variant.es3 != (api == 3))
                continue;
            const PatchedPair pair = Patch(variant);
            std::string log;
            EXPECT_TRUE(LinkGlslPair(pair.vertex, pair.fragment, log)) << variant.Key() << ":\n" << log;
            const char* version = variant.es3 ? "" : "100";
            EXPECT_TRUE(CheckWithGlslang(pair.vertex, "vert", version, log)) << variant.Key() << ":\n" << log;
            // GLSL ES gives fragment texts no default precision for float, so one is added before
            // the reference compiler sees the text.
            const std::string fragment = AddFragmentPrecision(pair.fragment, api == 3);
            EXPECT_TRUE(CheckWithGlslang(fragment, "frag", version, log)) << variant.Key() << ":\n" << log;
        }
    }
}
} // namespace
