/*
 * Builds the meshes, objects and materials the mesh-merging tests work on and records what reaches
 * the engine. Setting up the engine swaps three of its internal calls for recorders: the strip
 * setter still passes its strip on, while the two gizmo calls are only noted down. The records are
 * shared by every test in the program, so SetUp empties them and a test reads them through the
 * fixture. MakeMesh sets strips through the same recorder and then clears the flag, so building a
 * source does not count as a strip set by the code under test.
 */
#include "Game/SceneUtilities/MeshMerging/Tests/SceneMeshTestFixture.h"

#include "Game/Toolkit/Tests/ToolkitSceneModules.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/InternalCall.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

#include <cstdio>
#include <cstring>

namespace
{
using StripSetter = void (*)(System::Object*, System::Array*, int32_t);
// The engine's own setter, null until MoreEngineSetUp has looked it up; the recorder must not run
// before that.
StripSetter s_SetStrip = nullptr;
std::vector<int32_t> s_LastStrip;
bool s_StripSet = false;
std::vector<SceneMeshTest::GizmoCall> s_Gizmos;

void RecordingSetStrip(System::Object* mesh, System::Array* strip, int32_t submesh)
{
    // The indices are copied, so the record does not depend on the managed array staying alive or
    // unchanged.
    s_LastStrip.assign(static_cast<const int32_t*>(strip->ElementData()),
                       static_cast<const int32_t*>(strip->ElementData()) + strip->Length());
    s_StripSet = true;
    s_SetStrip(mesh, strip, submesh);
}

void RecordCube(const Vector3f* centre, const Vector3f* size)
{
    s_Gizmos.push_back({"cube", {centre->x, centre->y, centre->z}, {size->x, size->y, size->z}, {}});
}

void RecordMatrix(const Matrix4x4f* matrix)
{
    SceneMeshTest::GizmoCall call{"matrix", {}, {}, {}};
    // A copy of raw bytes: the engine's matrix and the recorded one must keep their elements in
    // the same order.
    std::memcpy(&call.matrix, matrix, sizeof(call.matrix));
    s_Gizmos.push_back(call);
}
} // namespace

namespace ToolkitTest
{
void MoreEngineClasses() { RegisterSceneModuleClasses(); }

void MoreEngineSetUp()
{
    StartSceneModules();
    constexpr const char* kSetStrip = "KeltoEngine.Mesh::SetTriangleStrip(System.Int32[],System.Int32)";
    // Must come before the replacement below. Looked up afterwards, the name would lead to the
    // recorder, which would then call itself without end.
    s_SetStrip = reinterpret_cast<StripSetter>(const_cast<void*>(Aotrun::ResolveInternalCallOrRaise(
        kSetStrip, &Aotrun::CallSignatureKey<StripSetter>::kKey, Aotrun::TypeText<StripSetter>())));
    Aotrun::AddInternalCall(kSetStrip, &RecordingSetStrip);
    Aotrun::AddInternalCall("KeltoEngine.Gizmos::INTERNAL_CALL_DrawWireCube(KeltoEngine.Vector3&,KeltoEngine.Vector3&)",
                            &RecordCube);
    Aotrun::AddInternalCall("KeltoEngine.Gizmos::INTERNAL_set_matrix(KeltoEngine.Matrix4x4&)", &RecordMatrix);
}
} // namespace ToolkitTest

