// The mesh hit test's debug ray, recorded at the debug line's internal
// call: the smooth normal at a corner, the face normal of a flat mesh, and
// nothing for other colliders or the ignore-raycast layer.
#include "Game/Battle/Hits/Tests/HitsTestFixture.h"

#include "Game/Battle/Hits/MeshHitTest.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Mesh.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <gtest/gtest.h>

namespace MeshHitTestTests
{
using namespace HitsFixture;
using KeltoEngine::Mesh;

struct Line
{
    Vector3f start, end;
};
std::vector<Line> s_Lines;

void RecordLine(const Vector3f* start, const Vector3f* end, const ColorRGBA*, float, bool)
{
    s_Lines.push_back({*start, *end});
}

class MeshHitTestTest : public HitsTest
{
protected:
    void SetUp() override
    {
        HitsTest::SetUp();
        Aotrun::AddInternalCall("KeltoEngine.Debug::INTERNAL_CALL_DrawLine", &RecordLine);
        s_Lines.clear();
        camera = NewMainCamera(Vector3(0, 10, 0), Vector3(0, 0, 0));
        camera->get_transform()->set_eulerAngles(Vector3(90, 0, 0));
        probe = NewObject("Probe", Vector3(0, 0, 0), {})->AddComponent<Game::MeshHitTest>();
    }
    // Four triangles round a centre vertex on the plane y = 0, the centre's
    // normal given, the corners' straight up.
    Ref<GameObject> NewFan(Vector3 centreNormal, int32_t layer = 0)
    {
        Ref<Mesh> mesh = New<Mesh>();
        mesh->set_vertices(Array<Vector3>::New({Vector3(0, 0, 0), Vector3(-2, 0, -2), Vector3(2, 0, -2),
                                                Vector3(2, 0, 2), Vector3(-2, 0, 2)}));
        const Vector3 up(0, 1, 0);
        mesh->set_normals(Array<Vector3>::New({centreNormal, up, up, up, up}));
        mesh->set_triangles(Array<int32_t>::New({0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4}));
        Ref<GameObject> fan = NewObject("Fan", Vector3(0, 0, 0), {"MeshCollider"});
        fan->set_layer(layer);
        auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(fan.Get()));
        native->QueryComponent<::MeshCollider>()->SetSharedMesh(
            PPtr<::Mesh>(GetCachedPtrFromScriptingObject(mesh.Get())->GetInstanceID()));
        return fan;
    }
    // Where the probe draws with the pointer over a world point (none: "").
    std::string DrawnAt(Vector3 world)
    {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        Pointer(screen.x, screen.y);
        s_Lines.clear();
        Frame(kFrame, {probe->get_gameObject()});
        if (s_Lines.empty())
            return "";
        EXPECT_EQ(s_Lines.size(), 1u);
        const Line& l = s_Lines.front();
        return Show(Vector3(l.start.x, l.start.y, l.start.z)) + " along " +
               Show(Vector3(l.end.x - l.start.x, l.end.y - l.start.y, l.end.z - l.start.z));
    }
    Ref<KeltoEngine::Camera> camera;
    Ref<Game::MeshHitTest> probe;
};

TEST_F(MeshHitTestTest, ACornerHitDrawsThatCornersNormalAndAFlatMeshItsFace)
{
    NewFan(Vector3(0.6f, 0.8f, 0));
    EXPECT_EQ(DrawnAt(Vector3(0, 0, 0)), "(0.00, 0.00, 0.00) along (0.60, 0.80, 0.00)");
    // Halfway out to an edge the centre weighs a half: (0.3, 0.9, 0)
    // made unit length.
    const std::string between = DrawnAt(Vector3(0, 0, -1));
    EXPECT_NE(between.find(" along (0.32, 0.95, 0.00)"), std::string::npos) << between;
}

TEST_F(MeshHitTestTest, AFlatMeshDrawsItsFaceNormalAnywhere)
{
    NewFan(Vector3(0, 1, 0));
    for (const Vector3 p : {Vector3(0.5f, 0, -1.2f), Vector3(-1.5f, 0, 0.3f), Vector3(1, 0, 1)})
        EXPECT_EQ(DrawnAt(p), Show(p) + " along (0.00, 1.00, 0.00)");
}

TEST_F(MeshHitTestTest, OtherCollidersAndTheIgnoreRaycastLayerDrawNothing)
{
    NewBox("Box", Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    EXPECT_EQ(DrawnAt(Vector3(0, 0, 0)), "") << "a box collider";
    NewFan(Vector3(0, 1, 0), 2)->get_transform()->set_position(Vector3(0, 0.5f, 0));
    EXPECT_EQ(DrawnAt(Vector3(0, 0.5f, 0)), "") << "a mesh on layer 2: the ray goes through to the box";
}
} // namespace MeshHitTestTests
