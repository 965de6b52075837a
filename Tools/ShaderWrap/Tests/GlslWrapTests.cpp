/*
 * Checks the wrapper from three sides: its output is run through the real shader parser and the
 * recorded sub-programs are compared, its messages are matched against bad input, and GLSL sources
 * are compiled by the external glslangValidator program. RecordedSources and Validate do the
 * parsing and compiling for the tests. Parsing happens between InitializeShadewright and
 * CleanupShadewright, and the validator tests need glslangValidator to be found by the shell. The
 * last test applies the same checks to the shader sources in the content folder.
 */
#include "Tools/ShaderWrap/GlslWrap.h"

#include "Runtime/Shaders/Shadewright/ParseShaderText.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Serialization/ParserSubProgram.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
constexpr const char* kEs100 = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                               "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
// Ends without a newline, so the one the wrapper adds shows up in the recorded text. The output
// names its precision itself because GLSL ES fragment shaders have no default for float.
constexpr const char* kEs300 = "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
                               "void main() { gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
                               "out lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif";

// The temporary stream closes at the end of the statement, so the file is complete before anything
// reads it.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The sources of the one program of the first pass, as recorded for rendererKind.
std::vector<std::string> RecordedSources(const std::string& shaderText, int rendererKind, std::string& error)
{
    ShaderMessageSet messages;
    std::unique_ptr<Shadewright::ParserShader> parsed =
        Shadewright::ParseShaderText(shaderText.data(), shaderText.size(), rendererKind, messages);
    std::vector<std::string> sources;
    // An empty result with error set means that parsing failed or gave no pass; the first parser
    // message is preferred as the reason.
    if (!parsed || messages.HasErrors() || parsed->subShaders.empty() || parsed->subShaders[0]->passes.empty())
    {
        error = messages.empty() ? "no pass" : messages.GetMessages().begin()->message;
        return sources;
    }
    const auto& pass = static_cast<const Shadewright::ParserPass&>(*parsed->subShaders[0]->passes[0]);
    // Slot 1 is where the wrapper's "vp" program is looked up. If it is null, the list comes back
    // empty and error stays as it was.
    if (pass.programs[1])
    {
        for (const auto& subProgram : *pass.programs[1])
            sources.push_back(subProgram->source);
    }
    return sources;
}

// glslangValidator's verdict on one stage of source (empty when it passes):
// the stage's define goes after the version line, as the device puts it.
std::string Validate(const std::string& source, const char* stage, const char* define)
{
    FileTestFolder folder;
    std::string text = source;
    const size_t afterVersion = text.rfind("#version", 0) == 0 ? text.find('\n') + 1 : 0;
    text.insert(afterVersion, std::string("#define ") + define + "\n");
    // glslangValidator takes the stage from the file extension, so stage has to be "vert" or
    // "frag".
    const std::string path = folder.Path() + "/source." + stage;
    WriteFile(path, text);
    // popen hands back standard output alone, so error output is merged into it to reach the
    // failure message.
    const std::string command = "glslangValidator '" + path + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "could not run glslangValidator";
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe))
        output += buffer.data();
    // The exit status decides; text printed by a passing run is dropped, so callers can compare
    // with "".
    const int status = pclose(pipe);
    return status == 0 ? std::string() : output;
}
} // namespace

TEST(GlslWrap, EachRendererKeepsItsOwnSubProgram)
{
    InitializeShadewright();
    std::string block, error;
    ASSERT_TRUE(WrapGlslProgram({kEs100, kEs300, "Bind \"vertex\" Vertex Keywords { \"KEY_ON\" }", {}}, block, error))
        << error;
    const std::string text = "Shader \"W\" { SubShader { Pass {\n" + block + "} } }";
    const struct
    {
        int rendererKind;
        std::vector<std::string> headers; // first lines of the recorded sub-programs
    } cases[] = {
        {8, {"!!GLES"}},            // the "gles3" platform text lacks "gles "
        {11, {"!!GLES", "!!GLES3"}}, // both recorded; the device refuses "!!GLES"
        {4, {"!!GLES", "!!GLES3"}},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> sources = RecordedSources(text, c.rendererKind, error);
        ASSERT_EQ(sources.size(), c.headers.size()) << c.rendererKind << ": " << error;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            // The first line of a recorded source is its header and the rest must be the GLSL text
            // unchanged. Index 0 is the ES 1.00 text because the wrapper writes that sub-program
            // first.
            EXPECT_EQ(sources[i].substr(0, sources[i].find('\n')), c.headers[i]) << c.rendererKind;
            EXPECT_EQ(sources[i].substr(sources[i].find('\n') + 1), i == 0 ? std::string(kEs100)
                                                                            : std::string(kEs300) + "\n");
        }
    }
    CleanupShadewright();
}

