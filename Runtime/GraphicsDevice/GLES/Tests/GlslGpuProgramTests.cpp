// GLSL programs on Mesa: uniform discovery into parameter lists, support and
// failures, fog variants, and what a draw's application sends.
#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/SortedIntSet.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/CurrentShaderName.h"

#include <cstring>

namespace
{
// Both stages live in one text, told apart by the VERTEX and FRAGMENT guards. The vertex stage
// carries a case for each rule of uniform discovery: an array, an integer vector, a 3x3 matrix, a
// 2x2 matrix that is to be skipped, a struct array and a built-in from gl_DepthRange. Each of
// these feeds xlv_COLOR, because a linker may drop a uniform that cannot affect the output, and
// its location would then be -1.
const char kUniformsProgram[] =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 Lights[4];\n"
    "uniform ivec2 _Counts;\n"
    "uniform mat3 _Rotation;\n"
    "uniform mat2 _Skew;\n"
    "struct LightSource { vec4 diffuse; vec4 position; vec4 spotDirection; vec4 atten; };\n"
    "uniform LightSource _glesLightSource[4];\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "void main() {\n"
    "  vec3 n = _Rotation * _glesNormal;\n"
    "  xlv_COLOR = Lights[0] + Lights[1] + Lights[2] + Lights[3] + _glesLightSource[2].position\n"
    "      + vec4(n, float(_Counts.x + _Counts.y)) + vec4(_Skew[0], 0.0, gl_DepthRange.near);\n"
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _MainTex;\n"
    "uniform samplerCube _Cube;\n"
    "uniform lowp vec4 _Tint;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(_MainTex, xlv_COLOR.xy) * textureCube(_Cube, xlv_COLOR.xyz) * _Tint * xlv_COLOR;\n"
    "}\n"
    "#endif\n";

// The program of the fixture, in the newer syntax.
const char kFogProgram300[] = "#version 300 es\n"
                              "#ifdef VERTEX\n"
                              "in vec4 _glesVertex;\n"
                              "uniform mat4 glstate_matrix_mvp;\n"
                              "out lowp vec4 xlv_COLOR;\n"
                              "void main() {\n"
                              "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                              "  xlv_COLOR = vec4(0.5);\n"
                              "}\n"
                              "#endif\n"
                              "#ifdef FRAGMENT\n"
                              "in lowp vec4 xlv_COLOR;\n"
                              "out lowp vec4 _glesFragColor;\n"
                              "void main() {\n"
                              "  _glesFragColor = xlv_COLOR;\n"
                              "}\n"
                              "#endif\n";

// The block stands before the guards, so both stages declare it alike and the linker joins them
// into one block. With std140 the offsets are fixed: tint takes bytes 0 to 15 and xform bytes 16
// to 79, 80 bytes in total, which the block test relies on.
const char kBlockProgram[] = "#version 300 es\n"
                             "layout(std140) uniform Globals { vec4 tint; mat4 xform; };\n"
                             "#ifdef VERTEX\n"
                             "in vec4 _glesVertex;\n"
                             "uniform vec4 _Offset;\n"
                             "void main() { gl_Position = xform * _glesVertex + _Offset; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform sampler2D _MainTex;\n"
                             "out lowp vec4 _glesFragColor;\n"
                             "void main() { _glesFragColor = texture(_MainTex, vec2(0.5)) * tint; }\n"
                             "#endif\n";

// Parameters carry IDs rather than text, so the tests turn their names into IDs before a lookup.
int NameID(const char* name)
{
    return FastPropertyName(name).index;
}

// Goes the other way from NameID: a default object is given the index, then asked for its text.
// Used for messages and prefix checks on discovered parameters.
const char* PropertyName(int id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// The 3.0 device's answer to RegisterConstantBuffer, on the null device.
class UniformBufferDevice : public RecordingNullGfxDevice
{
public:
    // Counts each call, even one for a block that already has a buffer. Compared with the buffer
    // count, this separates programs that asked for a buffer from buffers that exist.
    void RegisterConstantBuffer(int nameID, int size) override
    {
        ++registrations;
        buffers.Create(nameID, size);
    }

    ConstantBuffersGLES buffers;
    int registrations = 0;
};

// Gives the tests one device that is both the real and the current one, plus the program under
// test with its output. The program is declared last, so it would also be destroyed first if
// TearDown had not released it already.
class GlslGpuProgramTest : public GlesSupportTest
{
protected:
    void SetUp() override
    {
        GlesSupportTest::SetUp();
        SetRealGfxDevice(&m_Device);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The program goes first, while the device and its buffers are still in place. The devices
        // are then unset before the base class tears down, the reverse of SetUp.
        m_Program.reset();
        m_Device.buffers.Clear();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GlesSupportTest::TearDown();
    }

    // Builds a program directly, without the factory. The output comes first because the
    // constructor fills it by reference. A second call destroys the earlier program and output, so
    // references from the earlier call, including those from Params, must not be used after it.
    // The old program is released after the new one is built. m_Used is not reset and keeps the
    // IDs of earlier programs in the same test.
    GlslGpuProgramGLES& Make(const char* text)
    {
        m_Output = std::make_unique<GpuProgramCreateOutput>(&m_Used);
        m_Program = std::make_unique<GlslGpuProgramGLES>(text, *m_Output);
        return *m_Program;
    }
    GpuProgramParameters& Params() { return m_Output->GetOrCreateParams(); }

    // A value buffer as PrepareValues lays it out: every value parameter
    // (vectors k, k + 0.25, k + 0.5, k + 0.75 for the k-th; matrices 16
    // floats from k), the block members the same way, then one binding per
    // texture (texture ID 100 + unit).
    static std::vector<uint8_t> MakeValues(const GpuProgramParameters& parameters)
    {
        std::vector<uint8_t> out;
        // Runs on across the value parameters and the block members, so no two share a k. Starting
        // at 1 keeps the values apart from 0, which a uniform holds after linking and which could
        // hide a value that was never sent.
        float k = 1;
        const auto append = [&](const void* data, size_t size) {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            out.insert(out.end(), bytes, bytes + size);
        };
        const auto values = [&](const DynamicArray<GpuProgramParameters::ValueParameter>& list) {
            for (const GpuProgramParameters::ValueParameter& parameter : list)
            {
                // A vector takes four floats (16 bytes) even if it has fewer columns or is an
                // integer in the shader. Writing fewer would shift all that follows.
                if (parameter.rows == 1)
                {
                    const float vector[4] = {k, k + 0.25f, k + 0.5f, k + 0.75f};
                    append(vector, sizeof(vector));
                }
                else
                {
                    // The count goes before the floats, so a matrix takes 4 + 64 = 68 bytes. A 3x3
                    // matrix gets all 16 floats too; picking out its nine is left to the
                    // application.
                    const int32_t count = 16;
                    float matrix[16];
                    for (int i = 0; i < 16; ++i)
                        matrix[i] = k + float(i);
                    append(&count, sizeof(count));
                    append(matrix, sizeof(matrix));
                }
                k += 1;
            }
        };
        values(parameters.GetValueParams());
        for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers())
            values(block.valueParams);
        // Bindings follow directly with no padding, so a record may start at an offset that is not
        // a multiple of its own alignment. Copying it as bytes allows that.
        for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextureParams())
        {
            TextureBindingRecord binding;
            // The ID is derived from the unit, so a recorded SetTexture shows whether the right
            // record reached the right unit: unit 1 must get 101.
            binding.texture = TextureID(uint32_t(100 + texture.unit));
            binding.flags = uint16_t(texture.dimension);
            append(&binding, sizeof(binding));
        }
        return out;
    }

    UniformBufferDevice m_Device;
    SortedIntSet m_Used;
    std::unique_ptr<GpuProgramCreateOutput> m_Output;
    std::unique_ptr<GlslGpuProgramGLES> m_Program;
};

// Takes the factory path, unlike the other tests, then compares the parameter list with what GL
// itself reports for the linked program.
TEST_F(GlslGpuProgramTest, UniformsBecomeParametersAtGLsLocations)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    RegisterGlslProgramFactoryGLES();
    m_Output = std::make_unique<GpuProgramCreateOutput>(&m_Used);
    GpuProgram* made = CreateGpuProgram(kGfxRendererGLES20, (std::string("!!GLES") + kUniformsProgram).c_str(), *m_Output);
    // The factories are global, so they are removed for the tests that follow. This comes before
    // the assertion below, since a failed ASSERT leaves the test at once and would leave them
    // registered.
    for (int renderer : {kGfxRendererGLES20, kGfxRendererGLES20Alt, kGfxRendererGLES30})
        RegisterGpuProgramFactory(renderer, nullptr);
    ASSERT_NE(made, nullptr);
    // The cast relies on the GLES factory having made the object. From here m_Program owns it, and
    // TearDown releases it like one from Make.
    m_Program.reset(static_cast<GlslGpuProgramGLES*>(made));
    GlslGpuProgramGLES& program = *m_Program;
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(program.GetProgramType(), 6);
    EXPECT_TRUE(m_Output->perFogParams);
    const GLuint name = program.GetProgramName(0);
    ASSERT_NE(name, 0u);

