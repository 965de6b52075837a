#include "Game/SceneUtilities/Decals/Tests/DecalProbe.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Mathf;
using KeltoEngine::Vector3;

void DecalProbe::Start()
{
    projector->Build();
    Ref<Array<Vector3>> vertices = projector->GetComponent<KeltoEngine::MeshFilter>()->get_sharedMesh()->get_vertices();
    // In the projector's space the box is the unit cube; the push may lift
    // a vertex a little past it.
    bool inside = true;
    for (const Vector3& v : *vertices)
        inside = inside && Mathf::Max(Mathf::Abs(v.x), Mathf::Max(Mathf::Abs(v.y), Mathf::Abs(v.z))) <= 0.51f;
    KeltoEngine::Debug::Log("DecalProbe: "_s + vertices->Length() + " vertices, all in the box "_s +
                            (inside ? "True"_s : "False"_s));
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::DecalProbe, "Assembly-CSharp", "Game.Tests", "DecalProbe") {}