// One pair of sub-programs per variant, each with its keywords as a mask and
// as defines after the version line; a malformed clause is refused.
TEST(GlslWrap, VariantsMakeOneSubProgramPairPerKeywordList)
{
    InitializeShadewright();
    FileTestFolder folder;
    WriteFile(folder.Path() + "/Flat.es100.glsl", kEs100);
    WriteFile(folder.Path() + "/Flat.es300.glsl", kEs300);
    std::string text, error;
    // The clause stands before Bind, so the items have to survive its removal. Its first list is
    // empty and its second holds two keywords.
    ASSERT_TRUE(ExpandGlslDirectives("Shader \"V\" { SubShader { Pass {\n#glsl \"Flat\" Variants { \"\" \"SHADOWS_DEPTH SHADOWS_SOFT\" } "
                                     "Bind \"vertex\" Vertex\n} } }",
                                     folder.Path(), text, error))
        << error;
    ShaderMessageSet messages;
    std::unique_ptr<Shadewright::ParserShader> parsed =
        Shadewright::ParseShaderText(text.data(), text.size(), 11, messages);
    ASSERT_TRUE(parsed && !messages.HasErrors()) << text;
    const auto& pass = static_cast<const Shadewright::ParserPass&>(*parsed->subShaders[0]->passes[0]);
    ASSERT_TRUE(pass.programs[1]);
    const auto& subPrograms = *pass.programs[1];
    // Two variants times two language versions; renderer kind 11 records both sub-programs of a
    // pair.
    ASSERT_EQ(subPrograms.size(), 4u);
    const uint64_t shadowMask = BuildShaderKeywordSet({"SHADOWS_DEPTH", "SHADOWS_SOFT"});
    // In the order the wrapper writes them: variant by variant, ES 1.00 before ES 3.00.
    const struct
    {
        uint64_t mask;
        const char* start;
    } expected[] = {
        {0, "!!GLES\n#ifdef VERTEX"},
        {0, "!!GLES3\n#version 300 es\n#ifdef VERTEX"},
        {shadowMask, "!!GLES\n#define SHADOWS_DEPTH\n#define SHADOWS_SOFT\n#ifdef VERTEX"},
        {shadowMask, "!!GLES3\n#version 300 es\n#define SHADOWS_DEPTH\n#define SHADOWS_SOFT\n#ifdef VERTEX"},
    };
    for (size_t i = 0; i < subPrograms.size(); ++i)
    {
        EXPECT_EQ(subPrograms[i]->keywords, expected[i].mask) << i;
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(subPrograms[i]->source.rfind(expected[i].start, 0), 0u) << subPrograms[i]->source;
        EXPECT_NE(subPrograms[i]->channels.sourceMask, 0u) << "the other items stay: " << i;
    }
    // One case per way the clause can fail: no brace, no closing brace, an entry without quotes,
    // and a keyword that starts with a digit.
    for (const char* bad : {"Variants \"A\"", "Variants { \"A\"", "Variants { A }", "Variants { \"9A\" }"})
    {
        EXPECT_FALSE(ExpandGlslDirectives(std::string("#glsl \"Flat\" ") + bad + "\n", folder.Path(), text, error))
            << bad;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }
    CleanupShadewright();
}

// Tests the Validate helper itself: it must pass good sources and also report a bad one, or the
// empty results expected for the content files would prove nothing.
TEST(GlslWrap, TheValidatorTellsGoodSourcesFromBadOnes)
{
    for (const char* source : {kEs100, kEs300})
    {
        EXPECT_EQ(Validate(source, "vert", "VERTEX"), "");
        EXPECT_EQ(Validate(source, "frag", "FRAGMENT"), "");
    }
    // No default float precision in a GLSL ES 1.00 fragment shader.
    EXPECT_NE(Validate("#ifdef FRAGMENT\nvoid main() { float x = 1.0; gl_FragColor = vec4(x); }\n#endif\n", "frag",
                       "FRAGMENT"),
              "");
}