    GpuProgramParameters& parameters = Params();
    parameters.Finalize();
    GlesFunctions& gl = Gl();
    for (int k = 0; k < 4; ++k)
    {
        // Each array element becomes a parameter of its own, with the index joined to the name
        // without brackets: Lights2 must have the location GL gives for Lights[2].
        const std::string element = "Lights" + std::to_string(k);
        const GpuProgramParameters::ValueParameter* light = parameters.FindParam(NameID(element.c_str()), nullptr);
        ASSERT_NE(light, nullptr) << element;
        const std::string glName = "Lights[" + std::to_string(k) + "]";
        EXPECT_EQ(light->location, gl.glGetUniformLocation(name, glName.c_str())) << glName;
        EXPECT_EQ(light->columns, 4);
        EXPECT_TRUE(m_Used.Contains(NameID(element.c_str())));
    }
    // Neither the bare array name nor an index past the end may appear; the array has four
    // elements, so Lights3 is the last.
    EXPECT_EQ(parameters.FindParam(NameID("Lights"), nullptr), nullptr);
    EXPECT_EQ(parameters.FindParam(NameID("Lights4"), nullptr), nullptr);

    // For a struct array the index moves to the end of the new name: _glesLightSource[2].position
    // becomes kelto_LightPosition2.
    const GpuProgramParameters::ValueParameter* light = parameters.FindParam(NameID("kelto_LightPosition2"), nullptr);
    ASSERT_NE(light, nullptr) << "the GLSL built-in goes by the engine's name";
    EXPECT_EQ(light->location, gl.glGetUniformLocation(name, "_glesLightSource[2].position"));
    const GpuProgramParameters::ValueParameter* counts = parameters.FindParam(NameID("_Counts"), nullptr);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->type, kShaderParamInt);
    EXPECT_EQ(counts->columns, 2);
    const GpuProgramParameters::ValueParameter* rotation = parameters.FindParam(NameID("_Rotation"), nullptr);
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->rows, 3);
    EXPECT_NE(parameters.FindParam(NameID("_Tint"), nullptr), nullptr);
    EXPECT_EQ(parameters.FindParam(NameID("_Skew"), nullptr), nullptr) << "2x2 matrices are not parameters";
    // The shader reads gl_DepthRange.near, which a driver may list among the active uniforms. Such
    // names must be filtered out, as they have no location to set. Calling rfind with position 0
    // tests for a prefix.
    for (const GpuProgramParameters::ValueParameter& parameter : parameters.GetValueParams())
        EXPECT_NE(std::string(PropertyName(parameter.nameID)).rfind("gl_", 0), 0u);
    // Mesa keeps every light member up to the highest index used.
    int plain = 0;
    // Names with the kelto_ prefix are left out because their number depends on how many light
    // members the driver keeps. The rest is fixed: 4 + 1 + 1 + 1 = 7.
    for (const GpuProgramParameters::ValueParameter& parameter : parameters.GetValueParams())
        plain += std::string(PropertyName(parameter.nameID)).rfind("kelto_", 0) != 0;
    EXPECT_EQ(plain, 7) << "Lights0-3, _Counts, _Rotation, _Tint";
    // The matrix glstate_matrix_mvp is kept with the built-in parameters and not in the value
    // list, which is why the count above leaves it out.
    EXPECT_TRUE(parameters.GetBuiltinParams().matrices[kShaderInstanceMatMVP].IsValid());

    ASSERT_EQ(parameters.GetTextureParams().size(), 2u);
    int unitMask = 0;
    for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextureParams())
    {
        const char* textureName = PropertyName(texture.nameID);
        EXPECT_EQ(texture.dimension, std::strcmp(textureName, "_Cube") == 0 ? kTexDimCube : kTexDim2D);
        GLint unit = -1;
        // A sampler uniform holds its texture unit, and GL starts it at 0. Reading it back shows
        // that building the program stored the units; without that, both samplers would report 0.
        gl.glGetUniformiv(name, gl.glGetUniformLocation(name, textureName), &unit);
        EXPECT_EQ(unit, texture.unit) << textureName;
        unitMask |= 1 << texture.unit;
    }
    // Units 0 and 1 give 1 | 2 = 3. Which sampler gets which unit is left open, but a shared unit
    // would leave a bit unset.
    EXPECT_EQ(unitMask, 3);

    // The attributes in the text decide the channels: _glesVertex is fed from source channel 0 and
    // _glesNormal from 1.
    const ChannelBindings* channels = m_Output->GetChannels();
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->GetSourceChannel(kVertexCompVertex), 0);
    EXPECT_EQ(channels->GetSourceChannel(kVertexCompNormal), 1);
}

