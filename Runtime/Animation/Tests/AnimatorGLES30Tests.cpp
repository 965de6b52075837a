// The two-state cross-fade drawn on the real OpenGL ES 3.0 device: one row
// per sampled frame, a cube at the animated bone's x, coloured by the
// animated float; the frame matches the golden image on Mesa.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Animation/Testing/AnimatorTestAssets.h"

#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/ColorRGBA.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <string>

namespace
{
// Both surfaces, the viewport and the read-back take their size from this, so they stay equal when
// it changes.
constexpr int kFrameSize = 64;

// Keeps what the test creates in members, so that TearDown can release it even when an ASSERT
// leaves the test body early.
class AnimatorGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void TearDown() override
    {
        // The engine stops before the binding cache it was started with is released, the reverse
        // of the order in the test body.
        if (m_EngineStarted)
        {
            StopAnimationEngine();
            ReleaseAnimationBindingCache();
        }
        // The surfaces are destroyed while their device still exists. Without a device the test
        // returns before creating them, so there is nothing to destroy.
        if (m_Device)
        {
            Device().DestroyRenderSurface(m_Colour);
            Device().DestroyRenderSurface(m_Depth);
        }
        // The global device pointer is cleared before the base class tears down, so it does not
        // outlive the fixture's device.
        SetGfxDevice(nullptr);
        GfxDeviceGLES30Test::TearDown();
    }

    bool m_EngineStarted = false;
    RenderSurfaceHandle m_Colour;
    RenderSurfaceHandle m_Depth;
};

TEST_F(AnimatorGLES30Test, CrossFadeFramesMatchTheGoldenFrame)
{
    // Returning here leaves m_EngineStarted false and the surfaces uncreated, which is the state
    // TearDown's two conditions expect.
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    SetGfxDevice(&device);
    CreateAnimationBindingCache();
    StartAnimationEngine(&RegisterAnimatedValueProbe);
    m_EngineStarted = true;
    SetIsPlaying(true);
    m_Colour = device.CreateRenderColorSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, 1, kTexDim2D, 0, 0);
    m_Depth = device.CreateRenderDepthSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, kTexDim2D, 2, 0);
    GlesDeviceTest::UseFixedFunctionOn(device);
    // With depth test and culling off, a cube's pixels depend on its position and colour, not on
    // depth values or face winding.
    GfxDepthDesc noDepth;
    noDepth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepth));
    GfxRasterDesc noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));

    Kelto::GameObject& root = *Kelto::CreateGameObject("Root", {"Transform", "Animator", "AnimatedValueProbe"});
    Kelto::GameObject& bone = *Kelto::CreateGameObject("Bone", {"Transform"});
    bone.GetTransform()->SetParent(root.GetTransform(), Transform::kKeepLocalValues);
    Animator& animator = *root.QueryComponent<Animator>();
    const AnimatedValueProbe& probe = *root.QueryComponent<AnimatedValueProbe>();
    animator.SetRuntimeAnimatorController(&NewTwoStateTestController(AnimatedValueProbe::kClassID));

    device.SetRenderTargets(1, &m_Colour, m_Depth, 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, kFrameSize, kFrameSize);
    device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
    // Frames of 0.1 s; the trigger before frame 5 starts the 0.25 s fade.
    // Rows top to bottom: frames 3 (A), 6 and 7 (fading), 9 (B).
    const int sampled[] = {3, 6, 7, 9};
    // Counts the samples drawn and also indexes sampled. The entries must therefore ascend and end
    // with the loop's last frame: after frame 9 row is 4, and one more iteration would read past
    // the array.
    int row = 0;
    Animator* animators[] = {&animator};
    for (int frame = 0; frame <= 9; ++frame)
    {
        if (frame == 5)
            animator.SetTrigger(int32_t(Crc32("Go")));
        // One frame is two calls with the same 0.1 s step, each with a different one of the two
        // flags set, so the passes run one after the other.
        UpdateAnimators(animators, 1, AnimatorPassTimes{true, false, 0.1f, 0.0f});
        UpdateAnimators(animators, 1, AnimatorPassTimes{false, true, 0.1f, 0.0f});
        if (frame != sampled[row])
            continue;
        // x 0 .. 10 across the frame; value 1 (A) blue .. 5 (B) orange.
        const float x = bone.GetTransform()->GetLocalPosition().x;
        // Value 1 gives k 0 and the colour (0, 0.5, 1); value 5 gives k 1 and (1, 0.5, 0); a
        // half-way blend at 3 gives an even grey.
        const float k = (probe.value - 1.0f) / 4.0f;
        device.SetColor(ColorRGBA(k, 0.5f, 1.0f - k, 1.0f));
        // x 0 lands at -0.85 and x 10 at 0.85, inside the -1 .. 1 range. Rows step down by 0.5
        // from 0.75 to -0.75, far enough apart for shapes of size 0.12 not to touch.
        device.DrawImmediateShape(0, -0.85f + 0.17f * x, 0.75f - 0.5f * float(row), 0.0f, 0.12f);
        ++row;
    }
    // A skipped sample would leave a row empty, so the count is checked before the image is
    // compared.
    ASSERT_EQ(row, 4);
    const ShellKit::FrameImage image = ReadTargetAndBindBackBuffer(device, kFrameSize);
    ASSERT_TRUE(ShellKit::MatchesGoldenFrame(image, std::string(KELTO_ANIMATION_GOLDEN_DIR) + "/AnimatorCrossFade.png", 2));
}
} // namespace