// Each case breaks a single rule and leaves the other source valid, so the expected message can
// come only from that rule. The first one holds both stage lines, which leaves the quote as its
// sole problem.
TEST(GlslWrap, SourcesThatCannotBeWrappedAreRefused)
{
    const struct
    {
        GlslSources sources;
        const char* error;
    } cases[] = {
        {{"#ifdef VERTEX\n\"quoted\"\n#ifdef FRAGMENT\n", kEs300, "", {}}, "GLSL ES 1.00 source holds a '\"'"},
        {{kEs100, "", "", {}}, "GLSL ES 3.00 source is empty"},
        {{"#ifdef VERTEX\n#endif\n", kEs300, "", {}}, "has no \"#ifdef FRAGMENT\" block"},
        {{kEs100, "#ifdef FRAGMENT\n#endif\n", "", {}}, "has no \"#ifdef VERTEX\" block"},
    };
    for (const auto& c : cases)
    {
        std::string block, error;
        EXPECT_FALSE(WrapGlslProgram(c.sources, block, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(GlslWrap, TemplatesExpandTheirDirectives)
{
    FileTestFolder folder;
    WriteFile(folder.Path() + "/Flat.es100.glsl", kEs100);
    WriteFile(folder.Path() + "/Flat.es300.glsl", kEs300);
    std::string expanded, error;
    // The directive is indented here, which must not stop it from being recognised.
    ASSERT_TRUE(ExpandGlslDirectives("Shader \"T\" { SubShader { Pass {\n  #glsl \"Flat\" Bind \"vertex\" Vertex\n} } }",
                                     folder.Path(), expanded, error))
        << error;
    EXPECT_NE(expanded.find("SubProgram \"gles \" { Bind \"vertex\" Vertex \"!!GLES\n#ifdef VERTEX"), std::string::npos);
    EXPECT_NE(expanded.find("SubProgram \"gles3\" { Bind \"vertex\" Vertex \"!!GLES3\n#version 300 es"),
              std::string::npos);
    EXPECT_EQ(expanded.find("#glsl"), std::string::npos);
    // A line that only mentions the word is kept.
    ASSERT_TRUE(ExpandGlslDirectives("// #glslx is no directive\n", folder.Path(), expanded, error));
    EXPECT_EQ(expanded, "// #glslx is no directive\n");

    // Only the start of each message is compared, since the unreadable-file message goes on with a
    // path inside the test folder. The "ok" line in front shows that ordinary lines are counted
    // too, from 1.
    const struct
    {
        const char* text;
        const char* error;
    } failures[] = {
        {"ok\n#glsl Flat\n", "line 2: expects #glsl \"Name\""},
        {"#glsl \"Missing\"\n", "line 1: '"},
        {"#glsl \"\"\n", "line 1: expects"},
    };
    for (const auto& f : failures)
    {
        EXPECT_FALSE(ExpandGlslDirectives(f.text, folder.Path(), expanded, error)) << f.text;
        EXPECT_EQ(error.rfind(f.error, 0), 0u) << error;
    }
}

TEST(GlslWrap, EveryContentSourcePassesGlslangValidator)
{
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KELTO_CONTENT_FOLDER))
    {
        const std::string path = entry.path().string();
        const bool es100 = path.ends_with(".es100.glsl"), es300 = path.ends_with(".es300.glsl");
        if (!entry.is_regular_file() || (!es100 && !es300))
            continue;
        std::string text;
        ASSERT_TRUE(ReadTextFile(path, text)) << path;
        // Comparing the two booleans checks both directions: an ES 3.00 file must start with this
        // version line and an ES 1.00 file must not.
        EXPECT_EQ(text.rfind("#version 300 es", 0) == 0, es300) << path << ": the version line";
        EXPECT_EQ(Validate(text, "vert", "VERTEX"), "") << path;
        EXPECT_EQ(Validate(text, "frag", "FRAGMENT"), "") << path;
        // Keyword variants: the branches every tested keyword turns on.
        std::string keywords;
        // Gathers names from "#ifdef X" and "defined(X)"; one tested only by "#ifndef" is not
        // gathered.
        for (const char* opener : {"#ifdef ", "defined("})
        {
            for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + 1))
            {
                const size_t start = at + std::strlen(opener);
                // If the name runs to the end of the text, end is npos and substr simply takes the
                // rest.
                const size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789", start);
                const std::string name = text.substr(start, end - start);
                // For keywords A and B this builds "\n#define A\n#define B". A name tested twice
                // is defined twice, which the preprocessor accepts because both definitions are
                // the same.
                if (!name.empty() && name != "VERTEX" && name != "FRAGMENT")
                    keywords += "\n#define " + name;
            }
        }
        if (!keywords.empty())
        {
            // Validate writes its argument after one "#define ", so "VERTEX" followed by the
            // gathered lines becomes a define for the stage and one for each keyword.
            EXPECT_EQ(Validate(text, "vert", ("VERTEX" + keywords).c_str()), "") << path << " with" << keywords;
            EXPECT_EQ(Validate(text, "frag", ("FRAGMENT" + keywords).c_str()), "") << path << " with" << keywords;
        }
        std::string block, error;
        // The same text serves as both versions, because the wrapper looks only for quotes and
        // stage lines and does not compare the language version.
        GlslSources sources{text, text, "", {}};
        EXPECT_TRUE(WrapGlslProgram(sources, block, error)) << path << ": " << error;
        ++checked;
    }
    // Without this the test would also pass on a folder that holds no shader sources.
    EXPECT_GE(checked, 2);
}