// Walks through the outcomes from latest to earliest: refused after linking, failed in compiling,
// refused before any shader is made, and an empty text that succeeds without a program.
TEST_F(GlslGpuProgramTest, SupportAndItsFailures)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    SetCurrentShaderName("Test/Samplers");
    // The program samples two textures, one more than this limit allows. The limit is raised again
    // below so that the later cases fail for their own reasons.
    g_GraphicsCaps.maxTextureImageUnits = 1;
    ConsoleCapture console;
    EXPECT_FALSE(Make(kUniformsProgram).IsSupported());
    EXPECT_NE(m_Program->GetProgramName(0), 0u) << "built, then refused";
    EXPECT_TRUE(console.Contains(
        "Warning: Shader 'Test/Samplers' exceeds the number of texture image units, marking as unsupported."));
    g_GraphicsCaps.maxTextureImageUnits = 8;

    console.Clear();
    SetCurrentShaderName("Test/Broken");
    // The name "nothing" is not declared, so the vertex stage does not compile. Both the general
    // warning and the stage's own heading must be printed.
    EXPECT_FALSE(Make("#ifdef VERTEX\nvoid main() { gl_Position = nothing; }\n#endif\n"
                      "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n")
                     .IsSupported());
    EXPECT_TRUE(console.Contains("Warning: Creation of shader 'Test/Broken' failed."));
    EXPECT_TRUE(console.Contains("-------- failed compiling vertex program:"));

    // No vertex textures on this GPU: no shader is even made.
    console.Clear();
    g_GraphicsCaps.maxVertexTextureUnits = 0;
    StartGlesRecording();
    EXPECT_FALSE(Make("#ifdef VERTEX\nuniform sampler2D t;\nvoid main() { gl_Position = texture2D(t, vec2(0.0)); }\n"
                      "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n")
                     .IsSupported());
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glCreateShader"), 0u);
    // The shader name is still the one set for the case before; it was not changed in between.
    EXPECT_TRUE(console.Contains("GLES20: Test/Broken:\n"));
    EXPECT_TRUE(console.Contains("GLES20: vprog textures are used, but not supported.\n"));

    // An empty text: an object without a program, which applies nothing.
    m_Program.reset();
    ClearGlesCalls();
    StartGlesRecording();
    GlslGpuProgramGLES& empty = Make("");
    EXPECT_TRUE(empty.IsSupported());
    EXPECT_EQ(empty.GetProgramName(0), 0u);
    // With fog switched on, an application would normally look for a variant. Without a program it
    // must return 0 and send nothing, and so must a direct request for the linear variant.
    m_State.fog.mode = kFogLinear;
    EXPECT_EQ(empty.ApplyWithFog(Params(), nullptr), 0);
    GpuProgramParameters fogParameters;
    ChannelBindings channels;
    EXPECT_EQ(empty.GetFogVariant(kFogLinear, fogParameters, channels), 0);
    StopGlesRecording();
    EXPECT_EQ(GetGlesCalls().size(), 0u);
}

