// One-frame draw requests: their storage, clamping, lists and clearing, and
// a mesh destroyed while a request still points at it.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"

namespace
{
// Fixture for the request tests. MakeMesh gives a test a registered mesh and Positions the one
// vertex channel a draw binds. A request goes into the list handed to the add function, or into
// the scene's global list when that argument is null. The tests that use the global list clear it
// before they end, so that no request is left for the next test.
class IntermediateRendererTest : public RenderingTest
{
protected:
    // Four vertices, two sub-meshes of one triangle each.
    Mesh* MakeMesh()
    {
        Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(mesh);
        mesh->ResetToDefaults();
        mesh->AwakeAfterLoad(kAwakePlain);
        // A square of side 2 in the plane z = 0, so the bounds have centre (1, 1, 0) and extents
        // (1, 1, 0). The bounding box expected of a translated request rests on these numbers.
        const Vector3f positions[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(2, false);
        const int32_t first[3] = {0, 1, 2};
        const int32_t second[3] = {0, 2, 3};
        mesh->SetTriangles(first, 3, 0, kPrimitiveTriangles);
        mesh->SetTriangles(second, 3, 1, kPrimitiveTriangles);
        return mesh;
    }

    static ChannelBindings Positions()
    {
        ChannelBindings channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        return channels;
    }
};

TEST_F(IntermediateRendererTest, RequestsStoreWhatTheyDrawWithClampedValues)
{
    Mesh* mesh = MakeMesh();
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 0, 0));
    IntermediateRenderers cameraList;
    struct Case
    {
        int layer;
        int subMesh;
        int storedLayer;
        int storedSubMesh;
    };
    // Layers outside 0 to 31 are stored as 0 and not as the nearest end: both 40 and -2 become 0,
    // while 31 is kept. The mesh has two sub-meshes, so 5, 2 and -1 all fall back to 0.
    const Case cases[] = {{3, 1, 3, 1}, {40, 5, 0, 0}, {31, -1, 31, 0}, {-2, 2, 0, 0}};
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* request = AddMeshIntermediateRenderer(matrix, mesh, PPtr<Kelto::Material>(77),
                                                                        c.layer, false, true, c.subMesh, &cameraList);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->GetLayer(), c.storedLayer);
        // The shift is done on an unsigned 1 because layer 31 sets the top bit.
        EXPECT_EQ(request->GetLayerMask(), 1u << c.storedLayer);
        // A request has a single material, yet slots 4 and 3 are asked for here and below: the
        // stored sub-mesh and material must come back whatever slot is passed.
        EXPECT_EQ(request->GetSubsetIndex(4), c.storedSubMesh);
        EXPECT_EQ(request->GetMaterialCount(), 1);
        EXPECT_EQ(request->GetMaterial(3).GetInstanceID(), 77);
        EXPECT_EQ(request->GetRendererType(), kRendererIntermediate);
        EXPECT_FALSE(request->m_CastShadows);
        EXPECT_TRUE(request->IsVisibleInScene());
        EXPECT_FALSE(request->m_TransformDirty || request->m_BoundsDirty);
    }
    // One request per case. The assertion stops the test before the next line indexes the list.
    ASSERT_EQ(cameraList.GetRendererCount(), 4u);
    // The mesh centre (1, 1, 0) moved by (10, 0, 0) gives (11, 1, 0); a translation leaves the
    // extents alone.
    EXPECT_EQ(cameraList.GetBoundingBoxes()[0], AABB(Vector3f(11, 1, 0), Vector3f(1, 1, 0)));
    EXPECT_EQ(GetRendererScene().GetGlobalIntermediateRenderers().GetRendererCount(), 0u);

    // Without a mesh the sub-mesh is kept; caller bounds and a sorting order.
    MeshIntermediateRendererWithDistanceSortingOrder* sorted = AddMeshIntermediateRendererWithSortingOrder(
        Matrix4x4f::Identity(), nullptr, -3, AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), PPtr<Kelto::Material>(5), 2,
        true, true, 6, nullptr);
    EXPECT_EQ(sorted->GetSubsetIndex(0), 6);
    EXPECT_EQ(sorted->GetDistanceSortingOrder(), -3);
    EXPECT_EQ(GetRendererScene().GetGlobalIntermediateRenderers().GetRendererCount(), 1u);
    EXPECT_EQ(GetRendererScene().GetGlobalIntermediateRenderers().GetBoundingBoxes()[0].m_Center, Vector3f(1, 2, 3));
    GetRendererScene().ClearGlobalIntermediateRenderers();
    EXPECT_EQ(GetRendererScene().GetGlobalIntermediateRenderers().GetRendererCount(), 0u);
}

TEST_F(IntermediateRendererTest, ClearingFromAnIndexReleasesOnlyTheTail)
{
    Mesh* mesh = MakeMesh();
    IntermediateRenderers list;
    std::vector<MeshIntermediateRenderer*> requests;
    for (int i = 0; i < 5; ++i)
        requests.push_back(AddMeshIntermediateRenderer(Matrix4x4f::Identity(), mesh, PPtr<Kelto::Material>(i), 0,
                                                       true, true, 0, &list));
    // The argument is the first index to release: requests 0 to 2 stay in place and 3 and 4 go
    // back to the pool.
    list.Clear(3);
    ASSERT_EQ(list.GetRendererCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetSceneNodes()[i].renderer, requests[i]);
    // The released requests left the mesh's user list: destroying the mesh
    // reaches only the three that remain.
    DestroySingleObject(mesh);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i]->GetMesh(), nullptr);
    // Pool blocks are reused for the next frame's requests.
    MeshIntermediateRenderer* reused =
        AddMeshIntermediateRenderer(Matrix4x4f::Identity(), nullptr, PPtr<Kelto::Material>(), 0, true, true, 0, &list);
    // Either block may be handed out first, so both are accepted. Only the pointer values are
    // compared, since the two old requests no longer exist.
    EXPECT_TRUE(reused == requests[3] || reused == requests[4]);
    list.Clear();
    EXPECT_EQ(list.GetRendererCount(), 0u);
}

TEST_F(IntermediateRendererTest, AMeshDestroyedBeforeTheDrawIsNotTouched)
{
    Mesh* mesh = MakeMesh();
    const ChannelBindings channels = Positions();
    MeshIntermediateRenderer* kept =
        AddMeshIntermediateRenderer(Matrix4x4f::Identity(), mesh, PPtr<Kelto::Material>(), 0, true, true, 1, nullptr);
    // Drawing once while the mesh is alive shows that the request does draw, so that the zero
    // counted later can be put down to the destroyed mesh.
    kept->Render(0, channels);
    EXPECT_EQ(Device().CountCalls("Draw"), 1);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the arguments after the third are not checked.
    EXPECT_EQ(Device().GetCalls().back().rfind("Draw(0x2, 6, 3,", 0), 0u) << Device().GetCalls().back();

    DestroySingleObject(mesh);
    // Forget the first draw and whatever the destruction recorded, so that the count below covers
    // the second Render alone.
    Device().ClearCalls();
    EXPECT_EQ(kept->GetMesh(), nullptr);
    kept->Render(0, channels); // under the address sanitizer: no read of the freed mesh
    EXPECT_EQ(Device().CountCalls("Draw"), 0);
    GetRendererScene().ClearGlobalIntermediateRenderers();
}
} // namespace
