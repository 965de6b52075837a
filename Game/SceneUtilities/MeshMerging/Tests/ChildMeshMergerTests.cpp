// ChildMeshMerger on small hierarchies: what is merged, what is left alone,
// and who draws the result.
#include "Game/SceneUtilities/MeshMerging/Tests/SceneMeshTestFixture.h"

#include "Game/SceneUtilities/MeshMerging/ChildMeshMerger.h"
#include "Game/SceneUtilities/MeshMerging/MeshMerger.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SendMessageOptions.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include <algorithm>

namespace SceneMeshTest
{
using Game::ChildMeshMerger;
using KeltoEngine::GameObject;
using KeltoEngine::Material;
using KeltoEngine::Mesh;
using KeltoEngine::MeshFilter;
using KeltoEngine::Quaternion;
using KeltoEngine::Renderer;
using KeltoEngine::Transform;

namespace
{
// A triangle at x, with one sub-mesh per list.
MeshData Triangle(float x, std::vector<std::vector<int32_t>> subMeshes = {{0, 1, 2}})
{
    // The third vertex sits one unit further along x, so Triangle(5) ends at (6, 0, 0). Tangents,
    // UVs and colours stay empty, and MakeMesh then leaves those channels off the mesh.
    MeshData data;
    data.positions = {Vector3(x, 0, 0), Vector3(x, 1, 0), Vector3(x + 1, 0, 0)};
    data.normals = {Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1)};
    // An empty outer list gives a mesh with vertices but no sub-mesh.
    data.subMeshes = std::move(subMeshes);
    return data;
}

Ref<Renderer> RendererOf(const Ref<GameObject>& object) { return object->GetComponent<Renderer>(); }

// Each triangle turned to start at its smallest index: a strip's round trip
// through the engine may start a triangle at another corner.
std::vector<int32_t> Turned(std::vector<int32_t> triangles)
{
    // Rotating by one corner keeps the winding, so a flipped triangle still compares as different:
    // (2, 1, 0) becomes (1, 0, 2), then (0, 2, 1). The loop ends once the smallest index leads,
    // and equal indices do not keep it turning because both comparisons are strict.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        while (triangles[t] > triangles[t + 1] || triangles[t] > triangles[t + 2])
            std::rotate(triangles.begin() + long(t), triangles.begin() + long(t) + 1, triangles.begin() + long(t) + 3);
    return triangles;
}
} // namespace

// Each test calls NewRoot first: it fills merger, and Child needs the root it returns.
class ChildMeshMergerTest : public SceneMeshTest
{
protected:
    // The merging object at (1, 2, 3), turned 90 degrees about y.
    Ref<GameObject> NewRoot()
    {
        // The root is moved and turned so that world space and its local space differ. Vertices
        // left in world space would then miss the expected positions.
        Ref<GameObject> root = NewObject("Root", {});
        root->get_transform()->set_position(Vector3(1, 2, 3));
        root->get_transform()->set_rotation(Quaternion::Euler(Vector3(0, 90, 0)));
        merger = root->AddComponent<ChildMeshMerger>();
        return root;
    }
    Ref<GameObject> Child(const Ref<GameObject>& root, const Ref<GameObject>& child)
    {
        child->get_transform()->set_parent(root->get_transform());
        return child;
    }
    Ref<ChildMeshMerger> merger;
};

// Four children each fail for one reason of their own: no renderer, a disabled renderer, no mesh,
// an inactive object. With no source left, the merge must add nothing to the root and switch no
// renderer.
TEST_F(ChildMeshMergerTest, NoUsableFilterChangesNothing)
{
    Ref<GameObject> root = NewRoot();
    Ref<GameObject> bare = Child(root, NewObject("No renderer", {"MeshFilter"}));
    bare->GetComponent<MeshFilter>()->set_mesh(MakeMesh(Triangle(0)));
    Ref<GameObject> off = Child(root, NewDrawn("Disabled", MakeMesh(Triangle(0)), {NewMaterial("A")}));
    RendererOf(off)->set_enabled(false);
    Ref<GameObject> empty = Child(root, NewDrawn("No mesh", nullptr, {NewMaterial("A")}));
    Ref<GameObject> inactive = Child(root, NewDrawn("Inactive", MakeMesh(Triangle(0)), {NewMaterial("A")}));
    // Deactivating the object leaves its renderer's own enabled flag set, so the check at the end
    // can tell whether the merge touched that flag.
    inactive->SetActive(false);

    merger->MergeChildren();

    // The count is still the four sources, so no merged part was added as a child.
    EXPECT_EQ(root->get_transform()->get_childCount(), 4);
    EXPECT_FALSE(root->GetComponent<MeshFilter>());
    EXPECT_FALSE(root->GetComponent<Renderer>());
    EXPECT_FALSE(RendererOf(off)->get_enabled());
    EXPECT_TRUE(RendererOf(empty)->get_enabled());
    EXPECT_TRUE(RendererOf(inactive)->get_enabled());
}