// Compares the first application, which has to send everything, with a second one using the same
// values, which shows what is cached.
TEST_F(GlslGpuProgramTest, ApplicationSendsValuesTexturesAndUsesTheProgramOnce)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    GlslGpuProgramGLES& program = Make(kUniformsProgram);
    ASSERT_TRUE(program.IsSupported());
    GpuProgramParameters& parameters = Params();
    parameters.Finalize();
    const std::vector<uint8_t> values = MakeValues(parameters);
    m_Device.ClearCalls();
    // Forgets which program is in use, so that glUseProgram is certain to be needed and the count
    // of one does not depend on earlier calls.
    InvalidateProgramCacheGLES();
    StartGlesRecording(true);
    EXPECT_EQ(program.ApplyWithFog(parameters, values.data()), 0);
    StopGlesRecording();
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
    EXPECT_EQ(CountGlesCalls("glUseProgram"), 1u);
    EXPECT_EQ(CountGlesCalls("glUniformMatrix3fv"), 1u);
    EXPECT_EQ(m_Device.CountCalls("SetTexture"), 2);
    EXPECT_NE(m_Device.GetCallsText().find("SetTexture(2, 0, 0, 100, "), std::string::npos) << m_Device.GetCallsText();
    EXPECT_NE(m_Device.GetCallsText().find("SetTexture(2, 1, 1, 101, "), std::string::npos);

    // What GL holds now, parameter by parameter.
    GlesFunctions& gl = Gl();
    const GLuint name = program.GetProgramName(0);
    // Repeats the numbering of MakeValues, so the loop has to walk the same list in the same order
    // and add 1 per parameter, whatever its type.
    float k = 1;
    for (const GpuProgramParameters::ValueParameter& parameter : parameters.GetValueParams())
    {
        const char* parameterName = PropertyName(parameter.nameID);
        if (parameter.type == kShaderParamInt)
        {
            // The buffer holds floats even for integer uniforms. With k = 2 the components 2 and
            // 2.25 both arrive as 2.
            GLint held[4] = {};
            gl.glGetUniformiv(name, parameter.location, held);
            EXPECT_EQ(held[0], int(k)) << parameterName;
            EXPECT_EQ(held[1], int(k + 0.25f)) << parameterName << ": truncated";
        }
        else if (parameter.rows == 3)
        {
            float held[9] = {};
            gl.glGetUniformfv(name, parameter.location, held);
            // The source has four floats per column, and the fourth of each is skipped. For k = 3
            // the nine values are 3, 4, 5, then 7, 8, 9, then 11, 12, 13.
            const float expected[9] = {k, k + 1, k + 2, k + 4, k + 5, k + 6, k + 8, k + 9, k + 10};
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(held[i], expected[i]) << parameterName << " " << i << ": the upper-left 3x3";
        }
        else
        {
            float held[4] = {};
            gl.glGetUniformfv(name, parameter.location, held);
            // Checks the last component the uniform has, so a call that sent too few would be
            // noticed. For four columns that is k + 0.75. Quarters are exact in a float, so
            // comparing for equality is sound.
            EXPECT_EQ(held[parameter.columns - 1], k + 0.25f * float(parameter.columns - 1)) << parameterName;
        }
        k += 1;
    }

    // The same values again: nothing but the matrix reaches GL.
    ClearGlesCalls();
    StartGlesRecording();
    // The cache is not invalidated this time, so the program and the vectors are recognised as
    // unchanged, while the 3x3 matrix is sent on every application. Textures go to the null device
    // and so do not show up among the GL calls.
    program.ApplyWithFog(parameters, values.data());
    StopGlesRecording();
    const std::vector<GlesCall> calls = GetGlesCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].name, "glUniformMatrix3fv");
}

