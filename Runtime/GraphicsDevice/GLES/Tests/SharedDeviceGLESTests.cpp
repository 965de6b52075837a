// What both GL ES devices do alike, run on each: long immediate strips keep
// the triangles that join their batches, and the fixed-function setters
// (one copy, GfxDeviceGLES) leave the same values behind.

#include "GlesDeviceTestFixture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include "Platform/Gles/GlesFunctions.h"

#include <gtest/gtest.h>

namespace
{
class SharedDeviceGLESTest : public GlesDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    // The device's state record (both devices' records start with the 2.0 one).
    static DeviceStateGLES20& ActiveState()
    {
        return *static_cast<DeviceStateGLES20*>(GetActiveDeviceStateGLES());
    }
};

// 3,000 strip vertices are drawn as batches of 2,044 and 956 + 2 carried
// over: 2,998 triangles, as one strip would give.
TEST_P(SharedDeviceGLESTest, LongTriangleStripsKeepTheirJoiningTriangles)
{
    GfxDevice* device = StartDevice(GetParam());
    if (!device)
        return;
    UseFixedFunctionOn(static_cast<GfxThreadableDevice&>(*device));
    GfxDrawStats& stats = device->GetFrameStats().draw;
    const int drawsBefore = stats.drawCalls, trianglesBefore = stats.triangles;
    const std::vector<std::string> calls = Record([&] {
        device->ImmediateBegin(kPrimitiveTriangleStrip);
        for (int i = 0; i < 3000; ++i)
            device->ImmediateVertex(float(i / 2), float(i % 2), 0);
        device->ImmediateEnd();
    });
    EXPECT_EQ(stats.drawCalls - drawsBefore, 2);
    EXPECT_EQ(stats.triangles - trianglesBefore, 2998);
    EXPECT_EQ(CountStartingWith(calls, Call("glDrawArrays", {GL_TRIANGLE_STRIP, 0, 2044})), 1u);
    EXPECT_EQ(CountStartingWith(calls, Call("glDrawArrays", {GL_TRIANGLE_STRIP, 0, 958})), 1u);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(SharedDeviceGLESTest, FixedFunctionSettersLeaveTheSameValues)
{
    GfxDevice* device = StartDevice(GetParam());
    if (!device)
        return;
    DeviceStateGLES20& state = ActiveState();
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();

    // Lights: 4 and above are not fixed-function lights; DisableLights
    // blackens those it drops.
    VertexLightRecord light;
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    light.type = kVertexLightDirectional;
    for (int i = 0; i < 4; ++i)
        device->SetLight(i, light);
    state.lightTypes[4] = 99;
    device->SetLight(4, light);
    EXPECT_EQ(state.lightTypes[4], 99);
    device->DisableLights(1);
    EXPECT_EQ(state.enabledLightCount, 1);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0), Vector4f(1, 1, 1, 1));
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + i)), Vector4f(0, 0, 0, 0))
            << i;
        EXPECT_EQ(values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + i)),
                  Vector4f(0, 0, 1, 0))
            << i;
    }

    // Fog: disabling clears mode and density.
    GfxFogParams fog;
    fog.mode = kFogExp2;
    fog.density = 0.5f;
    device->EnableFog(fog);
    EXPECT_EQ(state.fog.density, 0.5f);
    device->DisableFog();
    EXPECT_EQ(state.fog.mode, kFogDisabled);
    EXPECT_EQ(state.fog.density, 0.0f);

    // Material: only the diffuse alpha kept, shininess clamped then scaled.
    device->SetMaterial(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBA(0.5f, 0.6f, 0.7f, 0.8f),
                        ColorRGBA(1, 1, 1, 0.0f), ColorRGBA(0, 0, 0, 0.0f), 2.0f);
    EXPECT_EQ(state.materialAmbient[3], 1.0f);
    EXPECT_EQ(state.materialDiffuse[3], 0.8f);
    EXPECT_EQ(state.materialEmissive[3], 1.0f);
    EXPECT_EQ(state.shininess, 128.0f);

    // Matrices: view x projection follows either setter; the view reads back.
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(1, 2, 3));
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 50.0f);
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
    EXPECT_EQ(device->GetViewMatrix(), view);
    EXPECT_EQ(values.GetMatrixParam(kShaderMatViewProj), projection * view);
    Matrix4x4f worldView;
    device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView, view);

    // Texgen inputs only matter below the active unit count without a program.
    state.texGenPositionMask = 1u << 5;
    state.activeUnitCount = 2;
    EXPECT_FALSE(device->IsPositionRequiredForTexGen(5));
    EXPECT_TRUE(device->IsPositionRequiredForAnyTexGen());
    state.texGenPositionMask = 0;
}

INSTANTIATE_TEST_SUITE_P(Apis, SharedDeviceGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
