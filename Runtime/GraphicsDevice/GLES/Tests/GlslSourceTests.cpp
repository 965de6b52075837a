// Text preparation of GLSL programs: stage sections, the common text and the
// fragment precision line.
#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Feeds small GLSL texts to the section extractor, the stage splitter, the precision inserter and
// the vertex texture check, and compares the resulting strings exactly, newlines included. The
// section tests walk a table: each row gives a text, the section wanted, the block that must come
// back and what must be left once the block is cut out. The stage tests rest on the same cutting
// rules, because a stage is expected to be the text outside both blocks followed by its own block.
// No graphics device is needed.
struct SectionCase
{
    const char* name;
    const char* text;
    const char* section;
    const char* vertexSection; // expected section
    const char* remainder;     // expected remainder ("=" : unchanged)
};

const SectionCase kSectionCases[] = {
    {"Plain", "common\n#ifdef VERTEX\nvs\n#endif\ntail\n", "VERTEX", "\nvs\n", "common\ntail\n"},
    {"Missing", "common only\n", "VERTEX", "", "="},
    {"Nested", "a\n#ifdef VERTEX\nx\n#if FOO\ny\n#endif\nz\n#endif\nb", "VERTEX", "\nx\n#if FOO\ny\n#endif\nz\n",
     "a\nb"},
    {"NestedIfdef", "#ifdef VERTEX\n#ifdef A\n1\n#else\n2\n#endif\n#endif\n", "VERTEX", "\n#ifdef A\n1\n#else\n2\n#endif\n",
     ""},
    {"CharacterAfterEndifDropped", "p #ifdef VERTEX v #endifXq", "VERTEX", " v ", "p q"},
    {"EndifAtTheVeryEnd", "p#ifdef VERTEX v#endif", "VERTEX", " v", "p"},
    {"NeverClosed", "p\n#ifdef VERTEX\nv\n#if A\n#endif\n", "VERTEX", "", "="},
    {"OtherSection", "#ifdef VERTEX\nv\n#endif\n#ifdef FRAGMENT\nf\n#endif\n", "FRAGMENT", "\nf\n",
     "#ifdef VERTEX\nv\n#endif\n"},
};

// GoogleTest finds this overload by argument lookup and prints the row's name in a failure;
// without it the struct would be dumped as raw bytes.
void PrintTo(const SectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShaderSectionTest : public ::testing::TestWithParam<SectionCase>
{
};

TEST_P(ShaderSectionTest, ExtractsTheBlockAndLeavesTheRest)
{
    const SectionCase& c = GetParam();
    // The marker tells a remainder that was not written from one written as empty. Missing and
    // NeverClosed expect it to survive, while NestedIfdef expects it to become an empty string.
    std::string remainder = "untouched";
    EXPECT_EQ(ExtractShaderSection(c.section, c.text, &remainder), c.vertexSection);
    EXPECT_EQ(remainder, std::string(c.remainder) == "=" ? "untouched" : c.remainder);
}

INSTANTIATE_TEST_SUITE_P(Sections, ShaderSectionTest, ::testing::ValuesIn(kSectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shader text arrives in downloaded bundles and may nest as deep as it
// likes: 40,000 levels (520 KB) split right. (Searching for the next "#endif"
// anew at each level took 21 s; the speed is the benchmark's to measure.)
TEST(GlslStagesTest, DeepNestingSplitsRight)
{
    constexpr int kDepth = 40000;
    std::string nest;
    for (int i = 0; i < kDepth; ++i)
        nest += "#if A\n";
    for (int i = 0; i < kDepth; ++i)
        nest += "#endif\n";
    // Removing both blocks leaves "c\n" as common text. The newline after "#ifdef VERTEX" belongs
    // to the block, hence the blank line in both expected stages.
    const std::string combined = "c\n#ifdef VERTEX\n" + nest + "v\n#endif\n#ifdef FRAGMENT\nf\n#endif\n";
    std::string vertex, fragment;
    SplitGlslStages(combined, vertex, fragment);
    EXPECT_EQ(vertex, "c\n\n" + nest + "v\n");
    EXPECT_EQ(fragment, "c\n\nf\n");
}

TEST(GlslStagesTest, EachStageIsTheCommonTextAndItsBlock)
{
    const std::string combined = "#version 100\nuniform vec4 c;\n#ifdef VERTEX\nvoid main(){gl_Position=c;}\n#endif\n"
                                 "#ifdef FRAGMENT\nvoid main(){gl_FragColor=c;}\n#endif\n";
    std::string vertex, fragment;
    SplitGlslStages(combined, vertex, fragment);
    EXPECT_EQ(vertex, "#version 100\nuniform vec4 c;\n\nvoid main(){gl_Position=c;}\n");
    EXPECT_EQ(fragment, "#version 100\nuniform vec4 c;\n\nvoid main(){gl_FragColor=c;}\n");

    // No vertex block: the vertex text is the common text alone.
    SplitGlslStages("common\n#ifdef FRAGMENT\nf\n#endif\n", vertex, fragment);
    // The strings still held the previous stages before this call, so the match also shows that
    // the outputs are replaced and not appended to.
    EXPECT_EQ(vertex, "common\n");
    EXPECT_EQ(fragment, "common\n\nf\n");
}

struct PrecisionCase
{
    const char* fragment;
    bool highp;
    const char* expected;
};

TEST(GlslStagesTest, PrecisionLineFollowsTheLeadingDirectives)
{
    // The line goes after leading white space and directives, just before the first other
    // character. In the row with "\r\n\t" the tab therefore stays in front of "precision", and an
    // empty text becomes the line alone.
    const PrecisionCase cases[] = {
        {"void main(){}", false, "precision mediump float;\nvoid main(){}"},
        {"void main(){}", true, "precision highp float;\nvoid main(){}"},
        {"#version 100\n#extension GL_OES_standard_derivatives : enable\nvoid main(){}", false,
         "#version 100\n#extension GL_OES_standard_derivatives : enable\nprecision mediump float;\nvoid main(){}"},
        {"  \n #define A 1\r\n\tuniform float a;", false, "  \n #define A 1\r\n\tprecision mediump float;\nuniform float a;"},
        {"", false, "precision mediump float;\n"},
    };
    for (const PrecisionCase& c : cases)
        EXPECT_EQ(AddFragmentPrecision(c.fragment, c.highp), c.expected) << c.fragment;
}

TEST(GlslStagesTest, VertexTexturesAreFoundByName)
{
    EXPECT_TRUE(UsesVertexTextures("vec4 c = texture2D(s, uv);"));
    EXPECT_TRUE(UsesVertexTextures("tex2Dlod(s, uv)"));
    EXPECT_FALSE(UsesVertexTextures("textureCube(s, n)"));
}
} // namespace