// Follows a variant from its request to the draw. GetFogVariant builds it and returns the mode on
// success or kFogDisabled on failure; ApplyWithFog picks among those already built and returns the
// one it used.
TEST_F(GlslGpuProgramTest, FogVariantsAreBuiltOnceAndFailuresFallBackQuietly)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    GlslGpuProgramGLES& program = Make(kFogTestProgram);
    ASSERT_TRUE(program.IsSupported());
    GpuProgramParameters fogParameters;
    ChannelBindings channels;
    // Recording starts after the base program is built, so the one link and two compiles counted
    // below belong to the exponential variant alone.
    StartGlesRecording(true);
    EXPECT_EQ(program.GetFogVariant(kFogExp, fogParameters, channels), kFogExp);
    EXPECT_EQ(program.GetFogVariant(kFogExp, fogParameters, channels), kFogExp);
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glLinkProgram"), 1u) << "asked twice, built once";
    EXPECT_EQ(CountGlesCalls("glCompileShader"), 2u);
    EXPECT_EQ(program.GetFogVariant(kFogDisabled, fogParameters, channels), kFogDisabled);
    EXPECT_NE(fogParameters.FindParam(NameID("_Tint"), nullptr), nullptr);
    // The fog uniforms are kept out of the parameter list because ApplyWithFog sends them itself
    // from the fog state.
    EXPECT_EQ(fogParameters.FindParam(NameID("_kelto_FogColor"), nullptr), nullptr);

    // Drawing with exponential fog: the variant, its fog colour and factors.
    m_State.fog.mode = kFogExp;
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    std::memcpy(m_State.fog.color, color, sizeof(color));
    m_State.fog.density = 0.5f;
    InvalidateProgramCacheGLES();
    ClearGlesCalls();
    StartGlesRecording(true);
    // With null values the parameters are passed over, so _Tint is not among the expected calls.
    // The fog uniforms are still sent, since they come from m_State.
    EXPECT_EQ(program.ApplyWithFog(fogParameters, nullptr), kFogExp);
    StopGlesRecording();
    const std::string variant = std::to_string(program.GetProgramName(kFogExp));
    std::vector<std::string> calls;
    for (const GlesCall& call : GetGlesCalls())
    {
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
        calls.push_back(std::string(call.name) + call.arguments);
    }
    const GLuint name = program.GetProgramName(kFogExp);
    const std::string colorLocation = std::to_string(Gl().glGetUniformLocation(name, "_kelto_FogColor"));
    const std::string paramsLocation = std::to_string(Gl().glGetUniformLocation(name, "_kelto_FogParams"));
    // The program has to come first, because glUniform4fv writes to the program in use. For
    // density 0.5 the factors are 0.5 / sqrt(ln 2) = 0.600561 and 0.5 / ln 2 = 0.721348; the two
    // linear components stay 0.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "glUseProgram(" + variant + ")",
                         "glUniform4fv(" + colorLocation + ", 1, [0.25, 0.5, 0.75, 1])",
                         "glUniform4fv(" + paramsLocation + ", 1, [0.600561, 0.721348, 0, 0])",
                     }));
    ClearGlesCalls();
    StartGlesRecording();
    program.ApplyWithFog(fogParameters, nullptr);
    StopGlesRecording();
    EXPECT_EQ(GetGlesCalls().size(), 0u) << "program and fog values unchanged";

    // Linear fog with start = end: z = -0, w = 0.
    GpuProgramParameters linearParameters;
    ASSERT_EQ(program.GetFogVariant(kFogLinear, linearParameters, channels), kFogLinear);
    // Starts from default fog values, so the density of 0.5 from the exponential case is gone and
    // the first two factors are 0.
    m_State.fog = GfxFogParams();
    m_State.fog.mode = kFogLinear;
    // A range of 0 has no inverse. The factors must stay finite, where a plain division would send
    // an infinity.
    m_State.fog.start = m_State.fog.end = 10;
    ClearGlesCalls();
    StartGlesRecording();
    program.ApplyWithFog(linearParameters, nullptr);
    StopGlesRecording();
    ASSERT_FALSE(GetGlesCalls().empty());
    // The factors are sent after the colour, so they are in the last call. Cutting at the bracket
    // drops the location, which GL is free to choose.
    EXPECT_EQ(GetGlesCalls().back().arguments.substr(GetGlesCalls().back().arguments.find('[')), "[0, 0, -0, 0])");

    // A mode whose variant was never asked for draws with variant 0.
    m_State.fog.mode = kFogExp2;
    ClearGlesCalls();
    StartGlesRecording();
    EXPECT_EQ(program.ApplyWithFog(linearParameters, nullptr), kFogDisabled);
    StopGlesRecording();
    ASSERT_EQ(GetGlesCalls().size(), 1u);
    EXPECT_EQ(GetGlesCalls()[0].arguments, "(" + std::to_string(program.GetProgramName(0)) + ")");

    // A vertex text that never writes gl_Position cannot take fog.
    GlslGpuProgramGLES& unpatchable = Make("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { }\n#endif\n"
                                           "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(unpatchable.IsSupported());
    ConsoleCapture console;
    GpuProgramParameters failedParameters;
    EXPECT_EQ(unpatchable.GetFogVariant(kFogExp2, failedParameters, channels), kFogDisabled);
    // The failure is remembered, so the second request neither tries again nor prints again.
    EXPECT_EQ(unpatchable.GetFogVariant(kFogExp2, failedParameters, channels), kFogDisabled);
    EXPECT_EQ(console.Count("failed to patch fog code into shader"), 1) << "printed once";
    EXPECT_TRUE(unpatchable.HasVariantFailed(kFogExp2));
    ClearGlesCalls();
    StartGlesRecording();
    // The fog mode is still kFogExp2 from above, so this draw asks for the very variant that
    // failed.
    EXPECT_EQ(unpatchable.ApplyWithFog(failedParameters, nullptr), kFogDisabled);
    StopGlesRecording();
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_STREQ(call.name, "glUseProgram") << "no fog values for a failed variant";
}

