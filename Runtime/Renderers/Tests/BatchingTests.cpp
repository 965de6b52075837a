// The batch collector and mesh renderer batching.
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/Renderers/BatchCollector.h"
#include "Runtime/Renderers/BatchInstanceData.h"
#include "Runtime/Renderers/BatchMeshRenderers.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <string>
#include <vector>

namespace
{
// Each way of drawing ends in a device call of a different name, so tests clear the recorded
// calls, run a batch and compare the counts.
class BatchingTest : public MeshRenderingTest
{
protected:
    void TearDown() override
    {
        // The override is global state; -1 takes it back so that it does not reach the next test.
        SetDynamicBatchingOverrideForTests(-1);
        MeshRenderingTest::TearDown();
    }

    static BatchInstanceData Item(MeshRenderer& renderer, float x, int transformType = 0, int subset = 0)
    {
        BatchInstanceData item;
        // Only a translation goes into the matrix. transformType is passed on as given, so a case
        // can claim a scaled transform without having one.
        item.worldMatrix.SetTranslate(Vector3f(x, 0, 0));
        item.renderer = &renderer;
        item.subsetIndex = subset;
        item.transformType = transformType;
        return item;
    }

    // Draw calls by kind: single ("Draw"), static ("DrawWithIndices"), dynamic ("DrawChunk").
    std::string DrawSummary()
    {
        // Counts everything since the last ClearCalls. It relies on CountCalls comparing whole
        // names, as "Draw" is also the start of the other two.
        return std::to_string(Device().CountCalls("Draw")) + " single, " +
               std::to_string(Device().CountCalls("DrawWithIndices")) + " static, " +
               std::to_string(Device().CountCalls("DrawChunk")) + " dynamic";
    }
};

TEST_F(BatchingTest, CanDynamicBatchLimits)
{
    const uint32_t position = 1u << kShaderChannelVertex;
    // The expected results follow two limits: 300 vertices, and 900 vertices times wanted
    // channels. With five channels 180 vertices make 900 and pass, while 181 make 905 and 200 make
    // 1000 and fail.
    const uint32_t five = position | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                          (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    // Both fans hold positions only. The channel count comes from the wanted mask and the vertex
    // count from the argument, which is why the 301-vertex fan passes when asked about 300.
    Mesh* small = NewFan(200, position);
    Mesh* big = NewFan(301, position);
    struct Case
    {
        Mesh* mesh;
        uint32_t wanted;
        uint32_t vertices;
        bool batches;
    };
    const Case cases[] = {
        {small, position, 200, true},   {big, position, 301, false}, {big, position, 300, true},
        {small, five, 200, false},      {small, five, 180, true},    {small, position | five, 181, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanDynamicBatch(*c.mesh, c.wanted, c.vertices), c.batches) << c.vertices;
    // Comes last because it changes the mesh; the question asked is the first case again, which
    // passed without compression.
    small->SetStreamCompression(1);
    EXPECT_FALSE(CanDynamicBatch(*small, position, 200));
}

TEST_F(BatchingTest, MeshRendererBatchingTable)
{
    const ChannelBindings channels = CubeChannels();
    MeshRenderer& cubeA = NewRendererFor(NewCube());
    MeshRenderer& cubeB = NewRendererFor(NewCube());
    // One vertex over the 300 that CanDynamicBatch accepts, so these fans can only be drawn
    // singly.
    MeshRenderer& bigA = NewRendererFor(NewFan(301, 11));
    MeshRenderer& bigB = NewRendererFor(NewFan(301, 11));
    struct Case
    {
        const char* what;
        std::vector<BatchInstanceData> items;
        int dynamicEnabled;
        const char* draws;
    };
    // Items merge only with neighbours of the same transform type that are small enough, and a run
    // of one is drawn singly. So two cubes of different types give two single draws, and two cubes
    // followed by a big fan give one dynamic and one single.
    const Case cases[] = {
        {"two cubes", {Item(cubeA, 0), Item(cubeB, 2)}, 1, "0 single, 0 static, 1 dynamic"},
        {"batching off", {Item(cubeA, 0), Item(cubeB, 2)}, 0, "2 single, 0 static, 0 dynamic"},
        {"301 vertices", {Item(bigA, 0), Item(bigB, 2)}, 1, "2 single, 0 static, 0 dynamic"},
        {"transform types differ", {Item(cubeA, 0, 0), Item(cubeB, 2, kUniformScaleTransform)}, 1,
         "2 single, 0 static, 0 dynamic"},
        {"a big one ends the run", {Item(cubeA, 0), Item(cubeB, 2), Item(bigA, 4)}, 1,
         "1 single, 0 static, 1 dynamic"},
        {"one item", {Item(cubeA, 0)}, 1, "1 single, 0 static, 0 dynamic"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetDynamicBatchingOverrideForTests(c.dynamicEnabled);
        // A copy, since the cases are const and the batcher takes a pointer to items it may
        // change.
        std::vector<BatchInstanceData> items = c.items;
        // Drops the calls of set-up and of the case before, so the summary covers this case alone.
        Device().ClearCalls();
        BatchMeshRenderers(items.data(), items.size(), channels);
        EXPECT_EQ(DrawSummary(), c.draws);
    }
}

TEST_F(BatchingTest, UniformlyScaledDynamicBatchEndsAsNonUniform)
{
    const ChannelBindings channels = CubeChannels();
    MeshRenderer& a = NewRendererFor(NewCube());
    MeshRenderer& b = NewRendererFor(NewCube());
    std::vector<BatchInstanceData> items = {Item(a, 0, kUniformScaleTransform), Item(b, 3, kUniformScaleTransform)};
    // Differs from the 1.0 expected at the end, so the last check fails if the batch leaves the
    // old value standing.
    Device().SetInverseScale(0.5f);
    Device().ClearCalls();
    BatchMeshRenderers(items.data(), items.size(), channels);
    EXPECT_EQ(DrawSummary(), "0 single, 0 static, 1 dynamic");
    // Exactly one change of the normalization state is allowed, and the next line checks its
    // arguments.
    EXPECT_EQ(Device().CountCalls("SetNormalizationBackface"), 1);
    EXPECT_NE(Device().GetCallsText().find("SetNormalizationBackface(2, 0)"), std::string::npos);
    EXPECT_EQ(Device().GetBuiltinParamValues().instanceVectors[kShaderInstanceVecScale].w, 1.0f);
}

TEST_F(BatchingTest, ASingleItemDrawsWithItsMatrixAndTheSavedInverseScale)
{
    MeshRenderer& a = NewRendererFor(NewCube());
    std::vector<BatchInstanceData> items = {Item(a, 9, kUniformScaleTransform)};
    // Again not 1: a single draw must keep this value, where the dynamic batch of the test above
    // replaces it.
    Device().SetInverseScale(0.25f);
    Device().ClearCalls();
    BatchMeshRenderers(items.data(), 1, CubeChannels());
    EXPECT_EQ(DrawSummary(), "1 single, 0 static, 0 dynamic");
    // The item's own matrix reaches the device as the world matrix.
    EXPECT_EQ(Device().GetWorldMatrix().GetPosition(), Vector3f(9, 0, 0));
    EXPECT_EQ(Device().GetBuiltinParamValues().instanceVectors[kShaderInstanceVecScale].w, 0.25f);
}

TEST_F(BatchingTest, StaticRunsStopBeforeTheIndexLimit)
{
    // One combined mesh of three sub-meshes of 19998 indices each.
    Mesh* combined = NewMesh();
    // Three vertices are enough, because only the number of indices matters to the limit; the loop
    // below repeats 0, 1, 2.
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    combined->SetVertices(positions, 3);
    // The sub-meshes must exist before the loop below fills them by number.
    combined->SetSubMeshCount(3, false);
    // A multiple of three, so whole triangles. Two sub-meshes make 39996 indices, three make
    // 59994.
    std::vector<int32_t> indices(19998);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = int32_t(i % 3);
    for (uint32_t s = 0; s < 3; ++s)
        combined->SetTriangles(indices.data(), uint32_t(indices.size()), s, kPrimitiveTriangles);
    std::vector<MeshRenderer*> renderers;
    std::vector<BatchInstanceData> items;
    for (int s = 0; s < 3; ++s)
    {
        MeshRenderer& renderer = NewRendererFor(combined);
        // Material slot 0 of each renderer is pointed at its own sub-mesh of the shared mesh; the
        // assertion confirms that the renderer now counts as part of a static batch.
        renderer.SetSubsetIndex(0, s);
        ASSERT_EQ(renderer.GetStaticBatchMeshID(), combined->GetInstanceID());
        // The item carries the sub-mesh number the renderer maps slot 0 to, not the slot itself.
        items.push_back(Item(renderer, 0, 0, renderer.GetSubsetIndex(0)));
    }
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    Device().ClearCalls();
    BatchMeshRenderers(items.data(), items.size(), channels);
    // 2 x 19998 fit in 49152; the third starts a run of its own (drawn singly).
    EXPECT_EQ(DrawSummary(), "1 single, 1 static, 0 dynamic");
    // 39996 indices in one call show that the first two sub-meshes were drawn together.
    EXPECT_NE(Device().GetCallsText().find("DrawWithIndices(0x2, 39996,"), std::string::npos)
        << Device().GetCallsText();
}

TEST_F(BatchingTest, CollectorRunsFlushOnEveryChange)
{
    const ChannelBindings first = CubeChannels();
    // Equal in content to first but a separate object; the three single draws expected below mean
    // that the collector tells bindings apart by object and not by content.
    const ChannelBindings second = CubeChannels();
    MeshRenderer& a = NewRendererFor(NewCube());
    MeshRenderer& b = NewRendererFor(NewCube());
    MeshRenderer& c = NewRendererFor(NewCube());
    const Matrix4x4f identity = Matrix4x4f::Identity();
    BatchCollector collector;

    Device().ClearCalls();
    collector.Add(a, 0, first, identity, 0);
    collector.Add(b, 0, second, identity, 0);
    // Going back to the first bindings does not rejoin the first run: only consecutive items
    // merge, and nothing is reordered.
    collector.Add(c, 0, first, identity, 0);
    // The last run has no following change to end it, so it is drawn only by this call.
    collector.Flush();
    EXPECT_EQ(DrawSummary(), "3 single, 0 static, 0 dynamic");

    Device().ClearCalls();
    collector.Add(a, 0, first, identity, 0);
    collector.Add(b, 0, first, identity, 0);
    collector.Add(c, 0, first, identity, 0);
    // Adding items that fit the current run must not draw anything yet.
    EXPECT_EQ(DrawSummary(), "0 single, 0 static, 0 dynamic") << "collected";
    collector.Flush();
    EXPECT_EQ(DrawSummary(), "0 single, 0 static, 1 dynamic");
    EXPECT_EQ(collector.GetCollectedCount(), 0u);

    // Without the position channel nothing is collected.
    ChannelBindings normalsOnly;
    normalsOnly.Bind(kShaderChannelNormal, kVertexCompNormal);
    Device().ClearCalls();
    collector.Add(a, 0, normalsOnly, identity, 0);
    EXPECT_EQ(collector.GetCollectedCount(), 0u);
}

TEST_F(BatchingTest, ParticleSystemsInRenderModeFourAreDrawnAtOnce)
{
    // Static because the batch routine below captures nothing and can only reach a variable of
    // static storage; it is set back to 0 for repeated runs in one process.
    static int s_Batched = 0;
    s_Batched = 0;
    // The first function counts items and draws nothing. The second decides whether a renderer may
    // be collected, and false sends it to its own draw at once.
    SetBatchRoutine(
        kBatchParticleSystemRenderer, [](BatchInstanceData*, size_t count, const ChannelBindings&) { s_Batched += int(count); },
        [](const BaseRenderer& renderer) { return renderer.m_LightmapTilingOffset.x != 4; });
    MeshRenderer& mode4 = NewRendererFor(NewCube());
    MeshRenderer& other = NewRendererFor(NewCube());
    MeshRenderer& another = NewRendererFor(NewCube());
    // Only the type field changes. These are still mesh renderers, so one drawn on its own shows
    // up as "Draw".
    for (MeshRenderer* renderer : {&mode4, &other, &another})
        renderer->m_RendererType = kBatchParticleSystemRenderer;
    // Stand-in for the particle render mode the routine's test reads.
    mode4.m_LightmapTilingOffset.x = 4;
    const ChannelBindings channels = CubeChannels();
    BatchCollector collector;
    Device().ClearCalls();
    collector.Add(mode4, 0, channels, Matrix4x4f::Identity(), 0);
    // Checked before any Flush, so the draw must have come from Add itself.
    EXPECT_EQ(DrawSummary(), "1 single, 0 static, 0 dynamic");
    collector.Add(other, 0, channels, Matrix4x4f::Identity(), 0);
    collector.Add(another, 0, channels, Matrix4x4f::Identity(), 0);
    collector.Flush();
    // Two items, not two calls; the renderer in mode 4 never reached the routine.
    EXPECT_EQ(s_Batched, 2);
    // The routine table outlives the test, so the entry is removed for the tests that follow.
    SetBatchRoutine(kBatchParticleSystemRenderer, nullptr, nullptr);
}
} // namespace
