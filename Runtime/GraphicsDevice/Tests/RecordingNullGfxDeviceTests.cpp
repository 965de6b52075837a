#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include <gtest/gtest.h>


namespace
{
// Drives a device through one small frame.
void DrawOneFrame(GfxDevice& device)
{
    // Only one field of each description is changed, so the rest of the logged numbers are the
    // defaults.
    GfxBlendDesc additive;
    additive.dstBlend = kBlendOne;
    GfxDepthDesc noWrite;
    noWrite.depthWrite = false;
    device.BeginFrame();
    device.SetViewport(0, 0, 64, 32);
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.5f, 0, 1, 1), 1.0f, 0);
    // The inner call runs first, so CreateBlendState is logged before the SetBlendState that uses
    // its handle.
    device.SetBlendState(device.CreateBlendState(additive), 0);
    device.SetDepthState(device.CreateDepthState(noWrite));
    device.SetTexture(kShaderFragment, 0, 0, TextureID(11), kTexDim2D, 0.25f);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateVertex(1, 2, 3);
    device.ImmediateEnd();
    device.EndFrame();
    device.PresentFrame();
}
} // namespace

TEST(RecordingNullGfxDevice, LogsEachCallWithItsArguments)
{
    RecordingNullGfxDevice device;
    EXPECT_TRUE(device.GetCalls().empty()) << "construction logs nothing";
    DrawOneFrame(device);
    // Flags and enums are logged as numbers: colour and depth clear together give 3. Exact text is
    // compared, so a change to number formatting or argument order breaks this test.
    EXPECT_EQ(device.GetCallsText(), "BeginFrame()\n"
                                     "SetViewport(0, 0, 64, 32)\n"
                                     "Clear(3, (0.5, 0, 1, 1), 1, 0)\n"
                                     "CreateBlendState(1, 1, 1, 0, 0, 0, 15, 0, 0)\n"
                                     "SetBlendState(blend#1, 0)\n"
                                     "CreateDepthState(0, 2)\n"
                                     "SetDepthState(depth#1)\n"
                                     "SetTexture(2, 0, 0, 11, 2, 0.25)\n"
                                     "ImmediateBegin(2)\n"
                                     "ImmediateVertex(1, 2, 3)\n"
                                     "ImmediateEnd()\n"
                                     "EndFrame()\n"
                                     "PresentFrame()");
    EXPECT_EQ(device.CountCalls("SetBlendState"), 1);
    EXPECT_EQ(device.CountCalls("Set"), 0) << "whole operation names only";

    // The same calls on another device give the same log.
    RecordingNullGfxDevice other;
    DrawOneFrame(other);
    // Equal only if handle numbers are counted per device; a shared counter would give blend#2
    // here.
    EXPECT_EQ(other.GetCalls(), device.GetCalls());

    RectInt viewport;
    device.GetViewport(viewport);
    EXPECT_EQ(viewport.width, 64);
    EXPECT_EQ(viewport.height, 32);

    // Without recording the calls still act (state applied, viewport set)
    // but nothing is logged.
    RecordingNullGfxDevice quiet;
    quiet.SetRecording(false);
    DrawOneFrame(quiet);
    EXPECT_TRUE(quiet.GetCalls().empty());
    // Turning recording off must not skip the work itself, so the count has to match the recorded
    // run.
    EXPECT_EQ(quiet.GetStateApplyCount(), device.GetStateApplyCount());
    quiet.GetViewport(viewport);
    EXPECT_EQ(viewport.width, 64);
}

