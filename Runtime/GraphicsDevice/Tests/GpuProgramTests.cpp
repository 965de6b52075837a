/*
 * Exercises the path from program text to a back end's program, using fake makers that keep the
 * text they receive. The fixture registers one maker per renderer in a global table;
 * CreateGpuProgram reads the header of the text, and a maker runs only if the header belongs to
 * the renderer asked for. Results come back three ways: the program pointer, the
 * GpuProgramCreateOutput record, and the console. The last tests cover that record's lazily made
 * parts and how a texture binding is replayed on the current device. The current device is global
 * too, so tests that set it must clear it again.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramGL.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/ShaderErrors.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// What a back end's program maker would make: it keeps the text it was given.
class FakeGlslProgram : public GpuProgramGL
{
public:
    // The type number 6 is what the device test reads back through GetProgramType, so the two must
    // change together.
    explicit FakeGlslProgram(const char* text)
    {
        m_SourceText = text;
        m_ProgramType = 6;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

class FakeMetalProgram : public GpuProgram
{
public:
    // Copies the characters into its own string, so the text can be compared after the maker has
    // returned.
    explicit FakeMetalProgram(const char* text) : text(text)
    {
        m_ProgramType = 1;
        m_ImplType = kGpuProgramImplMetal;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    std::string text;
};

// Writes to the output record as well as making a program, so a test can tell that the caller's
// own record reached the maker. The channels exist only because this asks for them; the parameters
// are left unmade on purpose.
GpuProgram* MakeGlsl(const char* text, GpuProgramCreateOutput& output)
{
    output.perFogParams = true;
    output.GetOrCreateChannels().Bind(kShaderChannelVertex, kVertexCompVertex);
    return new FakeGlslProgram(text);
}

GpuProgram* MakeMetal(const char* text, GpuProgramCreateOutput&)
{
    return new FakeMetalProgram(text);
}

// The text a made program was given.
std::string ProgramText(GpuProgram* program)
{
    // Anything that is not the GLSL fake is taken to be the Metal one without a check, so a third
    // fake would need its own branch here. The program must not be null.
    if (auto* glsl = dynamic_cast<FakeGlslProgram*>(program))
        return glsl->GetSourceText();
    return static_cast<FakeMetalProgram*>(program)->text;
}

class GpuProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGpuProgramFactory(kGfxRendererGLES20, &MakeGlsl);
        RegisterGpuProgramFactory(kGfxRendererGLES30, &MakeGlsl);
        RegisterGpuProgramFactory(kGfxRendererMetal, &MakeMetal);
    }
    void TearDown() override
    {
        // The maker table and the device slot outlive a test, so both are emptied here, even after
        // a failed assertion. Otherwise a later test would find this fixture's makers.
        for (int renderer : {kGfxRendererGLES20, kGfxRendererGLES30, kGfxRendererMetal})
            RegisterGpuProgramFactory(renderer, nullptr);
        SetGfxDevice(nullptr);
    }
};

// The order matters: IsProgramSupportedPerRenderer pairs entry i with column i of its table. The
// null renderer has no maker registered.
const int kRenderers[] = {kGfxRendererNull, kGfxRendererGLES20, kGfxRendererGLES30, kGfxRendererMetal};
} // namespace

// Tries each text on all four renderers, so a match is checked together with the three refusals
// around it. GLES headers are cut off but the newline after them stays, while Metal text is passed
// on whole. "!!GLES3" also begins with "!!GLES": if the shorter header won, the GLES 2 maker would
// be given "3\nvoid main(){}" instead of the call returning null.
TEST_F(GpuProgramTest, HeadersMakeTheirBackEndsProgramsOnly)
{
    // Per header: the renderer that makes a program, and the text it gets.
    const struct
    {
        const char* text;
        // No entry of kRenderers is -1, so such a row expects null from all four.
        int renderer; // -1: none
        const char* given;
    } cases[] = {
        {"!!GLES\nvoid main(){}", kGfxRendererGLES20, "\nvoid main(){}"},
        {"!!GLES3\nvoid main(){}", kGfxRendererGLES30, "\nvoid main(){}"},
        {"metal_vs\nvertex xlatMtlMain", kGfxRendererMetal, "metal_vs\nvertex xlatMtlMain"},
        {"metal_fs", kGfxRendererMetal, "metal_fs"},
        {"!!ARBvp1.0 x", -1, nullptr},
        {"3.0-!!ARBfp1.0 x", -1, nullptr},
        {"!!GLSL x", -1, nullptr},
        {"vs_2_0 x", -1, nullptr},
        {"ps_4_0_level_9 x", -1, nullptr},
        {"sce_gs x", -1, nullptr},
        {"agal_vs", -1, nullptr},
    };
    for (const auto& c : cases)
    {
        for (int renderer : kRenderers)
        {
            SCOPED_TRACE(testing::Message() << c.text << " on renderer " << renderer);
            // Console capture and output record are new for each pass, so the checks below see the
            // messages of this one call.
            ConsoleCapture console;
            GpuProgramCreateOutput output;
            GpuProgram* program = CreateGpuProgram(renderer, c.text, output);
            if (renderer == c.renderer)
            {
                // Must stop the test on null, since ProgramText dereferences the pointer.
                ASSERT_NE(program, nullptr);
                EXPECT_EQ(ProgramText(program), c.given);
                // CreateGpuProgram was called without a device, so the test owns the program and
                // deletes it itself.
                delete program;
            }
            else
            {
                EXPECT_EQ(program, nullptr);
            }
            EXPECT_EQ(output.GetErrors(), nullptr) << "known headers never report an error";
            EXPECT_EQ(console.WriteCount(), 0u);
        }
    }
}

// Bad text gives null on every renderer, with the same message, so the outcome does not depend on
// a registered maker. The quoted part is cut to ten characters: "ABCDEFGHIJKLMNOP" is reported as
// "ABCDEFGHIJ ...", and "ABC" is shorter than the limit but still gets the dots.
TEST_F(GpuProgramTest, BadTextsGiveThePartsMessages)
{
    const struct
    {
        const char* text;
        // Each row fills either this or the console text, never both; the loop also checks that
        // the other one stayed empty.
        const char* error;   // added to the record, or null
        const char* printed; // console, or null
    } cases[] = {
        {"", "Empty program string", nullptr},
        {"ABCDEFGHIJKLMNOP", "Unrecognized program string: ABCDEFGHIJ ...", nullptr},
        {"ABC", "Unrecognized program string: ABC ...", nullptr},
        {"!!error", nullptr, "Shader had programs with errors, disabling subshader\n"},
        {"!!ATIfs1.0 x", nullptr, "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
    };
    for (const auto& c : cases)
    {
        for (int renderer : kRenderers)
        {
            SCOPED_TRACE(testing::Message() << "'" << c.text << "' on renderer " << renderer);
            ConsoleCapture console;
            GpuProgramCreateOutput output;
            EXPECT_EQ(CreateGpuProgram(renderer, c.text, output), nullptr);
            if (c.error)
            {
                ASSERT_NE(output.GetErrors(), nullptr);
                ASSERT_EQ(output.GetErrors()->GetErrors().size(), 1u);
                const ShaderErrors::Error& error = output.GetErrors()->GetErrors()[0];
                EXPECT_EQ(error.message, c.error);
                EXPECT_EQ(error.line, -1);
            }
            else
            {
                EXPECT_EQ(output.GetErrors(), nullptr);
            }
            EXPECT_EQ(console.Text(), c.printed ? c.printed : "");
        }
    }
}

// Support is judged from the header alone. The null renderer accepts everything, and text with an
// unknown header passes everywhere, so true does not promise a program: the empty string is
// accepted here, yet CreateGpuProgram reports an error for it.
TEST_F(GpuProgramTest, IsProgramSupportedPerRenderer)
{
    const struct
    {
        const char* text;
        bool supported[4]; // renderers 4, 8, 11, 16
    } cases[] = {
        {"!!GLES x", {true, true, false, false}},
        {"!!GLES3 x", {true, false, true, false}},
        {"metal_fs x", {true, false, false, true}},
        {"!!ARBvp1.0 x", {true, false, false, false}},
        {"!!GLSL x", {true, false, false, false}},
        {"ps_3_0 x", {true, false, false, false}},
        {"sce_fp_psp2", {true, false, false, false}},
        {"!!ATIfs1.0", {true, false, false, false}},
        {"something else", {true, true, true, true}},
        {"", {true, true, true, true}},
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(IsProgramSupported(kRenderers[i], c.text), c.supported[i])
                << c.text << " on renderer " << kRenderers[i];
    }
    EXPECT_TRUE(IsProgramSupported(kGfxRendererGLES20Alt, "!!GLES"));

    // Without a device the renderer is 4 and every text is accepted.
    EXPECT_TRUE(IsProgramSupported("!!GLSL x"));
}

TEST_F(GpuProgramTest, DeviceSlotUsesTheRealDevicesRenderer)
{
    RecordingNullGfxDevice device;
    device.SetRenderer(kGfxRendererGLES20);
    // The one-argument IsProgramSupported calls below have no renderer to go by except that of the
    // device in this slot.
    SetGfxDevice(&device);

    GpuProgramCreateOutput output;
    GpuProgram* program = device.CreateGpuProgram("!!GLES\nattribute vec4 _glesVertex;", output);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetProgramType(), 6);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(ProgramText(program), "\nattribute vec4 _glesVertex;");
    // The maker filled the record on demand.
    EXPECT_TRUE(output.perFogParams);
    // Stops on null before the channels are read. MakeGlsl bound the vertex component to the
    // vertex channel, and the lookup goes the other way, from component to channel.
    ASSERT_NE(output.GetChannels(), nullptr);
    EXPECT_EQ(output.GetChannels()->GetSourceChannel(kVertexCompVertex), kShaderChannelVertex);
    // Still null because MakeGlsl never asked for the parameters.
    EXPECT_EQ(output.GetParams(), nullptr);
    // A program made through the device is handed back to it rather than deleted.
    device.DestroyGpuProgram(program);

    EXPECT_EQ(device.CreateGpuProgram("!!GLES3\nx", output), nullptr) << "GLES 3 text on the GLES 2 device";
    EXPECT_FALSE(IsProgramSupported("!!GLES3\nx"));
    EXPECT_TRUE(IsProgramSupported("!!GLES\nx"));
}

// The plain getters return null until the matching GetOrCreate call has made the part.
TEST(GpuProgramCreateOutput, MakesItsPartsOnDemand)
{
    GpuProgramCreateOutput output;
    EXPECT_FALSE(output.perFogParams);
    EXPECT_EQ(output.GetParams(), nullptr);
    EXPECT_EQ(output.GetErrors(), nullptr);
    EXPECT_EQ(output.GetChannels(), nullptr);
    EXPECT_EQ(output.GetUsedProperties(), nullptr);
    GpuProgramParameters& params = output.GetOrCreateParams();
    // A second call must return the same object, or values already written through the first
    // reference would be lost.
    EXPECT_EQ(&output.GetOrCreateParams(), &params);
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateNew);
    ChannelBindings& channels = output.GetOrCreateChannels();
    EXPECT_TRUE(channels.isDefault);
    EXPECT_EQ(channels.targetMask, 0u);
}

// Traces one binding into device calls. For unit 7 the flags are split up: the cube dimension is
// logged as 4, the 3 shifted by kTexGenShift comes back as 3, and the identity flag becomes 1.
// Unit 8 gets the texture but no transform.
TEST(TextureBindingRecord, ApplyBindsOnTheRealDeviceWithTheMatrixForFixedFunctionUnits)
{
    RecordingNullGfxDevice device;
    ApplyTextureBinding(0, 0, TextureBindingRecord()); // no device yet: nothing happens
    SetGfxDevice(&device);

    TextureBindingRecord binding;
    binding.texture = TextureID(42);
    binding.mipBias = -0.5f;
    binding.flags = kTexDimCube | (3 << TextureBindingRecord::kTexGenShift) | TextureBindingRecord::kIdentityMatrix;
    // Elements 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, which makes it agree with the
    // identity flag.
    binding.matrix[0] = binding.matrix[5] = binding.matrix[10] = binding.matrix[15] = 1;
    ApplyTextureBinding(7, 2, binding);
    ApplyTextureBinding(8, -1, binding); // no fixed-function matrix beyond unit 7
    EXPECT_EQ(device.GetCallsText(), "SetTexture(2, 7, 2, 42, 4, -0.5)\n"
                                     "SetTextureTransform(7, 4, 3, 1, [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])\n"
                                     "SetTexture(2, 8, -1, 42, 4, -0.5)");
    // This test has no fixture to clear the slot, and the device is a local that is about to go
    // away.
    SetGfxDevice(nullptr);
}
