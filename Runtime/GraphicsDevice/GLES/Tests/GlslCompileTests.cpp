// Compiling stages with their error reports, and the fixed attribute
// locations with the channel bindings they record, on Mesa.
#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CurrentShaderName.h"

namespace
{
// Carries its own precision line because GLSL ES gives fragment floats no default precision, and
// Link passes the text on as it stands.
const char kFragment[] = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// Tests call Bind first, which makes a new program in m_Program, and then Link, since attribute
// locations take effect only when a program is linked.
class GlslCompileTest : public GlesSupportTest
{
protected:
    // glBindAttribLocation calls recorded while binding vertex's attributes.
    std::vector<std::string> Bind(const std::string& vertex, ChannelBindings& channels, bool& result)
    {
        m_Program = Gl().glCreateProgram();
        ClearGlesCalls();
        StartGlesRecording(true);
        result = BindAttributeLocationsGLES(vertex, channels, m_Program);
        StopGlesRecording();
        std::vector<std::string> calls;
        // Every recorded call is returned, not only the attribute bindings, so an extra GL call
        // would also upset the expected lists and counts.
        for (const GlesCall& call : GetGlesCalls())
        {
            EXPECT_EQ(call.error, 0u) << call.arguments;
            calls.push_back(call.arguments);
        }
        return calls;
    }

    // Depends on the program of the latest Bind, so it has to be asked for after Bind; program 3
    // gives "(3, ".
    std::string Prefix() const { return "(" + std::to_string(m_Program) + ", "; }

    // Compiles and links vertex with a plain fragment stage on m_Program.
    bool Link(const std::string& vertex)
    {
        GlesFunctions& gl = Gl();
        const GLuint shaders[2] = {gl.glCreateShader(GL_VERTEX_SHADER), gl.glCreateShader(GL_FRAGMENT_SHADER)};
        // A vertex stage that fails keeps the fragment stage from being compiled. The link is
        // still tried, but the result is false either way.
        const bool compiled = CompileShaderGLES(shaders[0], kGlslVertexShader, vertex.c_str()) &&
                              CompileShaderGLES(shaders[1], kGlslFragmentShader, kFragment);
        gl.glAttachShader(m_Program, shaders[0]);
        gl.glAttachShader(m_Program, shaders[1]);
        gl.glLinkProgram(m_Program);
        GLint linked = 0;
        gl.glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        gl.glDeleteShader(shaders[0]);
        gl.glDeleteShader(shaders[1]);
        return compiled && linked;
    }

    GLuint m_Program = 0;
};

TEST_F(GlslCompileTest, AttributesGoToTheirFixedLocations)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // The normal is declared before the colour on purpose of the check below: the calls come in
    // order of location, colour 1 and normal 2, not in order of declaration.
    const std::string vertex = "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nattribute vec4 _glesColor;\n"
                               "attribute vec4 _glesMultiTexCoord0;\nattribute vec4 _glesMultiTexCoord1;\n"
                               "void main() { gl_Position = _glesVertex + _glesColor + _glesMultiTexCoord0 + "
                               "_glesMultiTexCoord1 + vec4(_glesNormal, 0.0); }\n";
    ChannelBindings channels;
    bool result = false;
    const std::vector<std::string> calls = Bind(vertex, channels, result);
    EXPECT_TRUE(result);
    const std::string p = Prefix();
    EXPECT_EQ(calls, (std::vector<std::string>{p + "0, \"_glesVertex\")", p + "1, \"_glesColor\")",
                                               p + "2, \"_glesNormal\")", p + "3, \"_glesMultiTexCoord0\")",
                                               p + "4, \"_glesMultiTexCoord1\")"}));
    // Source channels are numbered differently from attribute locations: the normal is channel 1
    // at location 2, and the colour is channel 2 at location 1.
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompVertex), 0);
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompColor), 2);
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompNormal), 1);
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompTexCoord0), 3);
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompTexCoord0 + 1), 4);
    EXPECT_TRUE(channels.isDefault);

    ASSERT_TRUE(Link(vertex));
    EXPECT_EQ(Gl().glGetAttribLocation(m_Program, "_glesNormal"), 2);
    EXPECT_EQ(Gl().glGetAttribLocation(m_Program, "_glesMultiTexCoord1"), 4);

    // Another program takes the same locations from the linked one.
    const GLuint copy = Gl().glCreateProgram();
    CopyAttributeLocationsGLES(copy, m_Program);
    // Link works on m_Program, so the copy takes its place. Bind is not run for it, which leaves
    // CopyAttributeLocationsGLES as the only source of explicit locations.
    m_Program = copy;
    ASSERT_TRUE(Link(vertex));
    EXPECT_EQ(Gl().glGetAttribLocation(m_Program, "_glesColor"), 1);
    EXPECT_EQ(Gl().glGetAttribLocation(m_Program, "_glesMultiTexCoord0"), 3);
}

