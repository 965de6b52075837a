/*
 * Checks how a Program picks among its keyword variants and when a program counts as usable. A
 * keyword set goes into GetSubProgram, which scores each variant's mask against it and remembers
 * the winner for that set. The later tests build variants on a GLES device, where the program text
 * decides which variants survive and which parameters they report. Such tests must call
 * ResetDevice before building a program, because the renderer in force at that time decides what
 * is kept.
 */
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/ShaderErrors.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Shadewright;

namespace
{
class ProgramVariantTest : public ShaderRuntimeTest
{
};

// One bit per keyword, so sets combine with | and a score can count matching and missing bits.
const ShaderKeywordSet A = 1ull << 20;
const ShaderKeywordSet B = 1ull << 21;
const ShaderKeywordSet C = 1ull << 22;

// The index of the chosen variant, -1 for none.
int Chosen(Program& program, ShaderKeywordSet active)
{
    // Starts as true so that the check below proves GetSubProgram wrote false, rather than leaving
    // the variable alone.
    bool substitute = true;
    SubProgram* chosen = program.GetSubProgram(active, substitute);
    EXPECT_FALSE(substitute);
    for (int i = 0; i < program.GetSubProgramCount(); ++i)
    {
        if (program.GetSubProgramAt(i) == chosen)
            return i;
    }
    return -1;
}
} // namespace