TEST(RecordingNullGfxDevice, SurfacesAndTargets)
{
    RecordingNullGfxDevice device;
    // The display's surfaces are bound from the start, without a SetRenderTargets call.
    const RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), backColor);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), device.GetBackBufferDepthSurface());

    // Zero samples are asked for, yet the record ends up with one.
    RenderSurfaceHandle color = device.CreateRenderColorSurface(TextureID(20), 128, 64, 0, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(), 128, 64, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(color.IsValid());
    EXPECT_TRUE(color.object->isColor);
    EXPECT_FALSE(depth.object->isColor);
    EXPECT_EQ(color.object->samples, 1) << "at least one sample";
    EXPECT_EQ(color.object->textureID, TextureID(20));
    EXPECT_EQ(device.GetLiveSurfaceCount(), 2u);

    device.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);
    // One colour target was bound, so index 1 has nothing to return.
    EXPECT_FALSE(device.GetActiveRenderColorSurface(1).IsValid());
    EXPECT_EQ(device.GetCalls().back(), "SetRenderTargets(1, [surface#1], surface#2, 0, -1)");

    // Destroying the active targets falls back to the display and clears the
    // caller's handle; the display's own records are never destroyed.
    device.DestroyRenderSurface(color);
    // Each active target falls back on its own: colour was destroyed first, then depth, and each
    // now gives the display's surface.
    device.DestroyRenderSurface(depth);
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), backColor);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), device.GetBackBufferDepthSurface());
    EXPECT_EQ(device.GetLiveSurfaceCount(), 0u);
    // DestroyRenderSurface takes the handle by reference and may clear it, so a copy is passed and
    // backColor stays usable.
    RenderSurfaceHandle display = backColor;
    device.DestroyRenderSurface(display);
    EXPECT_TRUE(device.GetBackBufferColorSurface().IsValid());
    // The display's surfaces are not counted, so the number is zero both before and after this
    // call.
    EXPECT_EQ(device.GetLiveSurfaceCount(), 0u);
}

TEST(RecordingNullGfxDevice, TransformsFeedTheBuiltinValues)
{
    RecordingNullGfxDevice device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 0, 0));
    // Set before the view on purpose, so there is a non-identity world matrix for SetViewMatrix to
    // reset.
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    EXPECT_TRUE(device.GetWorldMatrix().IsIdentity()) << "a new view resets the world matrix";
    EXPECT_EQ(device.GetBuiltinParamValues().matrices[kShaderMatView], view);

    VertexLightRecord light;
    light.type = kVertexLightPoint;
    light.position[1] = 2;
    // The light is stored in view space: (0, 2, 0) moved by the view's -5 along z becomes (0, 2,
    // -5), with w = 1 for a point light. Light 1 lands one slot after kShaderVecLightPosition0.
    // The view has to be set first for this result.
    device.SetLight(1, light);
    const Vector4f& position = device.GetBuiltinParamValues().vectors[kShaderVecLightPosition0 + 1];
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, -5.0f);
    EXPECT_EQ(position.w, 1.0f);

    Matrix4x4f projection;
    projection.SetPerspective(60, 1, 1, 10);
    device.SetProjectionMatrix(projection);
    EXPECT_EQ(device.GetDeviceProjectionMatrix(), projection) << "GL conventions keep the projection";
    // Both switches change after the projection was set, and the device matrix must still follow
    // them without another SetProjectionMatrix.
    device.SetGLConventions(false);
    device.SetFlipProjectionY(true);
    Matrix4x4f expected = projection;
    // Converts the matrix in place, using the same two settings the device was just given.
    CalculateDeviceProjectionMatrix(expected, false, true);
    EXPECT_EQ(device.GetDeviceProjectionMatrix(), expected);
    // The caller's projection is kept separately from the converted one, so reading it back gives
    // exactly what was set.
    EXPECT_EQ(device.GetProjectionMatrix(), projection);
}

TEST(RecordingNullGfxDevice, CombinersAndScriptedAnswers)
{
    RecordingNullGfxDevice device;
    // The two null pointers do not appear in the log; only the count and the two flags do, as 2,
    // 1, 0.
    TextureCombinersHandle combiners = device.CreateTextureCombiners(2, nullptr, nullptr, true, false);
    ASSERT_NE(combiners, nullptr);
    device.SetTextureCombiners(combiners, nullptr);
    // Clears the caller's handle as well, but the log line still needs its number, combiners#1.
    device.DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);
    EXPECT_EQ(device.GetCallsText(), "CreateTextureCombiners(2, 1, 0)\n"
                                     "SetTextureCombiners(combiners#1)\n"
                                     "DeleteTextureCombiners(combiners#1)");

    // The state starts valid and readback starts as failing; each keeps its scripted answer until
    // it is changed.
    EXPECT_TRUE(device.IsValidState());
    device.SetValidState(false);
    EXPECT_FALSE(device.IsValidState());
    // Never initialised or read: only the returned result matters here.
    uint8_t pixels[4];
    EXPECT_FALSE(device.ReadbackPixels(0, 0, 1, 1, pixels));
    device.SetReadbackResult(true);
    EXPECT_TRUE(device.ReadbackPixels(0, 0, 1, 1, pixels));
    device.SetRenderer(kGfxRendererGLES30);
    EXPECT_EQ(device.GetRenderer(), kGfxRendererGLES30);
}
