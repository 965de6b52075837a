// Image filters and blits on the recording null device: registration order,
// the chain's targets and ping-pong, HDR targets, Blit's passes and texture
// coordinates.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderLoops/GraphicsBlit.h"
#include "Runtime/Rendering/RenderLoops/ImageFilters.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <string>
#include <vector>

namespace
{
// Checks which filters run, in what order and between which render targets, and what a blit draws.
// Filters registered with RecordFilterCall append their source and destination to a global list
// instead of drawing, and the tests compare those pointers and their formats. Blits are judged by
// the calls the null device logs. The list is global because a filter callback is a plain
// function; SetUp empties it and also creates the texture pool that the chains take their targets
// from.
struct FilterCall
{
    int tag;
    RenderTexture* source;
    RenderTexture* destination;
};
std::vector<FilterCall> s_FilterCalls;

// The component's instance ID modulo 1000 tells the filters apart.
void RecordFilterCall(Object* component, RenderTexture* source, RenderTexture* destination)
{
    // A null component is logged as 0, another one with its full instance ID.
    s_FilterCalls.push_back({component ? component->GetInstanceID() : 0, source, destination});
}
// Does nothing; its address alone makes a filter differ from one with the same component and
// RecordFilterCall.
void OtherFilterCallback(Object*, RenderTexture*, RenderTexture*) {}

class ImageFilterTest : public FrameRenderTest
{
protected:
    void SetUp() override
    {
        FrameRenderTest::SetUp();
        // With this off, Prepare makes no targets, as a test below shows. Formats 0 and 2 are both
        // switched on because the HDR tests expect targets of format 2 next to ordinary ones.
        g_GraphicsCaps.hasRenderToTexture = true;
        g_GraphicsCaps.maxRenderTextureSize = 2048;
        g_GraphicsCaps.npotRenderTextureSupport = 2;
        g_GraphicsCaps.supportsRenderTextureFormat[0] = true;
        g_GraphicsCaps.supportsRenderTextureFormat[2] = true;
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 32));
        CreateTemporaryRenderTexturePool();
        s_FilterCalls.clear();
    }
    void TearDown() override
    {
        // The pool goes first, while what the base class set up is still there.
        DestroyTemporaryRenderTexturePool();
        FrameRenderTest::TearDown();
    }

    Camera& MakeCamera()
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
        std::string error;
        Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetClearFlags(kClearSolidColor);
        return *camera;
    }

    // Gives the camera's game object one more component. It comes after the transform (0) and the
    // camera (1), so its filters sort last.
    Object* AddProbe(Camera& camera)
    {
        std::string error;
        Object* probe = Kelto::AddComponent(*camera.GetGameObjectPtr(), RenderMessageProbe::kClassID, &error);
        EXPECT_NE(probe, nullptr) << error;
        return probe;
    }

    // Texture coordinates of the last four ImmediateTexCoordAll calls.
    std::vector<std::string> LastQuadTexCoords()
    {
        std::vector<std::string> coords;
        // The prefix is 21 characters long; dropping it and the closing bracket, 22 in total,
        // turns "ImmediateTexCoordAll(0, 1, 0)" into "0, 1, 0".
        for (const std::string& call : Device().GetCalls())
            if (call.rfind("ImmediateTexCoordAll(", 0) == 0)
                coords.push_back(call.substr(21, call.size() - 22));
        // A quad has four corners, so older ones are cut; after fewer than four calls the list is
        // simply shorter.
        if (coords.size() > 4)
            coords.erase(coords.begin(), coords.end() - 4);
        return coords;
    }
};
} // namespace

TEST_F(ImageFilterTest, FiltersRunInComponentOrderAndRemovalTakesEveryDuplicate)
{
    Camera& camera = MakeCamera();
    Object* first = &camera; // component 1, after the transform
    Object* second = AddProbe(camera);
    ImageFilters filters;
    // The filter of the later component is added first, so insertion order can't pass for
    // component order.
    filters.AddImageFilter({second, &RecordFilterCall, false, false});
    filters.AddImageFilter({first, &RecordFilterCall, false, false});
    filters.AddImageFilter({first, &OtherFilterCallback, false, false});
    ASSERT_EQ(filters.GetFinalFilters().size(), 3u);
    EXPECT_EQ(filters.GetFinalFilters()[0].component, first);
    EXPECT_EQ(filters.GetFinalFilters()[1].component, first);
    EXPECT_EQ(filters.GetFinalFilters()[1].callback, &OtherFilterCallback) << "equal index: after the earlier one";
    EXPECT_EQ(filters.GetFinalFilters()[2].component, second);

    filters.AddImageFilter({second, &RecordFilterCall, false, true});
    filters.AddImageFilter({second, &RecordFilterCall, false, false});
    // The final list held four filters, two of them this one, and the after-opaque list held one.
    // These three go although their flags differ, so removal goes by component and callback.
    filters.RemoveImageFilter({second, &RecordFilterCall, false, false});
    ASSERT_EQ(filters.GetFinalFilters().size(), 2u);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
}