// Covers three modes in two forms for each of the two syntaxes, twelve variants in all.
TEST_F(GlslGpuProgramTest, EveryFogVariantLinksInBothFormsAndSyntaxes)
{
    for (int api : {2, 3})
    {
        std::unique_ptr<GlesContext> context = MakeSupportContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        for (int varyings : {32, 2}) // full form, then too few varyings: the reduced form
        {
            // The limit is set before the program is made, and it decides which fog form its
            // variants get.
            g_GraphicsCaps.maxVaryingVectors = varyings;
            GlslGpuProgramGLES& program = Make(api == 3 ? kFogProgram300 : kFogTestProgram);
            ASSERT_TRUE(program.IsSupported()) << api;
            for (int mode = kFogLinear; mode <= kFogExp2; ++mode)
            {
                // Each variant gets fresh lists, so nothing discovered for one mode is carried
                // into the next.
                GpuProgramParameters parameters;
                ChannelBindings channels;
                EXPECT_EQ(program.GetFogVariant(mode, parameters, channels), mode)
                    << "api " << api << ", varyings " << varyings << ", mode " << mode;
                const GLuint name = program.GetProgramName(mode);
                // GL gives -1 for a uniform that is missing or was optimised away. A valid
                // location for both shows that the fog code was not only added but also affects
                // the output.
                EXPECT_NE(Gl().glGetUniformLocation(name, "_kelto_FogParams"), -1);
                EXPECT_NE(Gl().glGetUniformLocation(name, "_kelto_FogColor"), -1);
            }
        }
        // The context ends with this pass of the loop. Left until the next Make, the program would
        // be released with another context current, where its GL names could mean other objects.
        m_Program.reset();
    }
}

