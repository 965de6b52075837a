/*
 * Exercises ApplyPass and the pass state behind it against a device that writes its calls to a
 * text log. A typical test builds a pass, clears the log, applies the pass and compares the log or
 * the device's current state with what is expected. The fixture's variables stand in for the
 * surroundings: fog mode, camera, grab texture pool and error shader. Some tests change things
 * that outlive a single pass, such as the current device, the stencil switch or the error shader
 * pointer, and put them back before they end.
 */
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ApplyPass.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Shadewright;

namespace
{
// CallsWith matches by plain substring and keeps the log's order. A fragment that runs through the
// first argument, such as "CreateBlendState(10, ", therefore selects calls by value, and its comma
// keeps a longer number like 100 from matching.
class ApplyPassTest : public ShaderRuntimeTest
{
protected:
    // The lines of the call log that contain fragment.
    std::vector<std::string> CallsWith(const char* fragment)
    {
        std::vector<std::string> lines;
        for (const std::string& call : Device().GetCalls())
        {
            if (call.find(fragment) != std::string::npos)
                lines.push_back(call);
        }
        return lines;
    }
};

// A device that is not threadable and records display lists: the pass's
// values go unresolved, and programs go through SetShadersMainThread.
class ListRecordingDevice : public RecordingNullGfxDevice
{
public:
    ListRecordingDevice()
    {
        m_IsThreadable = false;
        m_IsRecording = true;
    }
    void RecordSetBlendState(const GfxBlendState*, const FloatValue& alphaRef, const PropertySheet*) override
    {
        // Logs the name ID and not a number, which shows that the property reference arrived
        // without being looked up.
        recorded.push_back("blend ref " + std::to_string(alphaRef.nameID));
    }
    void RecordSetMaterial(const VectorValue&, const VectorValue&, const VectorValue&, const VectorValue&,
                           const FloatValue&, const PropertySheet*) override
    {
        recorded.push_back("material");
    }
    void RecordSetColor(const VectorValue& color, const PropertySheet*) override
    {
        recorded.push_back("color " + std::to_string(color.nameID));
    }
    void RecordEnableFog(FogMode mode, const FloatValue&, const FloatValue&, const FloatValue&, const VectorValue&,
                         const PropertySheet*) override
    {
        recorded.push_back("fog " + std::to_string(int(mode)));
    }
    void SetShadersMainThread(SubProgram* const programs[kShaderTypeCount], const PropertySheet*) override
    {
        // One digit per stage, in stage order, 1 where a program is given: a vertex program alone
        // reads "010000", and vertex and fragment together would read "011000".
        std::string stages;
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            stages += programs[stage] ? '1' : '0';
        recorded.push_back("shaders " + stages);
    }
    std::vector<std::string> recorded;
};
} // namespace

