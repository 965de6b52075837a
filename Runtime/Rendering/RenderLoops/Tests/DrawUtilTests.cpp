// The one-draw helpers: sub-mesh clamping, clearing a whole or a partial
// viewport (the partial one with the 8-pass clear shader) and the quality
// level's pass options.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Math/Vector3f.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include <string>

namespace
{
using DrawUtilTest = FrameRenderTest;

// Three triangles over three vertices each, one per sub-mesh.
Mesh* MakeMeshWithThreeSubMeshes()
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    const Vector3f vertices[9] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0},
                                  {2, 1, 0}, {4, 0, 0}, {5, 0, 0}, {4, 1, 0}};
    // The nine vertices go in first, because the triangles set below refer to them by index.
    mesh->SetVertices(vertices, 9);
    // SetTriangles is called below with sub-mesh numbers 0 to 2, so the three sub-meshes are made
    // beforehand.
    mesh->SetSubMeshCount(3, false);
    for (int32_t s = 0; s < 3; ++s)
    {
        // Sub-mesh s takes vertices 3s to 3s+2, so sub-mesh 2 gets 6, 7 and 8. The index counts
        // are all three, which leaves the first byte to tell the sub-meshes apart in the call log.
        const int32_t triangle[3] = {3 * s, 3 * s + 1, 3 * s + 2};
        mesh->SetTriangles(triangle, 3, uint32_t(s), 0);
    }
    return mesh;
}

TEST_F(DrawUtilTest, SubsetIndexIsClampedToTheLastSubmesh)
{
    Mesh* mesh = MakeMeshWithThreeSubMeshes();
    ChannelBindings channels;
    channels.sourceMask = 1;
    // An index past the end falls back to the last sub-mesh (7 to 2), a negative one to the first
    // (-3 to 0), and one in range is kept.
    const struct
    {
        int index, drawnSubMesh;
    } kCases[] = {{7, 2}, {1, 1}, {-3, 0}};
    for (const auto& c : kCases)
    {
        Device().ClearCalls();
        DrawMeshSubset(*mesh, channels, c.index);
        const SubMesh& expected = mesh->GetSubMesh(uint32_t(c.drawnSubMesh));
        char draw[64];
        // The separators on both sides make the search match whole arguments: a first byte of 6 is
        // not found inside 16.
        std::snprintf(draw, sizeof(draw), ", %u, %u, ", expected.firstByte, expected.indexCount);
        const std::string calls = Device().GetCallsText();
        ASSERT_EQ(Device().CountCalls("Draw"), 1) << calls;
        EXPECT_NE(calls.find(draw), std::string::npos) << c.index << "\n" << calls;
    }
}

TEST_F(DrawUtilTest, WholeViewportClearsOnTheDeviceAndAPartialOneDrawsTheClearQuad)
{
    s_Builtins["Internal-Clear.shader"] = NewShader(ShaderTextWithPasses("Hidden/Clear", 8));
    // The window has the size of the first viewport set below, which makes that viewport the whole
    // one.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 240));
    const int width = 320, height = 240;
    Device().SetViewport(0, 0, width, height);
    Device().ClearCalls();
    ClearCurrentViewport(kGfxClearColor | kGfxClearDepth, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(Device().CountCalls("Clear"), 1);
    EXPECT_EQ(Device().CountCalls("ImmediateBegin"), 0);

    // Half the width, 160 of 320, no longer covers the window, so a quad of four vertices in the
    // clear colour must replace the device's clear.
    Device().SetViewport(0, 0, width / 2, height);
    Device().ClearCalls();
    ClearCurrentViewport(kGfxClearColor | kGfxClearDepth, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(Device().CountCalls("Clear"), 0);
    EXPECT_EQ(Device().CountCalls("ImmediateBegin"), 1);
    EXPECT_EQ(Device().CountCalls("ImmediateVertex"), 4);
    EXPECT_NE(Device().GetCallsText().find("ImmediateColor(1, 0, 0, 1)"), std::string::npos);
}

TEST_F(DrawUtilTest, ClearShaderWithoutEightPassesDoesNothing)
{
    // One pass short of eight: the helper must draw nothing instead of clearing with the passes it
    // finds.
    s_Builtins["Internal-Clear.shader"] = NewShader(ShaderTextWithPasses("Hidden/Clear", 7));
    Device().ClearCalls();
    ClearWithShader(kGfxClearColor, ColorRGBA(0, 1, 0, 1));
    EXPECT_EQ(Device().CountCalls("ImmediateBegin"), 0);
}

TEST_F(DrawUtilTest, PassRequiringSoftVegetationFollowsTheQualityLevel)
{
    Shader* shader = NewShader(
        "Shader \"S\" { SubShader { Pass { } Pass { Tags { \"REQUIREOPTIONS\" = \"SoftVegetation\" } } } }");
    Kelto::Material* material = NewMaterial(shader);
    // Static, so that the lambda can read it without a capture.
    static int s_Options = 0;
    SetQualityPassOptionsSource([] { return s_Options; });
    for (int options : {0, 1})
    {
        // The options are read through the source at each query, so the same material gives a new
        // answer once the value changes. Pass 0 requires nothing and stays allowed under both
        // values.
        s_Options = options;
        EXPECT_TRUE(IsPassAllowedByQuality(0, *material)) << options;
        EXPECT_EQ(IsPassAllowedByQuality(1, *material), options == 1) << options;
    }
    // The source is taken away again so that later tests do not read this test's value.
    SetQualityPassOptionsSource(nullptr);
}
} // namespace