TEST_F(GlslGpuProgramTest, UniformBlocksGetOneBufferEachAndTheirValues)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // Points the GL state at the buffers that the device fills on registration, so both sides work
    // on the same set. This has to be in place before the program is built.
    m_State.constantBuffers = &m_Device.buffers;
    GlslGpuProgramGLES& program = Make(kBlockProgram);
    ASSERT_TRUE(program.IsSupported());
    GpuProgramParameters& parameters = Params();
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    const GpuProgramParameters::ConstantBuffer& block = parameters.GetConstantBuffers()[0];
    EXPECT_EQ(block.nameID, NameID("Globals"));
    // A vec4 of 16 bytes and a mat4 of 64.
    EXPECT_EQ(block.size, 80);
    EXPECT_EQ(block.bindIndex, 0);
    ASSERT_EQ(block.valueParams.size(), 2u);
    EXPECT_EQ(m_Device.registrations, 1);
    EXPECT_EQ(m_Device.buffers.GetCount(), 1u);

    // A second program with the same block shares the buffer.
    std::unique_ptr<GpuProgramCreateOutput> firstOutput = std::move(m_Output);
    std::unique_ptr<GlslGpuProgramGLES> first = std::move(m_Program);
    ASSERT_TRUE(Make(kBlockProgram).IsSupported());
    // Each program registers its block, but the same name leads to the same buffer.
    EXPECT_EQ(m_Device.registrations, 2);
    EXPECT_EQ(m_Device.buffers.GetCount(), 1u);

    // Values: the block members go to the shadow copy at their offsets, and
    // the texture after them is read where it is.
    GpuProgramParameters& firstParameters = firstOutput->GetOrCreateParams();
    firstParameters.Finalize();
    const std::vector<uint8_t> values = MakeValues(firstParameters);
    m_Device.ClearCalls();
    first->ApplyWithFog(firstParameters, values.data());
    // The values are _Offset (16 bytes), tint (16) and xform (4 + 64), so the texture record
    // starts at byte 100. A wrong step over the block members would give an ID other than 100.
    EXPECT_EQ(m_Device.GetCallsText().find("SetTexture(2, 0, 0, 100, 2, 0)"), 0u) << m_Device.GetCallsText();
    const uint8_t* shadow = m_Device.buffers.GetShadow(0);
    float tint[4], xform[16];
    std::memcpy(tint, shadow, sizeof(tint));
    std::memcpy(xform, shadow + 16, sizeof(xform));
    // Block members continue the numbering after the value parameters. With _Offset as k = 1, the
    // first member has k = 2.
    const float firstBlockValue = float(firstParameters.GetValueParams().size() + 1);
    // GL may list the members in either order, so the vector is recognised by its single row. If
    // tint is first it holds 2 to 2.75 and xform 3 to 18; otherwise xform holds 2 to 17 and tint 3
    // to 3.75.
    const bool tintFirst = firstParameters.GetConstantBuffers()[0].valueParams[0].rows == 1;
    const float tintK = tintFirst ? firstBlockValue : firstBlockValue + 1;
    const float xformK = tintFirst ? firstBlockValue + 1 : firstBlockValue;
    EXPECT_EQ(tint[0], tintK);
    EXPECT_EQ(tint[3], tintK + 0.75f);
    EXPECT_EQ(xform[0], xformK);
    EXPECT_EQ(xform[15], xformK + 15);
    // The application writes to the shadow copy and leaves the buffer marked, so the new bytes
    // have yet to be uploaded.
    EXPECT_TRUE(m_Device.buffers.IsDirty(0));
    EXPECT_EQ(m_Device.buffers.GetBindingPoint(0), 0);
    first.reset();
}
} // namespace