namespace SceneMeshTest
{
using namespace KeltoEngine;
using KeltoEngine::GameObject;
using KeltoEngine::Material;
using KeltoEngine::Mesh;
using KeltoEngine::MeshFilter;

void SceneMeshTest::SetUp()
{
    ToolkitTest::SetUp();
    m_Log = std::make_unique<ConsoleCapture>();
    s_LastStrip.clear();
    s_StripSet = false;
    s_Gizmos.clear();
}

void SceneMeshTest::TearDown()
{
    // The console capture goes last, in the reverse of SetUp, so it is still there while the
    // toolkit shuts down.
    ToolkitTest::TearDown();
    m_Log.reset();
}

// A channel without data is not set at all, which is how a test gets a mesh that lacks it. A strip
// takes precedence over the sub-mesh lists and always goes into sub-mesh 0.
Ref<Mesh> SceneMeshTest::MakeMesh(const MeshData& data)
{
    Ref<Mesh> mesh = New<Mesh>();
    mesh->set_vertices(ToArray(data.positions));
    if (!data.normals.empty())
        mesh->set_normals(ToArray(data.normals));
    if (!data.tangents.empty())
        mesh->set_tangents(ToArray(data.tangents));
    if (!data.uv.empty())
        mesh->set_uv(ToArray(data.uv));
    if (!data.uv2.empty())
        mesh->set_uv2(ToArray(data.uv2));
    if (!data.colours.empty())
        mesh->set_colors(ToArray(data.colours));
    auto* native = static_cast<::Mesh*>(GetCachedPtrFromScriptingObject(mesh.Get()));
    if (!data.strip.empty())
    {
        mesh->SetTriangleStrip(ToArray(data.strip), 0);
        // Only the flag is cleared; the recorded indices still hold this source's strip until the
        // next one is set.
        s_StripSet = false;
    }
    else
    {
        // Follows the list exactly: no entries means no sub-mesh, and {{}} means one sub-mesh
        // without triangles.
        native->SetSubMeshCount(uint32_t(data.subMeshes.size()), false);
        for (size_t s = 0; s < data.subMeshes.size(); ++s)
            native->SetTriangles(data.subMeshes[s].data(), uint32_t(data.subMeshes[s].size()), uint32_t(s),
                                 kPrimitiveTriangles);
    }
    return mesh;
}

Ref<GameObject> SceneMeshTest::NewObject(const char* name, std::initializer_list<const char*> components)
{
    Ref<GameObject> object = New<GameObject>(System::String::New(name));
    for (const char* component : components)
        object->AddComponent(System::String::New(component));
    return object;
}

Ref<GameObject> SceneMeshTest::NewDrawn(const char* name, const Ref<Mesh>& mesh,
                                        std::initializer_list<Ref<Material>> materials)
{
    Ref<GameObject> object = NewObject(name, {"MeshFilter", "MeshRenderer"});
    object->GetComponent<MeshFilter>()->set_mesh(mesh);
    auto* renderer = static_cast<::Renderer*>(
        GetCachedPtrFromScriptingObject(object->GetComponent<KeltoEngine::Renderer>().Get()));
    // The slots must exist before they are filled. A null material becomes instance ID 0, which
    // refers to no object, so its slot stays empty but still counts.
    renderer->SetMaterialCount(int(materials.size()));
    int slot = 0;
    for (const Ref<Material>& material : materials)
        renderer->SetMaterial(PPtr<Kelto::Material>(material ? material->GetInstanceID() : 0), slot++);
    return object;
}

Ref<Material> SceneMeshTest::NewMaterial(const char* name) { return Wrap<Material>(NewTextMaterial(name)); }

void SceneMeshTest::AddMeshCollider(const Ref<GameObject>& object, const Ref<Mesh>& mesh)
{
    object->AddComponent("MeshCollider"_s);
    auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()));
    // The mesh is passed by instance ID, so it must not be null here.
    native->QueryComponent<::MeshCollider>()->SetSharedMesh(PPtr<::Mesh>(mesh->GetInstanceID()));
}

// Refers to the live record: the next strip set, or ForgetStrip, changes what the caller sees.
const std::vector<int32_t>& SceneMeshTest::LastStrip() { return s_LastStrip; }
bool SceneMeshTest::StripWasSet() { return s_StripSet; }
void SceneMeshTest::ForgetStrip()
{
    s_LastStrip.clear();
    s_StripSet = false;
}

std::vector<GizmoCall> SceneMeshTest::TakeGizmoCalls()
{
    std::vector<GizmoCall> calls;
    // The swap leaves the record empty, so each call returns only what was drawn since the one
    // before.
    calls.swap(s_Gizmos);
    return calls;
}

std::string Show(Vector3 v)
{
    char text[96];
    // Adding 0.0 turns a negative zero into a positive one, so that -0 and 0 give the same text.
    std::snprintf(text, sizeof(text), "(%.4f, %.4f, %.4f)", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    return text;
}
} // namespace SceneMeshTest