TEST_F(ProgramVariantTest, TheBestScoringVariantIsChosen)
{
    // An active keyword in the mask adds 1, and one that is off costs 16. With only A on, {A, B}
    // scores 1 - 16 = -15 and loses to {A} with 1, although it was added first.
    const struct
    {
        const char* description;
        std::vector<ShaderKeywordSet> masks;
        ShaderKeywordSet active;
        int chosen;
    } cases[] = {
        {"{A} over {} when A is on (1 against 0)", {0, A}, A, 1},
        {"{} over {A} when nothing is on (0 against -16)", {0, A}, 0, 0},
        {"{A} over {A, B} when only A is on (1 against 1 - 16)", {A | B, A}, A, 1},
        {"the most active keywords win", {A, A | B}, A | B, 1},
        {"a tie goes to the first added (-16 each)", {A, B}, C, 0},
        {"extra active keywords cost nothing", {A}, A | B | C, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        ProgramPtr program(new Program(int(c.masks.size()), kShaderVertex));
        // Variants are added in mask order, so the expected index is a position in c.masks.
        for (ShaderKeywordSet mask : c.masks)
            program->AddSubProgram(new SubProgram("!!GLES x", nullptr, nullptr), mask);
        EXPECT_EQ(Chosen(*program, c.active), c.chosen);
    }
}

TEST_F(ProgramVariantTest, ACachedChoiceSurvivesLaterVariants)
{
    ProgramPtr program(new Program(2, kShaderFragment));
    program->AddSubProgram(new SubProgram("!!GLES plain", nullptr, nullptr), 0);
    EXPECT_EQ(Chosen(*program, A), 0);
    program->AddSubProgram(new SubProgram("!!GLES with A", nullptr, nullptr), A);
    EXPECT_EQ(Chosen(*program, A), 0) << "the first choice for a set is kept";
    // A | B has not been asked for before, so both variants are scored: {} gets 0 and {A} gets 1.
    EXPECT_EQ(Chosen(*program, A | B), 1) << "a new set is chosen afresh";
    EXPECT_EQ(program->GetCachedChoiceCount(), 2u);

    // Many sets grow the cache past its starting size without losing choices.
    for (int i = 0; i < 100; ++i)
        Chosen(*program, ShaderKeywordSet(i) << 24);
    // The 100 sets are 0 to 99 shifted by 24 bits. None equals A or A | B, which use bits 20 and
    // 21, so they add to the two cached earlier: 2 + 100.
    EXPECT_EQ(program->GetCachedChoiceCount(), 102u);
    EXPECT_EQ(Chosen(*program, A), 0);
    // An all-ones set cannot be cached (it marks empty buckets) and still works.
    EXPECT_EQ(Chosen(*program, ~ShaderKeywordSet(0)), 1);
}

TEST_F(ProgramVariantTest, UsabilityAndOptionNumbers)
{
    ProgramPtr empty(new Program(0, kShaderVertex));
    EXPECT_FALSE(empty->IsUsable());
    bool substitute = true;
    EXPECT_EQ(empty->GetSubProgram(0, substitute), nullptr);

    ProgramPtr optioned(new Program(0, kShaderVertex));
    optioned->SetOptionNumber(3);
    EXPECT_TRUE(optioned->IsUsable()) << "an option number alone makes it usable";
    EXPECT_EQ(optioned->GetSubProgram(A, substitute), nullptr);

    // On renderer 4 every variant is kept, even without a GPU program.
    ProgramPtr kept(MakeProgram(kShaderVertex, {{"!!GLES anything", 0}}));
    EXPECT_EQ(kept->GetSubProgramCount(), 1);
    EXPECT_TRUE(kept->IsUsable());

    // On GLES an unsupported GPU program is dropped, and the program with it.
    ResetDevice(kGfxRendererGLES20);
    ProgramPtr glsl(MakeProgram(kShaderVertex, {{"!!GLES v:_Color", 0}, {"!!GLES unsupported", A}}));
    // Only the variant for A is dropped. The surviving one does not save the program: losing a
    // single variant already makes it unusable.
    EXPECT_EQ(glsl->GetSubProgramCount(), 1);
    EXPECT_FALSE(glsl->IsUsable());
    ProgramPtr missing(MakeProgram(kShaderVertex, {{"!!GLES3 only for GLES 3", 0}}));
    EXPECT_EQ(missing->GetSubProgramCount(), 0) << "no GPU program: dropped";
    EXPECT_FALSE(missing->IsUsable());

    PassPtr pass(MakePass("P"));
    // The state refuses the unusable program: it returns 0 and GetProgram gives null, yet it
    // remembers the refusal, which makes the whole state unsupported.
    EXPECT_EQ(pass->GetState().SetProgram(kShaderVertex, glsl.get()), 0u);
    EXPECT_TRUE(pass->GetState().HasUnusableProgram());
    EXPECT_EQ(pass->GetState().GetProgram(kShaderVertex), nullptr);
    EXPECT_FALSE(pass->GetState().IsStateSupported());
}

TEST_F(ProgramVariantTest, ChannelMasksAndShadowVariants)
{
    ResetDevice(kGfxRendererGLES20);
    // The registry hands out a bit index, so it must be shifted to become a mask.
    const ShaderKeywordSet screen = 1ull << ShaderKeywordRegistry::GetOrCreate("SHADOWS_SCREEN");
    ProgramPtr program(MakeProgram(kShaderVertex, {{"!!GLES v:_Color", 0}, {"!!GLES v:_Color", A}}));
    EXPECT_EQ(program->GetChannelMask(), 1u << kShaderChannelVertex);
    EXPECT_FALSE(program->HasShadowVariants());
    program->AddSubProgram(new SubProgram("!!GLES shadowed", nullptr, nullptr), screen);
    // Called for its effect, with the mask dropped: in both halves of this test HasShadowVariants
    // is read after GetChannelMask.
    program->GetChannelMask();
    EXPECT_TRUE(program->HasShadowVariants());
}

TEST_F(ProgramVariantTest, SubProgramsTakeTheDevicesParametersAndMessages)
{
    ResetDevice(kGfxRendererGLES20);
    SortedIntSet used;
    ShaderErrors errors;
    // Seeds one entry so that the checks can tell a set left alone from one replaced by new
    // messages.
    errors.AddError("earlier", 3, false, false);
    {
        // The text names one value and one texture, hence one parameter of each kind and two
        // entries in the used set.
        SubProgram subProgram("!!GLES v:_Color t:_MainTex", &errors, &used);
        ASSERT_NE(subProgram.GetGpuProgram(), nullptr);
        EXPECT_EQ(subProgram.GetGpuProgram()->GetProgramType(), 6);
        EXPECT_EQ(subProgram.GetParams().GetValueParams().size(), 1u);
        EXPECT_EQ(subProgram.GetParams().GetTextureParams().size(), 1u);
        EXPECT_EQ(&subProgram.GetParams(3), &subProgram.GetParams(0)) << "one list in all four slots";
        EXPECT_EQ(subProgram.GetChannelMask(), 1u << kShaderChannelVertex);
        EXPECT_EQ(used.size(), 2u);
        EXPECT_EQ(errors.GetErrors().size(), 1u) << "no device messages: the set stays";
    }
    // Forgets the calls of the first subprogram, including its destruction, so the final count
    // belongs to the failing one alone.
    Device().ClearCalls();
    {
        SubProgram failed("", &errors, nullptr);
        EXPECT_EQ(failed.GetGpuProgram(), nullptr);
        ASSERT_EQ(errors.GetErrors().size(), 1u) << "replaced, not merged";
        EXPECT_EQ(errors.GetErrors()[0].message, "Empty program string");
    }
    // Counted after the block closes, so destruction is included: the parameters are released
    // exactly once even when no GPU program was made.
    EXPECT_EQ(Device().CountCalls("DestroyGpuProgramParameters"), 1);
}