// With one material in use the result goes on the merging object itself: no child is added, the
// sources' renderers are switched off, and the root gains a filter and a renderer.
TEST_F(ChildMeshMergerTest, OneMaterialIsDrawnByTheOwnObjectInItsSpace)
{
    Ref<GameObject> root = NewRoot();
    Ref<Material> shared = NewMaterial("Shared");
    Ref<GameObject> a = Child(root, NewDrawn("A", MakeMesh(Triangle(0)), {shared}));
    Ref<GameObject> b = Child(root, NewDrawn("B", MakeMesh(Triangle(5)), {shared}));
    // B is moved after parenting, so its world placement differs from both A's and the root's, and
    // one shared matrix could not place both sources correctly.
    b->get_transform()->set_position(Vector3(0, 10, 0));

    // The engine's start message runs the merge.
    root->SendMessage("Start"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);

    // Only A and B are left below the root; a part made as a child would raise this to 3.
    EXPECT_EQ(root->get_transform()->get_childCount(), 2);
    EXPECT_FALSE(RendererOf(a)->get_enabled());
    EXPECT_FALSE(RendererOf(b)->get_enabled());
    Ref<Renderer> own = RendererOf(root);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->get_enabled());
    EXPECT_TRUE(own->get_sharedMaterials()[0] == shared);
    Ref<Mesh> merged = root->GetComponent<MeshFilter>()->get_sharedMesh();
    ASSERT_TRUE(merged);
    EXPECT_EQ(ToVector(merged->get_triangles()).size(), 6u);
    // Each vertex where its source draws it, in the root's local space.
    const std::vector<Vector3> positions = ToVector(merged->get_vertices());
    ASSERT_EQ(positions.size(), 6u);
    // World to root space. Together with each child's own local-to-world step this is the
    // placement the merge has to apply to a source vertex.
    const Matrix4x4 toRoot = root->get_transform()->get_worldToLocalMatrix();
    // The first and last merged vertices are checked: index 0 is A's first corner, and index 5 = 3
    // + 2 is B's third corner, at 5 + 1 = 6 along x.
    const Vector3 expected[] = {
        toRoot.TransformPoint(a->get_transform()->TransformPoint(Vector3(0, 0, 0))),
        toRoot.TransformPoint(b->get_transform()->TransformPoint(Vector3(6, 0, 0))),
    };
    // Compared as text with four decimals, which absorbs small rounding differences between the
    // two ways of multiplying the matrices.
    EXPECT_EQ(Show(positions[0]), Show(expected[0]));
    EXPECT_EQ(Show(positions[5]), Show(expected[1]));
}

// Three materials give three groups, and each is drawn by a new child of the root in the order the
// materials were first met.
TEST_F(ChildMeshMergerTest, EachMaterialGetsAChildOfItsOwn)
{
    Ref<GameObject> root = NewRoot();
    Ref<Material> m1 = NewMaterial("M1");
    Ref<Material> m2 = NewMaterial("M2");
    Ref<Material> m3 = NewMaterial("M3");
    // Two sub-meshes under three slots: the third slot reuses sub-mesh 1.
    Child(root, NewDrawn("Slots", MakeMesh(Triangle(0, {{0, 1, 2}, {2, 1, 0}})), {m1, m2, m3}));
    // No sub-mesh at all: vertices only, into m2's group.
    MeshData loose = Triangle(0, {});
    Child(root, NewDrawn("Loose", MakeMesh(loose), {m2}));

    merger->MergeChildren();

    // Two sources plus three parts. This has to stop the test on failure, because the loop below
    // reads children 2 to 4.
    ASSERT_EQ(root->get_transform()->get_childCount(), 5);
    const struct
    {
        Ref<Material> material;
        int32_t vertices;
        std::vector<int32_t> triangles;
    } expected[] = {{m1, 3, {0, 1, 2}}, {m2, 6, {0, 2, 1}}, {m3, 3, {0, 2, 1}}};
    // M2 gets 3 vertices from Slots and 3 from Loose, but a triangle from Slots alone. M3 has no
    // sub-mesh 2 to use and takes sub-mesh 1 again, so its triangle (2, 1, 0) also reads (0, 2, 1)
    // once turned.
    for (int32_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        Ref<Transform> part = root->get_transform()->GetChild(2 + k);
        EXPECT_EQ(part->get_gameObject()->get_name()->ToUtf8(), ChildMeshMerger::MergedPartName);
        // The merged vertices are already in the root's space, so a part must sit exactly on the
        // root; any offset, turn or scale would be applied on top.
        EXPECT_EQ(Show(part->get_localPosition()), Show(Vector3(0, 0, 0)));
        EXPECT_EQ(Show(part->get_localScale()), Show(Vector3(1, 1, 1)));
        // The dot product of two unit quaternions is 1 when they are equal.
        EXPECT_NEAR(Quaternion::Dot(part->get_localRotation(), Quaternion::get_identity()), 1, 1e-6f);
        EXPECT_TRUE(RendererOf(part->get_gameObject())->get_sharedMaterials()[0] == expected[k].material);
        Ref<Mesh> mesh = part->get_gameObject()->GetComponent<MeshFilter>()->get_sharedMesh();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->get_vertexCount(), expected[k].vertices);
        EXPECT_EQ(Turned(ToVector(mesh->get_triangles())), expected[k].triangles);
    }
    // With several materials the root itself draws nothing and so gets no filter.
    EXPECT_FALSE(root->GetComponent<MeshFilter>());
    // Loose has no sub-mesh, so whichever index is asked of it is out of range, and the engine's
    // message for that is expected in the console. The captured text is printed if it is not
    // there.
    EXPECT_NE(Log().Text().find("Submesh index is out of bounds"), std::string::npos) << Log().Text();
}
} // namespace SceneMeshTest
