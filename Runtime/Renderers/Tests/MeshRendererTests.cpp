// Mesh filters push meshes into mesh renderers; mesh renderers report bounds,
// draw their sub-meshes and keep a scaled copy under non-uniform scale.
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/Renderers/LocalBounds.h"

#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include <vector>

namespace
{
// Copies out every position because GetVertices fills an array for the whole mesh, then returns
// the first. The mesh must have at least one vertex.
Vector3f FirstPosition(Mesh& mesh)
{
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.GetVertices(positions.data());
    return positions[0];
}

// The filter gets its mesh while the object has no renderer, so the renderer can only receive it
// when it is added.
TEST_F(MeshRenderingTest, TheFilterPushesItsMeshIntoARendererAddedLater)
{
    Mesh* cube = NewCube();
    Kelto::GameObject* gameObject = Kelto::CreateGameObject("late", {"Transform", "MeshFilter"});
    MeshFilter* filter = gameObject->QueryComponent<MeshFilter>();
    filter->SetSharedMesh(cube);
    std::string error;
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(Kelto::AddComponent(*gameObject, MeshRenderer::kClassID, &error));
    ASSERT_NE(renderer, nullptr) << error;
    EXPECT_EQ(renderer->GetSharedMeshID(), cube->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), cube);

    // Clearing the mesh has to reach the renderer as ID 0 and a null cached pointer, and setting
    // it again has to restore both.
    filter->SetSharedMesh(static_cast<Mesh*>(nullptr));
    EXPECT_EQ(renderer->GetSharedMeshID(), 0);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    filter->SetSharedMesh(cube);
    EXPECT_EQ(renderer->GetCachedMesh(), cube);

    // A destroyed mesh: the filter keeps the ID, the renderer forgets the pointer.
    const int32_t id = cube->GetInstanceID();
    // The ID was saved first because cube dangles after this call. The filter can still report the
    // ID, but dereferencing it finds no object.
    DestroySingleObject(cube);
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), id);
    EXPECT_EQ(filter->GetSharedMesh().Dereference(), nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), nullptr);
}

// A renderer whose axes are scaled by different amounts draws its own mesh with the scale worked
// into the positions. The test follows that copy through creation, reuse, rebuild and release.
TEST_F(MeshRenderingTest, ANonUniformScaleDrawsAPrivateScaledCopy)
{
    Mesh* cube = NewCube();
    MeshRenderer& renderer = NewRendererFor(cube);
    Transform* transform = renderer.GetGameObjectPtr()->GetTransform();
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), cube);

    transform->SetLocalScale(Vector3f(2, 1, 1));
    Mesh* copy = renderer.GetMeshUsedForRendering();
    ASSERT_NE(copy, cube);
    ASSERT_NE(copy, nullptr);
    // The copy holds scaled positions: x is doubled by the scale of 2 on that axis.
    EXPECT_EQ(FirstPosition(*copy).x, 2 * FirstPosition(*cube).x);
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), copy) << "the same copy while nothing changes";

    // The mesh changes under a transform that did not move: rebuilt.
    std::vector<Vector3f> positions(cube->GetVertexCount());
    cube->GetVertices(positions.data());
    // Vertex 0 moves to x = 3, so the rebuilt copy must have 3 * 2 = 6 there. The transform is
    // untouched, which means a check for transform changes alone would return the stale copy.
    positions[0].x = 3;
    cube->SetVertices(positions.data(), uint32_t(positions.size()));
    EXPECT_EQ(FirstPosition(*renderer.GetMeshUsedForRendering()).x, 6);

    // With equal axes the shared mesh is drawn again, and the private copy is dropped rather than
    // kept for later.
    transform->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), cube);
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);

    // Statically batched renderers never get a copy.
    transform->SetLocalScale(Vector3f(2, 1, 1));
    // Giving a slot a subset index marks the renderer as statically batched. The same scale that
    // produced a copy above now leaves the shared mesh in use.
    renderer.SetSubsetIndex(0, 0);
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), cube);
}