TEST_F(ApplyPassTest, APassSetsTheDeviceInItsOrder)
{
    ResetDevice(kGfxRendererGLES20);
    sceneFogMode = kFogLinear;
    PassPtr pass(MakePass("Lit"));
    PassState& state = pass->GetState();
    state.lighting = 1;
    state.constantColor = VectorValue::Fixed(1, 0.5f, 0.25f, 1);
    state.fogStart = FloatValue::Fixed(5);
    state.fogEnd = FloatValue::Fixed(50);
    state.fogDensity = FloatValue::Fixed(0.5f);
    state.fogColor = VectorValue::Fixed(0.25f, 0.5f, 0.75f, 1);
    // The fraction is there on purpose: the stencil reference reaches the device as 3, so it is
    // truncated and not rounded to 4.
    state.stencilRef = FloatValue::Fixed(3.9f);
    // This one value comes from a property, so the 0.5 in the expected SetBlendState line proves
    // that the sheet passed to ApplyPass was read.
    state.alphaTestRef = FloatValue::Property(PropertyID("_Cutoff"));
    GiveProgram(*pass, kShaderVertex, MakeProgram(kShaderVertex, {{"!!GLES v:_Color", 0}}));
    GiveProgram(*pass, kShaderFragment, MakeProgram(kShaderFragment, {{"!!GLES t:_MainTex", 0}}));
    ASSERT_TRUE(pass->IsSupported(nullptr));
    SheetPtr sheet(new PropertySheet());
    sheet->SetFloat(PropertyID("_Cutoff"), 0.5f);

    // Clearing here limits the log to what ApplyPass itself does, without the calls made while the
    // pass was built and checked.
    Device().ClearCalls();
    const ChannelBindings* channels = ApplyPass(*pass, 0, sheet.get());
    // The whole log is compared as one text, so an added, missing or reordered call fails. Fog
    // comes first, then one parameter list for each of the two programs, the programs themselves,
    // the fixed-function values and last the state objects. The state objects are only set here,
    // not created, so they must exist before the pass is applied.
    EXPECT_EQ(Device().GetCallsText(), "EnableFog(1, [0.25 0.5 0.75 1], 5, 50, 0.5)\n"
                                       "CreateShaderParameters(program, 1)\n"
                                       "CreateShaderParameters(program, 1)\n"
                                       "SetShadersThreadable(channels, 011000)\n"
                                       "SetFFLighting(1, 0, 0)\n"
                                       "SetMaterial((0, 0, 0, 1), (0, 0, 0, 1), (0, 0, 0, 1), (0, 0, 0, 1), 0)\n"
                                       "SetColor((1, 0.5, 0.25, 1))\n"
                                       "SetBlendState(blend#1, 0.5)\n"
                                       "SetDepthState(depth#1)\n"
                                       "SetRasterState(raster#1)\n"
                                       "SetStencilState(stencil#1, 3)\n"
                                       "SetTextureCombiners(combiners#1)");
    ASSERT_NE(channels, nullptr);
    // Compared by address: the result is the channel table inside the pass's own vertex variant,
    // not a copy, so it must not be used after the program is gone.
    EXPECT_EQ(channels, &state.GetProgram(kShaderVertex)->GetSubProgramAt(0)->GetChannels());

    // Lists are made current once; fog off and no stencil switch the other way.
    sceneFogMode = kFogDisabled;
    SetPassStencilEnabled(false);
    Device().ClearCalls();
    ApplyPass(*pass, 0, sheet.get());
    // The switch is not part of the pass, so it is turned on again for whatever is applied later.
    SetPassStencilEnabled(true);
    EXPECT_EQ(Device().CountCalls("CreateShaderParameters"), 0);
    EXPECT_EQ(Device().CountCalls("DisableFog"), 1);
    EXPECT_EQ(Device().CountCalls("SetStencilState"), 0);
}

TEST_F(ApplyPassTest, RecordingDevicesGetTheValuesUnresolved)
{
    ListRecordingDevice device;
    // The device is a local object. The inner block destroys the pass while this device is still
    // current, and the last line puts the shared device back before the local one goes out of
    // scope; otherwise the current device would be a dangling pointer.
    SetGfxDevice(&device);
    {
        sceneFogMode = kFogExp;
        PassPtr pass(MakePass("P"));
        pass->GetState().constantColor = VectorValue::Property(PropertyID("_Color"));
        pass->GetState().alphaTestRef = FloatValue::Property(PropertyID("_Cutoff"));
        GiveProgram(*pass, kShaderVertex, MakeProgram(kShaderVertex, {{"!!GLES v", 0}}));
        // No sheet is given, yet the properties still appear below by their name IDs, since a
        // recording device receives the references and not their values.
        ApplyPass(*pass, 0, nullptr);
        const std::vector<std::string> expected = {
            "fog 2", "shaders 010000", "material",
            "color " + std::to_string(PropertyID("_Color")), "blend ref " + std::to_string(PropertyID("_Cutoff"))};
        EXPECT_EQ(device.recorded, expected);
    }
    SetGfxDevice(&Device());
}