TEST_F(ImageFilterTest, ChainPingPongsIntoTheCameraTargetAndHDRFollowsTheLDRFlag)
{
    Camera& camera = MakeCamera();
    Object* a = camera.GetGameObjectPtr()->GetTransform();
    Object* b = &camera;
    Object* c = AddProbe(camera);
    ImageFilters& filters = GetCameraRenderLoop(camera).imageFilters;
    filters.AddImageFilter({a, &RecordFilterCall, false, false});
    filters.AddImageFilter({b, &RecordFilterCall, false, false});
    filters.AddImageFilter({c, &RecordFilterCall, false, false});
    RenderingServices services = GetRenderingServices();
    // Answers from the camera's own render loop whether it has filters, so the three added above
    // count for Render. The scoped object keeps this hook in place for the rest of the test.
    services.cameraHasImageFilters = [](const Camera& cam) {
        return GetCameraRenderLoop(const_cast<Camera&>(cam)).imageFilters.HasFilters();
    };
    ScopedRenderingServices scoped(services);

    CullResults results;
    camera.StandardCull(results);
    camera.Render(results, kRenderFlagSetTargets);
    ASSERT_EQ(s_FilterCalls.size(), 3u);
    EXPECT_EQ(s_FilterCalls[0].tag, a->GetInstanceID());
    EXPECT_NE(s_FilterCalls[0].source, nullptr);
    EXPECT_EQ(s_FilterCalls[0].source->GetWidth(), 64);
    // With targets A and B the chain goes A to B, B to A, then A to the back buffer, so three
    // filters need just two textures.
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(s_FilterCalls[i].source, s_FilterCalls[i - 1].destination) << i;
    EXPECT_EQ(s_FilterCalls[2].destination, nullptr) << "the last filter writes the back buffer";
    EXPECT_EQ(s_FilterCalls[2].source, s_FilterCalls[0].source) << "the chain ping-pongs";
    EXPECT_EQ(filters.GetFirstTarget(), nullptr) << "the end stage returns its targets";

    // An HDR camera with an after-opaque filter that goes to LDR gets an LDR
    // second target.
    ImageFilters hdrFilters;
    hdrFilters.AddImageFilter({a, &RecordFilterCall, true, true});
    // The second argument asks for HDR, which gives the first target format 2. The second target
    // follows the filter's third field: LDR when it's set, as here, and format 2 when it's
    // cleared, as in keepsHDR.
    hdrFilters.Prepare(false, true, 1);
    ASSERT_NE(hdrFilters.GetFirstTarget(), nullptr);
    EXPECT_EQ(hdrFilters.GetFirstTarget()->GetColorFormat(), 2);
    EXPECT_EQ(hdrFilters.GetSecondTarget()->GetColorFormat(), Device().GetCurrentTargetFormat());
    ImageFilters keepsHDR;
    keepsHDR.AddImageFilter({a, &RecordFilterCall, false, true});
    keepsHDR.Prepare(false, true, 1);
    EXPECT_EQ(keepsHDR.GetSecondTarget()->GetColorFormat(), 2);
}

// HDR chain: the second filter turns it to LDR, after the first one's
// source went back to being the spare.
TEST_F(ImageFilterTest, AFilterTurningTheChainToLDRReplacesTheSpareInItsSlot)
{
    Camera& camera = MakeCamera();
    GetRenderManager().SetCurrentCamera(&camera);
    Object* a = camera.GetGameObjectPtr()->GetTransform();
    Object* b = &camera;
    Object* c = AddProbe(camera);
    ImageFilters filters;
    filters.AddImageFilter({a, &RecordFilterCall, false, false});
    // The first filter goes from A to B, both HDR, and leaves A as the spare. This one must write
    // LDR, so an LDR texture takes A's place; the third filter reads that and writes the back
    // buffer.
    filters.AddImageFilter({b, &RecordFilterCall, true, false});
    filters.AddImageFilter({c, &RecordFilterCall, false, false});
    filters.Prepare(false, true, 1);
    // Created after Prepare, so the zero count is about the messages of DoRender.
    ConsoleCapture console;
    filters.DoRender(nullptr, false, false, false, true);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
    ASSERT_EQ(s_FilterCalls.size(), 3u);
    const int hdr = Device().GetDefaultHDRTargetFormat();
    EXPECT_EQ(s_FilterCalls[0].source->GetColorFormat(), hdr);
    EXPECT_EQ(s_FilterCalls[0].destination->GetColorFormat(), hdr);
    ASSERT_NE(s_FilterCalls[1].destination, nullptr);
    EXPECT_NE(s_FilterCalls[1].destination->GetColorFormat(), hdr) << "the LDR filter writes an LDR target";
    EXPECT_EQ(s_FilterCalls[2].source, s_FilterCalls[1].destination);
    EXPECT_EQ(s_FilterCalls[2].destination, nullptr);
    EXPECT_EQ(filters.GetFirstTarget(), nullptr);
    EXPECT_EQ(filters.GetSecondTarget(), nullptr);
}