TEST_F(MeshRenderingTest, LocalBoundsOfTheMeshOrItsRemappedSubMeshes)
{
    // A renderer without a mesh reports a zero box at the origin.
    MeshRenderer& empty = NewRendererFor(nullptr);
    EXPECT_EQ(empty.GetUpdatedTransformInfo().localAABB, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));

    // Three sub-meshes spread along x.
    Mesh* mesh = NewMesh();
    // Each group of three is one triangle: the first spans x 0 to 1, the second 4 to 5, the third
    // -3 to -2 with y up to 2. No two boxes overlap, so a wrong choice of sub-mesh changes the
    // result.
    const Vector3f positions[9] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 0, 0}, {5, 0, 0},
                                   {4, 1, 0}, {-3, 0, 0}, {-2, 0, 0}, {-3, 2, 0}};
    mesh->SetVertices(positions, 9);
    mesh->SetSubMeshCount(3, false);
    for (int s = 0; s < 3; ++s)
    {
        // Sub-mesh s takes the vertices 3s to 3s + 2, for example 6, 7 and 8 for s = 2, so no
        // vertex is shared.
        const int32_t triangle[3] = {3 * s, 3 * s + 1, 3 * s + 2};
        mesh->SetTriangles(triangle, 3, uint32_t(s), kPrimitiveTriangles);
    }
    MeshRenderer& renderer = NewRendererFor(mesh);
    renderer.SetMaterialCount(3);
    EXPECT_EQ(renderer.GetUpdatedTransformInfo().localAABB, mesh->GetBounds());
    // Remapping one slot leaves slots 0 and 1 on their own sub-meshes, so the box is the union of
    // all three: x from -3 to 5 gives centre 1 and extent 4, y from 0 to 2 gives centre 1 and
    // extent 1.
    renderer.SetSubsetIndex(2, 2);
    EXPECT_EQ(renderer.GetUpdatedTransformInfo().localAABB, AABB(Vector3f(1, 1, 0), Vector3f(4, 1, 0)));
    renderer.SetMaterialCount(1);
    // The single remaining slot now points at sub-mesh 1, so the box shrinks to that triangle
    // instead of covering the mesh.
    renderer.SetSubsetIndex(0, 1);
    EXPECT_EQ(renderer.GetUpdatedTransformInfo().localAABB, mesh->GetSubMesh(1).localAABB);

    // Another mesh clears the remapping; the first mesh on a renderer did not.
    renderer.GetGameObjectPtr()->QueryComponent<MeshFilter>()->SetSharedMesh(NewCube());
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
}

TEST_F(MeshRenderingTest, TwoSlotsOnOneSubMeshDrawItTwice)
{
    MeshRenderer& renderer = NewRendererFor(NewCube());
    // The cube has one sub-mesh but the renderer gets two material slots. The index returned for
    // the second slot must lead to the same sub-mesh, which is then drawn once for each material.
    renderer.SetMaterialCount(2);
    const ChannelBindings channels = CubeChannels();
    Device().ClearCalls();
    renderer.Render(renderer.GetSubsetIndex(0), channels);
    renderer.Render(renderer.GetSubsetIndex(1), channels);
    ASSERT_EQ(Device().CountCalls("Draw"), 2);
    std::vector<std::string> draws;
    for (const std::string& call : Device().GetCalls())
    {
        // The opening parenthesis is part of the prefix, so a DrawWithIndices call is not
        // collected.
        if (call.rfind("Draw(", 0) == 0)
            draws.push_back(call);
    }
    EXPECT_EQ(draws[0], draws[1]);
    EXPECT_NE(draws[0].find(", 36, 0, 0, 24)"), std::string::npos) << draws[0];

    // Rendering without a mesh must return without issuing a draw.
    MeshRenderer& nothing = NewRendererFor(nullptr);
    Device().ClearCalls();
    nothing.Render(0, channels);
    EXPECT_EQ(Device().CountCalls("Draw"), 0);
}

TEST_F(MeshRenderingTest, LocalBoundsOfAGameObject)
{
    AABB box;
    Kelto::GameObject* bare = Kelto::CreateGameObjectWithName("bare");
    // Failure is reported by the return value, and box is still written, as a zero box, so it is
    // never left uninitialised.
    EXPECT_FALSE(CalculateLocalAABB(*bare, box));
    EXPECT_EQ(box, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));

    Mesh* cube = NewCube();
    // A mesh filter alone is enough: without a renderer the box comes straight from its mesh.
    Kelto::GameObject* filtered = Kelto::CreateGameObject("filtered", {"Transform", "MeshFilter"});
    filtered->QueryComponent<MeshFilter>()->SetSharedMesh(cube);
    EXPECT_TRUE(CalculateLocalAABB(*filtered, box));
    EXPECT_EQ(box, cube->GetBounds());

    // Through the renderer: its world bounds back in the object's own space.
    MeshRenderer& renderer = NewRendererFor(cube);
    Transform* transform = renderer.GetGameObjectPtr()->GetTransform();
    transform->SetPosition(Vector3f(7, 0, 0));
    transform->SetLocalScale(Vector3f(2, 3, 1));
    // The world box has its centre at x = 7 and an x extent of 0.5 * 2 = 1. Taken back through the
    // transform, these become 0 and 0.5. The tolerance allows for rounding on the way there and
    // back.
    EXPECT_TRUE(CalculateLocalAABB(*renderer.GetGameObjectPtr(), box));
    EXPECT_NEAR(box.m_Center.x, 0, 1e-5f);
    EXPECT_NEAR(box.m_Extent.x, 0.5f, 1e-5f);
    EXPECT_NEAR(box.m_Extent.y, 0.5f, 1e-5f);
}
} // namespace