TEST_F(ApplyPassTest, StateObjectsAreMadeOncePerDistinctValues)
{
    const int srcBlend = PropertyID("_SrcBlend");
    SheetPtr defaults(new PropertySheet());
    defaults->SetFloat(srcBlend, 1);
    PassPtr pass(MakePass("P", {}, false));
    pass->GetState().blend[PassState::kSrcBlend] = FloatValue::Property(srcBlend);
    // Makes entry 0 from the defaults, where the factor is 1. This happens before the log is
    // cleared, so its blend state is not among those counted later.
    pass->GetState().GetOrCreateDeviceStates(0, defaults.get());
    DynamicArray<int32_t> shaderProperties;
    // The defaults contain _SrcBlend, so the property counts as declared and the pass can be
    // served from states stored under a key.
    pass->GetState().CollectStateProperties(defaults.get(), shaderProperties);
    ASSERT_FALSE(pass->GetState().ReadsUndeclaredProperties());

    // The factor is truncated and then limited to 0..10: 12.7 becomes 12 and then 10, 10.9 becomes
    // 10, and -3 becomes 0. The repeated 5 must find the entry made by the first one.
    const struct
    {
        float value;
        int factor; // what the device state gets
    } materials[] = {{5, 5}, {5, 5}, {12.7f, 10}, {-3, 0}, {10.9f, 10}};
    Device().ClearCalls();
    std::vector<uint32_t> keys;
    for (const auto& m : materials)
    {
        SheetPtr sheet(new PropertySheet());
        sheet->SetFloat(srcBlend, m.value);
        const uint32_t key = ComputeStateKey(pass->GetState().GetStateProperties(), sheet.get());
        keys.push_back(key);
        pass->GetState().GetOrCreateDeviceStates(key, sheet.get());
        EXPECT_EQ(pass->GetState().FindDeviceStates(key)->blend->description.srcBlend, m.factor) << m.value;
        ApplyPass(*pass, key, sheet.get());
        const auto applied = pass->GetState().FindDeviceStates(key);
        // Compares pointers: ApplyPass has to set the stored object for this key and not an equal
        // one made on the spot.
        EXPECT_EQ(Device().GetCurrentBlendState(), applied->blend);
    }
    EXPECT_EQ(keys[0], keys[1]);
    // The key follows the raw property value, not the factor derived from it. 12.7 and 10.9 both
    // end as factor 10 but keep separate entries, so the values 5, 12.7, -3 and 10.9 add four to
    // entry 0.
    EXPECT_EQ(pass->GetState().GetDeviceStateCount(), 5u) << "entry 0 and four distinct values";
    EXPECT_EQ(CallsWith("CreateBlendState").size(), 4u);
    EXPECT_EQ(CallsWith("CreateBlendState(10, ").size(), 2u) << "12.7 and 10.9 truncate and clamp to 10";
    EXPECT_EQ(CallsWith("CreateBlendState(0, ").size(), 1u) << "-3 clamps to 0";
    // With no state properties the key is 0, the key of the default entry, so such a pass needs no
    // other.
    EXPECT_EQ(ComputeStateKey(DynamicArray<int32_t>(), nullptr), 0u);

    // An unknown key applies entry 0.
    ApplyPass(*pass, 0xDEADu, nullptr);
    EXPECT_EQ(Device().GetCurrentBlendState(), pass->GetState().FindDeviceStates(0)->blend);
}

TEST_F(ApplyPassTest, UndeclaredPropertiesAreResolvedAtEveryApplication)
{
    const int cull = PropertyID("_CullFromScript");
    PassPtr pass(MakePass("P"));
    pass->GetState().cullMode = FloatValue::Property(cull);
    DynamicArray<int32_t> shaderProperties;
    // With no defaults sheet nothing declares _CullFromScript, so the pass is marked as reading
    // undeclared properties.
    pass->GetState().CollectStateProperties(nullptr, shaderProperties);
    ASSERT_TRUE(pass->GetState().ReadsUndeclaredProperties());

    GetGlobalPropertySheet()->SetFloat(cull, 0);
    ApplyPass(*pass, 0, nullptr);
    EXPECT_EQ(Device().GetCurrentRasterState()->description.cullMode, kCullOff);
    // The key passed to ApplyPass stays 0 while the global value changes from 0 to 1, so the new
    // culling mode can only come from reading the property again during the application.
    GetGlobalPropertySheet()->SetFloat(cull, 1);
    ApplyPass(*pass, 0, nullptr);
    EXPECT_EQ(Device().GetCurrentRasterState()->description.cullMode, kCullFront);
    ApplyPass(*pass, 0, nullptr);
    EXPECT_EQ(pass->GetState().GetDeviceStateCount(), 3u);
}