TEST_F(ImageFilterTest, AnHDRCameraWithoutFiltersIsCopiedIntoItsTarget)
{
    auto* mapper = KELTO_NEW(ScriptMapper, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mapper);
    mapper->ResetToDefaults();
    // The copy into the target takes this shader by name; its single pass is why one quad is
    // expected.
    mapper->AddShader(PPtr<Shader>(NewShader(ShaderTextWithPasses("Hidden/BlitCopy", 1))), "Hidden/BlitCopy");
    SetManagerInContext(ManagerContext::kScriptMapper, mapper);
    RenderTexture* target = GetTemporaryRenderTexturePool()->Get(64, 32, 0, 0, 0, 0, 1);
    GetRenderManager().SetCurrentCamera(&MakeCamera()); // the temporaries take its size

    ImageFilters filters;
    filters.Prepare(true, true, 1);
    RenderTexture* scene = filters.GetTargetAfterOpaque(true, 0);
    ASSERT_NE(scene, nullptr) << "an HDR camera renders into a temporary";
    EXPECT_EQ(scene->GetColorFormat(), 2);
    // Drops what was logged so far, so the count below is that of DoRender alone.
    Device().ClearCalls();
    filters.DoRender(target, true, false, false, true);
    EXPECT_EQ(Device().CountCalls("ImmediateBegin"), 1) << "one copy quad";
    EXPECT_EQ(RenderTexture::GetActive(), target);
    EXPECT_EQ(filters.GetFirstTarget(), nullptr) << "the temporaries went back to the pool";
    // The fixture's own TearDown leaves this slot alone, so the test empties it itself.
    SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
}

TEST_F(ImageFilterTest, UnusableRenderTexturesAreReportedOnce)
{
    g_GraphicsCaps.hasRenderToTexture = false;
    ImageFilters filters;
    filters.AddImageFilter({nullptr, &RecordFilterCall, false, false});
    ConsoleCapture console;
    filters.Prepare(false, false, 1);
    filters.Prepare(false, false, 1);
    // Two calls to Prepare may log the message once at most. None is accepted as well, so the
    // check also holds if it was reported earlier in the run.
    EXPECT_LE(console.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1);
    EXPECT_EQ(filters.GetFirstTarget(), nullptr);
    filters.DoRender(nullptr, false, false, false, false);
    EXPECT_TRUE(s_FilterCalls.empty());
}

TEST_F(ImageFilterTest, BlitDrawsEveryPassOrOneAndRefusesOthers)
{
    Kelto::Material* material = NewMaterial(NewShader(ShaderTextWithPasses("TwoPasses", 2)));
    // With two passes, -1 draws both, while 0 and 1 draw one each. 2 is past the end and -2 has no
    // special meaning, so both are refused with an error and no quad.
    const struct
    {
        int pass;
        int quads;
        bool error;
    } kCases[] = {{-1, 2, false}, {0, 1, false}, {1, 1, false}, {2, 0, true}, {-2, 0, true}};
    for (const auto& c : kCases)
    {
        Device().ClearCalls();
        ConsoleCapture console;
        Blit(nullptr, nullptr, *material, c.pass, false);
        EXPECT_EQ(Device().CountCalls("ImmediateBegin"), c.quads) << "pass " << c.pass;
        EXPECT_EQ(console.Contains("Invalid pass number for Graphics.Blit"), c.error) << "pass " << c.pass;
        // Blit is called outside a frame here, and the frame must be closed for the refused passes
        // too.
        EXPECT_FALSE(Device().IsInsideFrame()) << "the frame it began is ended";
    }
}

TEST_F(ImageFilterTest, BlitTextureCoordinatesFollowFlipAndPadding)
{
    Kelto::Material* material = NewMaterial(NewShader(ShaderTextWithPasses("One", 1)));
    Texture2D* padded = KELTO_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(padded);
    padded->ResetToDefaults();
    // Has to be set before InitStorage, which then pads 100 by 50 up to powers of two, 128 by 64.
    g_GraphicsCaps.npotSupport = 0;
    ASSERT_TRUE(padded->InitStorage(100, 50, 4, 0, 1, nullptr));
    ASSERT_EQ(padded->GetGLWidth(), 128);
    ASSERT_EQ(padded->GetGLHeight(), 64);

    // With this format the coordinates cover only the filled part of the texture: 100 / 128 and 50
    // / 64 are both 0.78125.
    padded->SetLightmapFormat(6);
    Blit(padded, nullptr, *material, 0, false);
    EXPECT_EQ(LastQuadTexCoords(),
              (std::vector<std::string>{"0, 0, 0", "0, 0.78125, 0", "0.78125, 0.78125, 0", "0.78125, 0, 0"}));

    padded->SetLightmapFormat(0);
    // A negative texel height makes v run from 1 down to 0 while u stays as it was. With format 0
    // the padding is ignored, so both span the full 0 to 1.
    padded->SetTexelSize(padded->GetTexelSizeX(), -padded->GetTexelSizeY());
    Blit(padded, nullptr, *material, 0, false);
    EXPECT_EQ(LastQuadTexCoords(), (std::vector<std::string>{"0, 1, 0", "0, 0, 0", "1, 0, 0", "1, 1, 0"}));
}