TEST_F(GlslCompileTest, TooManyAttributesForTheGpu)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // Leaves locations 0 to 7. Coordinate set 0 sits at location 3, so set 7 needs 3 + 7 = 10 and
    // is refused.
    g_GraphicsCaps.maxVertexAttribs = 8;
    ChannelBindings channels;
    // Starts as true, so the false expected below has to come from Bind.
    bool result = true;
    ConsoleCapture console;
    const std::vector<std::string> calls =
        Bind("attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord7;", channels, result);
    EXPECT_FALSE(result) << "location 10 on a GPU of 8 attributes";
    EXPECT_EQ(calls, (std::vector<std::string>{Prefix() + "0, \"_glesVertex\")"})) << "earlier rows stay bound";
    EXPECT_TRUE(console.Contains("Shader uses too many vertex attributes for this platform"));

    // With 11 attributes the last location is 10, so set 7 just fits.
    g_GraphicsCaps.maxVertexAttribs = 11;
    // A bare name is enough here: the binding looks for names in the text and does not need a
    // shader that compiles.
    EXPECT_EQ(Bind("_glesMultiTexCoord7", channels, result).size(), 1u);
    EXPECT_TRUE(result);
}

TEST_F(GlslCompileTest, TangentTakesTheFirstFreeCoordinateSet)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    bool result = false;
    ChannelBindings once;
    // One TANGENT in the text, here inside a comment, binds nothing: the only call is the
    // vertex's, and the tangent's channel stays at -1.
    EXPECT_EQ(Bind("attribute vec4 _glesVertex; // no TANGENT twice here", once, result).size(), 1u);
    EXPECT_EQ(once.GetSourceChannel(kVertexCompTangent), -1);

    const std::string twice = "attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n"
                              "void main() { gl_Position = _glesVertex + _glesTANGENT; }\n";
    ChannelBindings channels;
    std::vector<std::string> calls = Bind(twice, channels, result);
    ASSERT_EQ(calls.size(), 2u);
    // Coordinate set 2 lies at location 3 + 2 = 5, the first one the tangent may take.
    EXPECT_EQ(calls[1], Prefix() + "5, \"_glesTANGENT\")");
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompTangent), 5);
    ASSERT_TRUE(Link(twice));
    EXPECT_EQ(Gl().glGetAttribLocation(m_Program, "_glesTANGENT"), 5);

    // Coordinate set 2 already fed by a channel: the tangent moves to set 3.
    ChannelBindings taken;
    // Feeds set 2 from channel 4 beforehand. The tangent then goes one component further, to
    // location 6, while its source channel remains 5.
    taken.Bind(4, kVertexCompTangent);
    calls = Bind(twice, taken, result);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], Prefix() + "6, \"_glesTANGENT\")");
    EXPECT_EQ(taken.GetSourceChannel(kVertexCompTangent + 1), 5);

    // Occupies five components in a row, the tangent's usual one among them, so only the vertex
    // binding is left and the tangent is dropped.
    ChannelBindings full;
    for (int component = 7; component <= 11; ++component)
        full.Bind(4, component);
    EXPECT_EQ(Bind(twice, full, result).size(), 1u) << "no set free: no tangent";
}

TEST_F(GlslCompileTest, CompileErrorsNameTheShaderAndPrintTheSource)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // Set before compiling because the report prints the current shader name; TearDown puts back
    // the empty one.
    SetCurrentShaderName("Custom/Broken");
    GlesFunctions& gl = Gl();
    const GLuint shader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    ConsoleCapture console;
    EXPECT_FALSE(CompileShaderGLES(shader, kGlslFragmentShader, "void main() {\n  gl_FragColor = undefinedThing;\n}\n"));
    const std::vector<ConsoleCapture::Write> writes = console.Writes();
    // Fatal on failure, since the lines below index the writes. The shader name comes first, then
    // the stage, then the source, and the GLSL error last.
    ASSERT_GE(writes.size(), 5u);
    EXPECT_NE(writes[0].text.find("-------- Custom/Broken\n"), std::string::npos) << writes[0].text;
    EXPECT_NE(writes[1].text.find("-------- failed compiling fragment shader:\n"), std::string::npos);
    EXPECT_TRUE(console.Contains("  gl_FragColor = undefinedThing;"));
    EXPECT_NE(writes.back().text.find("-------- GLSL error: "), std::string::npos) << writes.back().text;
    EXPECT_NE(writes.back().text.find("undefinedThing"), std::string::npos);
    gl.glDeleteShader(shader);

    console.Clear();
    const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
    // Fails because GLSL ES does not convert an int to a vec4. The heading says "vertex program"
    // here, but "fragment shader" for the other stage.
    EXPECT_FALSE(CompileShaderGLES(vertex, kGlslVertexShader, "void main() { gl_Position = 1; }"));
    EXPECT_TRUE(console.Contains("-------- failed compiling vertex program:\n"));
    console.Clear();
    // 7 is not one of the known kinds, so nothing is printed, although this shader does hold an
    // error log.
    PrintGlslErrorsGLES(vertex, 7, nullptr);
    PrintGlslErrorsGLES(vertex, kGlslProgram, nullptr); // not a program: an empty log
    EXPECT_EQ(console.WriteCount(), 0u);
    // The same shader with its right kind prints its log, which shows that the silence above came
    // from the kind passed in.
    PrintGlslErrorsGLES(vertex, kGlslVertexShader, nullptr);
    EXPECT_EQ(console.WriteCount(), 1u) << "without a source only the log";
    gl.glDeleteShader(vertex);
}
} // namespace