TEST_F(ApplyPassTest, StencilGroupsPickFacesByCulling)
{
    using Group = PassState::StencilGroup;
    // A group left as constructed counts as unset; the cases below use it to switch groups off.
    const Group unset;
    Group both;
    both.comparison = FloatValue::Fixed(3);
    both.pass = FloatValue::Fixed(2);
    Group front;
    front.comparison = FloatValue::Fixed(5);
    front.fail = FloatValue::Fixed(9); // clamped to 7
    Group back;
    back.comparison = FloatValue::Fixed(6);
    back.depthFail = FloatValue::Fixed(1);
    const struct
    {
        const char* description;
        Group both, front, back;
        int cull;
        // Read each text in the order given here. With front and back groups, "5, 0, 7, 0" is the
        // front face: comparison 5, pass 0, fail 9 limited to 7, depth fail 0. Adding the common
        // group with cull 2 makes the front face "3, 2, 0, 0" and leaves the back group behind it;
        // with cull 1 the two faces change roles, and with cull 0 the common group serves both. A
        // face without a group gets comparison 8 and zeros.
        const char* created; // enable, masks, front func/pass/fail/zfail, back func/pass/fail/zfail
    } cases[] = {
        {"no groups", unset, unset, unset, 2, "0, 255, 255, 8, 0, 0, 0, 8, 0, 0, 0"},
        {"front and back groups", unset, front, back, 2, "1, 255, 255, 5, 0, 7, 0, 6, 0, 0, 1"},
        {"both with back culling: back group behind", both, front, back, 2, "1, 255, 255, 3, 2, 0, 0, 6, 0, 0, 1"},
        {"both with back culling, no back group", both, front, unset, 2, "1, 255, 255, 3, 2, 0, 0, 8, 0, 0, 0"},
        {"both with front culling", both, front, back, 1, "1, 255, 255, 5, 0, 7, 0, 3, 2, 0, 0"},
        {"both without culling", both, front, back, 0, "1, 255, 255, 3, 2, 0, 0, 3, 2, 0, 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        PassPtr pass(MakePass("P", {}, false));
        PassState& state = pass->GetState();
        state.stencilBoth = c.both;
        state.stencilFront = c.front;
        state.stencilBack = c.back;
        state.cullMode = FloatValue::Fixed(float(c.cull));
        // The device is reset after the pass is built, so the log can hold only what
        // GetOrCreateDeviceStates makes; comparing with a one-element list also proves that
        // exactly one stencil state is created.
        ResetDevice(kGfxRendererNull);
        state.GetOrCreateDeviceStates(0, nullptr);
        EXPECT_EQ(CallsWith("CreateStencilState"),
                  std::vector<std::string>{std::string("CreateStencilState(") + c.created + ")"});
    }
    // Masks are kept in 8 bits; a group bound to a property is never unset.
    PassPtr pass(MakePass("P", {}, false));
    // 300 does not fit in 8 bits and keeps only its low ones: 300 - 256 = 44, the first mask in
    // the expected text.
    pass->GetState().stencilReadMask = FloatValue::Fixed(300);
    pass->GetState().stencilBack.comparison = FloatValue::Property(PropertyID("_StencilComp"));
    // 8 is also the comparison of an unset group, so the numbers match those of a pass without
    // stencil. Only the leading 1 shows that being bound to a property switches the stencil on.
    GetGlobalPropertySheet()->SetFloat(PropertyID("_StencilComp"), 8);
    ResetDevice(kGfxRendererNull);
    pass->GetState().GetOrCreateDeviceStates(0, nullptr);
    EXPECT_EQ(CallsWith("CreateStencilState"),
              std::vector<std::string>{"CreateStencilState(1, 44, 255, 8, 0, 0, 0, 8, 0, 0, 0)"});
}

TEST_F(ApplyPassTest, NamedGrabsHappenOncePerCameraRender)
{
    hasCamera = true;
    // Fractions show how the rectangle is made whole: 10.4 becomes 10 and 99.6 becomes 100, so the
    // values are rounded and not cut off.
    camera.pixelX = 10.4f;
    camera.pixelY = 0;
    camera.pixelWidth = 99.6f;
    camera.pixelHeight = 50;
    // An identity projection leaves only the clip-to-texture mapping in the matrix checked below.
    camera.projection.SetIdentity();
    PassPtr named(new Pass(Pass::kKindGrabPass));
    named->SetGrabTextureName(PropertyID("_Background"));

    EXPECT_EQ(ApplyPass(*named, 0, nullptr), nullptr);
    // The second application in the same camera render finds the named texture already grabbed:
    // the log keeps one grab and the pool is asked once.
    EXPECT_EQ(ApplyPass(*named, 0, nullptr), nullptr);
    EXPECT_EQ(grabs, std::vector<std::string>{"texture#1 10 0 100 50"});
    EXPECT_EQ(poolTaken, 1);
    TexEnv* env = GetGlobalPropertySheet()->GetTexEnv(PropertyID("_Background"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTextureID(), TextureID(501));
    EXPECT_EQ(env->GetTexGen(), 3);
    // Clip space to texture space, GL conventions: v = 0.5.
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(std::vector<float>(env->GetMatrix(), env->GetMatrix() + 16), std::vector<float>(expected, expected + 16));

    // The camera finished: the texture goes back, the next render grabs again.
    ReleaseGrabTextures();
    EXPECT_EQ(poolReleased, 1);
    ApplyPass(*named, 0, nullptr);
    EXPECT_EQ(grabs.size(), 2u);

    // The shared texture is taken anew for every grab.
    PassPtr shared(new Pass(Pass::kKindGrabPass));
    ApplyPass(*shared, 0, nullptr);
    // Unlike the named grab, this repeats the copy: two more grabs make four, and the texture of
    // the first shared grab returns to the pool, raising the count from 1 to 2.
    ApplyPass(*shared, 0, nullptr);
    EXPECT_EQ(grabs.size(), 4u);
    EXPECT_EQ(poolReleased, 2) << "the previous shared texture went back";
    EXPECT_TRUE(GetGlobalPropertySheet()->GetTexEnv(GetSharedGrabTextureName())->HasAssignedTexture());
    // Forgetting drops the records without giving textures back, so the release count stays at 2,
    // whereas ReleaseGrabTextures raised it.
    ForgetGrabTextures();
    EXPECT_EQ(poolReleased, 2);
}

// The same pass is applied without a camera, then with an empty pool, then with a full one.
// Because the failures leave no record under the name, the last application is still free to grab.
TEST_F(ApplyPassTest, FailedGrabsBindNothingAndTryAgain)
{
    PassPtr named(new Pass(Pass::kKindGrabPass));
    named->SetGrabTextureName(PropertyID("_Later"));
    ApplyPass(*named, 0, nullptr);
    EXPECT_TRUE(grabs.empty()) << "no camera renders";

    hasCamera = true;
    camera.pixelWidth = 8;
    camera.pixelHeight = 8;
    camera.projection.SetIdentity();
    poolHasTextures = false;
    ApplyPass(*named, 0, nullptr);
    EXPECT_TRUE(grabs.empty());
    EXPECT_EQ(GetNamedGrabTextureCount(), 0) << "a failed take records nothing";
    // The global sheet has no entry at all for the name, so a failed grab does not leave an
    // environment without a texture behind.
    EXPECT_EQ(GetGlobalPropertySheet()->GetTexEnv(PropertyID("_Later")), nullptr);

    poolHasTextures = true;
    ApplyPass(*named, 0, nullptr);
    EXPECT_EQ(grabs.size(), 1u);
    EXPECT_EQ(GetNamedGrabTextureCount(), 1);
    // Gives the texture back and clears the record, which would otherwise still be there when the
    // next test starts.
    ReleaseGrabTextures();
}

TEST_F(ApplyPassTest, TheErrorShaderStandsInForAMissingVertexVariant)
{
    ResetDevice(kGfxRendererGLES20);
    RuntimeShader error;
    Pass* errorPass = MakePass("Error");
    GiveProgram(*errorPass, kShaderVertex, MakeProgram(kShaderVertex, {{"!!GLES error vertex", 0}}));
    GiveProgram(*errorPass, kShaderFragment, MakeProgram(kShaderFragment, {{"!!GLES error fragment", 0}}));
    error.AddSubShader(MakeSubShader({errorPass}));
    // The pointer leads to a local shader, so it has to be set to null before this test returns.
    errorShader = &error;

    // The vertex program only has a variant for a keyword that is off.
    PassPtr pass(MakePass("P"));
    GiveProgram(*pass, kShaderVertex, MakeProgram(kShaderVertex, {}, 0));
    GiveProgram(*pass, kShaderFragment, MakeProgram(kShaderFragment, {{"!!GLES fragment", 0}}));
    // The failure record lasts beyond a single pass; without the reset, the count of 1 expected
    // below could include earlier failures.
    ResetFailedShaderVariants();
    gShaderKeywords = 1ull << 2;
    Device().ClearCalls();
    // The last argument adds keyword bit 30 for this application only, next to the global bit 2.
    // The failure record keeps the two masks apart, as the checks on active and added keywords
    // show.
    const ChannelBindings* channels = ApplyPass(*pass, 0, nullptr, 1ull << 30);
    EXPECT_EQ(CallsWith("SetShadersThreadable"), std::vector<std::string>{"SetShadersThreadable(channels, 011000)"});
    // The channels come from the error shader's vertex variant, because the mesh has to be bound
    // for the program that really runs and not for the one that was asked for.
    EXPECT_EQ(channels, &errorPass->GetState().GetProgram(kShaderVertex)->GetSubProgramAt(0)->GetChannels());
    EXPECT_EQ(GetFailedShaderVariants().count, 1u);
    EXPECT_EQ(GetFailedShaderVariants().lastActiveKeywords, 1ull << 2);
    EXPECT_EQ(GetFailedShaderVariants().lastAddedKeywords, 1ull << 30);

    // Use passes do nothing.
    PassPtr use(new Pass(Pass::kKindUsePass));
    Device().ClearCalls();
    EXPECT_EQ(ApplyPass(*use, 0, nullptr), nullptr);
    EXPECT_TRUE(Device().GetCalls().empty());
    errorShader = nullptr;
}

TEST_F(ApplyPassTest, ValuesHashFollowsTheSheet)
{
    ResetDevice(kGfxRendererGLES20);
    PassPtr pass(MakePass("P"));
    GiveProgram(*pass, kShaderVertex, MakeProgram(kShaderVertex, {{"!!GLES v:_Color", 0}}));
    SheetPtr red(new PropertySheet());
    red->SetVectorXYZW(PropertyID("_Color"), 1, 0, 0, 1);
    // A separate sheet with equal contents: matching hashes show that the values count and not the
    // sheet's address.
    SheetPtr alsoRed(new PropertySheet(*red));
    SheetPtr blue(new PropertySheet());
    blue->SetVectorXYZW(PropertyID("_Color"), 0, 0, 1, 1);
    const uint32_t a = ComputeProgramValuesHash(*pass, 7, red.get(), 0);
    EXPECT_EQ(a, ComputeProgramValuesHash(*pass, 7, alsoRed.get(), 0));
    EXPECT_NE(a, ComputeProgramValuesHash(*pass, 7, blue.get(), 0));
    // The number passed beside the pass goes into the hash too, so 7 and 8 differ even with the
    // same sheet.
    EXPECT_NE(a, ComputeProgramValuesHash(*pass, 8, red.get(), 0));
}
