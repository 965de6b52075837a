#pragma once
// The mesh merging and decal classes in-process: the toolkit's engine
// (rendering on a recording null device) with physics for mesh colliders.
// Meshes are built and read back through the managed mesh API; the strip a
// script last handed to Mesh.SetTriangleStrip and the gizmo calls are
// recorded on their way to the engine.

#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Math/Vector4.h"
#include "ScriptingApi/Rendering/Mesh.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace SceneMeshTest
{
using namespace Aotrun;
using KeltoEngine::Color;
using KeltoEngine::Matrix4x4;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using KeltoEngine::Vector4;

// A mesh's data; empty channels are left unset, each sub-mesh a triangle list.
struct MeshData
{
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2;
    std::vector<Color> colours;
    std::vector<std::vector<int32_t>> subMeshes;
    // Set through SetTriangleStrip as sub-mesh 0 instead, when not empty.
    std::vector<int32_t> strip;
};

// A gizmo call: "matrix", "cube" with its two vectors.
struct GizmoCall
{
    std::string kind;
    Vector3 a, b;
    Matrix4x4 matrix;
};

class SceneMeshTest : public ToolkitTest::ToolkitTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static Ref<KeltoEngine::Mesh> MakeMesh(const MeshData& data);
    // An active object with the named engine components.
    static Ref<KeltoEngine::GameObject> NewObject(const char* name, std::initializer_list<const char*> components);
    // An object drawing mesh (MeshFilter and MeshRenderer) with these
    // materials in its slots.
    static Ref<KeltoEngine::GameObject> NewDrawn(const char* name, const Ref<KeltoEngine::Mesh>& mesh,
                                                 std::initializer_list<Ref<KeltoEngine::Material>> materials);
    static Ref<KeltoEngine::Material> NewMaterial(const char* name);
    // A mesh collider on object holding mesh.
    static void AddMeshCollider(const Ref<KeltoEngine::GameObject>& object, const Ref<KeltoEngine::Mesh>& mesh);

    // The strip last set through the managed API, and whether one was.
    static const std::vector<int32_t>& LastStrip();
    static bool StripWasSet();
    static void ForgetStrip();
    static std::vector<GizmoCall> TakeGizmoCalls();

    ConsoleCapture& Log() { return *m_Log; }

private:
    std::unique_ptr<ConsoleCapture> m_Log;
};

template<class T>
std::vector<T> ToVector(const Ref<ArrayOf<T>>& array)
{
    return array ? std::vector<T>(array->begin(), array->end()) : std::vector<T>();
}

template<class T>
Ref<ArrayOf<T>> ToArray(const std::vector<T>& values)
{
    Ref<ArrayOf<T>> array = ArrayOf<T>::New(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array[int32_t(i)] = values[i];
    return array;
}

// "(x, y, z)" to four decimals.
std::string Show(Vector3 v);
} // namespace SceneMeshTest
