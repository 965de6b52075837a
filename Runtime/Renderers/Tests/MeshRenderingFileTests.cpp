// Mesh components, combined static meshes and scene settings written by the
// data builder and loaded back through the persistent manager.
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/StaticBatching.h"

#include "Runtime/Renderers/BatchInstanceData.h"
#include "Runtime/Renderers/BatchMeshRenderers.h"

#include "Runtime/Rendering/SceneSettings.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include <vector>

namespace
{
// Follows two cubes from combining through batching, occlusion baking, writing and loading. The
// last step writes the loaded objects again, so a field lost or changed on the way shows up as
// different bytes.
TEST_F(MeshRenderingTest, CombinedStaticScenesRoundTripThroughTheBuilder)
{
    Mesh* cube = NewCube();
    MeshRenderer& left = NewRendererFor(cube);
    MeshRenderer& right = NewRendererFor(cube);
    left.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(-2, 0, 0));
    right.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(2, 0, 0));
    // The cube has one sub-mesh, so the second slot on the right renderer adds an extra piece to
    // the combined mesh: one from the left and two from the right make three sub-meshes.
    right.SetMaterialCount(2);
    right.SetMaterial(PPtr<Kelto::Material>(), 1);
    std::string error;
    Mesh* combined = CombineStaticMeshes({&left, &right}, nullptr, error);
    ASSERT_NE(combined, nullptr) << error;
    // Each cube brings 24 vertices. The second slot of the right renderer reuses the vertices of
    // its cube, so the total stays at 48.
    EXPECT_EQ(combined->GetVertexCount(), 48u);
    EXPECT_EQ(combined->GetSubMeshCount(), 3u);
    // The vertices are stored at their places in the scene: cubes of half size 0.5 at x = -2 and x
    // = 2 reach from -2.5 to 2.5.
    EXPECT_EQ(combined->GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(2.5f, 0.5f, 0.5f)));
    EXPECT_EQ(left.GetSubsetIndices(), (std::vector<uint32_t>{0}));
    // Sub-mesh numbers run on from one renderer to the next: the left one took 0, so the two slots
    // on the right get 1 and 2.
    EXPECT_EQ(right.GetSubsetIndices(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(left.GetStaticBatchMeshID(), combined->GetInstanceID());
    EXPECT_EQ(right.GetStaticBatchMeshID(), combined->GetInstanceID());

    // The combined pieces draw as one static batch, with their real positions.
    std::vector<BatchInstanceData> items(2);
    items[0].renderer = &left;
    // The items carry the sub-mesh of the combined mesh, not the slot number. Here these are 0 and
    // 1, both from the first slot of their renderer.
    items[0].subsetIndex = left.GetSubsetIndex(0);
    items[1].renderer = &right;
    items[1].subsetIndex = right.GetSubsetIndex(0);
    Device().ClearCalls();
    BatchMeshRenderers(items.data(), items.size(), CubeChannels());
    // Two separate pieces of one mesh end up in a single indexed draw, and the plain Draw path is
    // not taken at all.
    EXPECT_EQ(Device().CountCalls("DrawWithIndices"), 1);
    EXPECT_EQ(Device().CountCalls("Draw"), 0);

    SceneSettings* settings = static_cast<SceneSettings*>(CreateGameManagerFromCode(SceneSettings::kClassID));
    BakeOcclusionData(*settings, {&left, &right});

    // The order of this list fixes the positions used after loading: mesh 0, settings 1, then
    // GameObject, Transform, MeshFilter and renderer for each side. The left side fills 2 to 5 and
    // the right side 6 to 9, so loaded[9] is the right renderer.
    std::vector<Object*> objects = {combined, settings};
    for (MeshRenderer* renderer : {&left, &right})
    {
        Kelto::GameObject* gameObject = renderer->GetGameObjectPtr();
        objects.insert(objects.end(), {gameObject, gameObject->GetTransform(),
                                       gameObject->QueryComponent<MeshFilter>(), renderer});
    }
    // Taken before the round trip, as the reference for the comparison at the end.
    const std::vector<uint8_t> first = BuildTestLevelBytes(objects);

    TestDataFolder folder;
    const std::vector<Object*> loaded = WriteAndLoadTestLevel(objects, folder);
    ASSERT_EQ(loaded.size(), objects.size());
    Mesh* loadedMesh = static_cast<Mesh*>(loaded[0]);
    MeshRenderer* loadedRight = static_cast<MeshRenderer*>(loaded[9]);
    EXPECT_EQ(loadedMesh->GetSubMeshCount(), 3u);
    EXPECT_EQ(loadedRight->GetSubsetIndices(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(loadedRight->GetSharedMeshID(), loadedMesh->GetInstanceID()) << "pushed by the loaded filter";
    EXPECT_EQ(loadedRight->GetStaticBatchMeshID(), loadedMesh->GetInstanceID());
    SceneSettings* loadedSettings = static_cast<SceneSettings*>(loaded[1]);
    ASSERT_NE(loadedSettings->GetOcclusionData(), nullptr);
    EXPECT_EQ(GetOcclusionObjectCount(loadedSettings->GetOcclusionData()), 2);
    // The baked object list keeps the order of the renderers passed to BakeOcclusionData, so entry
    // 1 is the right renderer.
    EXPECT_EQ(loadedSettings->GetPVSObjectsArray()[1].GetInstanceID(), loadedRight->GetInstanceID());

    // Written again from what was loaded: the same bytes.
    EXPECT_EQ(BuildTestLevelBytes(loaded), first);
}

TEST_F(MeshRenderingTest, TheOldMeshFieldNameLoadsIntoTheMesh)
{
    // Both components name their mesh by m_LodMesh and give no m_Mesh, so a mesh found after
    // loading can only have come from that field. The pairs in m_Component hold a class ID and a
    // reference, for example 33 and object 3 for the MeshFilter.
    const char* description = R"({ "files": [
        { "name": "sharedassets0.assets", "objects": [ { "id": 1, "class": "Mesh", "fields": { "m_Name": "m" } } ] },
        { "name": "level0", "objects": [
            { "id": 1, "class": "GameObject", "fields": { "m_Name": "old", "m_Component": [ [ 4, { "id": 2 } ], [ 33, { "id": 3 } ],
                [ 137, { "id": 4 } ] ] } },
            { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 } } },
            { "id": 3, "class": "MeshFilter", "fields": { "m_GameObject": { "id": 1 },
                "m_LodMesh": { "file": "sharedassets0.assets", "id": 1 } } },
            { "id": 4, "class": "SkinnedMeshRenderer", "fields": { "m_GameObject": { "id": 1 },
                "m_LodMesh": { "file": "sharedassets0.assets", "id": 1 } } } ] } ] })";
    TestDataFolder folder;
    {
        // The builder lives in its own scope and is gone before anything is loaded, so the checks
        // rest on the written files.
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    MeshFilter* filter = folder.Load<MeshFilter>("level0", 3);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), folder.InstanceIDOf("sharedassets0.assets", 1));
    auto* skinned = folder.Load<SkinnedMeshRenderer>("level0", 4);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->GetMeshID(), folder.InstanceIDOf("sharedassets0.assets", 1));
    // Objects 3 and 4 went through Load. The mesh, the GameObject and the Transform came in with
    // them and are registered for destruction by ID.
    folder.DestroyLater(folder.InstanceIDOf("sharedassets0.assets", 1));
    folder.DestroyLater(folder.InstanceIDOf("level0", 1));
    folder.DestroyLater(folder.InstanceIDOf("level0", 2));
}
// The same combining and baking, but requested by the JSON description instead of direct calls, so
// the results must match those of the scene built in code.
TEST_F(MeshRenderingTest, DescriptionsCombineStaticMeshesAndBakeOcclusion)
{
    // The static batch lists renderer 4 before 8, while the occlusion entry lists 8 before 4. The
    // opposite orders show that each list is followed as written and neither is sorted by ID.
    const char* description = R"({ "files": [ { "name": "level0", "objects": [
            { "id": 1, "class": "GameObject", "fields": { "m_Component": [ [ 4, { "id": 2 } ], [ 33, { "id": 3 } ], [ 23, { "id": 4 } ] ] } },
            { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 }, "m_LocalPosition": { "x": -2, "y": 0, "z": 0 } } },
            { "id": 3, "class": "MeshFilter", "fields": { "m_GameObject": { "id": 1 }, "m_Mesh": { "file": "sharedassets0.assets", "id": 1 } } },
            { "id": 4, "class": "MeshRenderer", "fields": { "m_GameObject": { "id": 1 }, "m_Materials": [ null ] } },
            { "id": 5, "class": "GameObject", "fields": { "m_Component": [ [ 4, { "id": 6 } ], [ 33, { "id": 7 } ], [ 23, { "id": 8 } ] ] } },
            { "id": 6, "class": "Transform", "fields": { "m_GameObject": { "id": 5 }, "m_LocalPosition": { "x": 2, "y": 0, "z": 0 } } },
            { "id": 7, "class": "MeshFilter", "fields": { "m_GameObject": { "id": 5 }, "m_Mesh": { "file": "sharedassets0.assets", "id": 1 } } },
            { "id": 8, "class": "MeshRenderer", "fields": { "m_GameObject": { "id": 5 }, "m_Materials": [ null ] } },
            { "id": 10, "class": "SceneSettings" } ],
        "staticBatches": [ { "id": 9, "root": null, "renderers": [ { "id": 4 }, { "id": 8 } ] } ],
        "occlusion": { "settings": { "id": 10 }, "renderers": [ { "id": 8 }, { "id": 4 } ] } } ] })";
    TestDataFolder folder;
    {
        DataBuilder builder;
        // The cube is added from code as object 1 of this file before the description is read,
        // because the mesh filters refer to it by that file name and ID, and combining needs its
        // vertices.
        builder.AddFile("sharedassets0.assets");
        Mesh* cube = NewCube();
        ASSERT_EQ(builder.AddObject("sharedassets0.assets", *cube, 1), 1);
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    Mesh* combined = folder.Load<Mesh>("level0", 9);
    MeshRenderer* second = folder.Load<MeshRenderer>("level0", 8);
    SceneSettings* settings = folder.Load<SceneSettings>("level0", 10);
    ASSERT_TRUE(combined && second && settings);
    EXPECT_EQ(combined->GetVertexCount(), 48u);
    EXPECT_EQ(combined->GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(2.5f, 0.5f, 0.5f)));
    // Renderer 8 is second in the batch, so its only slot maps to sub-mesh 1.
    EXPECT_EQ(second->GetSubsetIndices(), (std::vector<uint32_t>{1}));
    // The description pointed this filter at the cube. Combining has to redirect it to the
    // combined mesh, or the filter would push the cube back into the renderer on load.
    EXPECT_EQ(folder.Load<MeshFilter>("level0", 7)->GetSharedMesh().GetInstanceID(), combined->GetInstanceID());
    ASSERT_NE(settings->GetOcclusionData(), nullptr);
    EXPECT_EQ(GetOcclusionObjectCount(settings->GetOcclusionData()), 2);
    // Renderer 8 comes first in the occlusion list, so it is entry 0 here although it is second in
    // the static batch.
    EXPECT_EQ(settings->GetPVSObjectsArray()[0].GetInstanceID(), second->GetInstanceID());
    // Objects 7 to 10 were fetched through Load; these six were not and have to be handed over by
    // ID.
    for (int32_t id : {1, 2, 3, 4, 5, 6})
        folder.DestroyLater(folder.InstanceIDOf("level0", id));
}
} // namespace
