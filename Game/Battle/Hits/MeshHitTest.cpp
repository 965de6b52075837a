/*
 * Draws the interpolated surface normal under the pointer. The ray's hit leads to a mesh collider,
 * its shared mesh and the corner normals of the hit triangle, which are blended and turned into
 * world space. A missing camera, hit, mesh collider or mesh ends the frame's work.
 */
#include "Game/Battle/Hits/MeshHitTest.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Mesh.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <limits>

namespace Game
{
using namespace KeltoEngine;

void MeshHitTest::Update()
{
    Ref<Camera> camera = Camera::get_main();
    if (!camera)
        return;
    const Ray ray = camera->ScreenPointToRay(Input::get_mousePosition());
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, std::numeric_limits<float>::infinity(), -5))
        return;
    Ref<Collider> collider = hit.get_collider();
    if (collider->GetType() != TypeObjectOf<MeshCollider>())
        return;
    Ref<Mesh> mesh = Cast<MeshCollider>(collider)->get_sharedMesh();
    if (!mesh)
        return;
    Ref<Array<Vector3>> normals = mesh->get_normals();
    Ref<Array<int32_t>> triangles = mesh->get_triangles();
    const int32_t t = hit.get_triangleIndex();
    // The triangle array holds three vertex indices per triangle, so triangle 4 reads entries 12,
    // 13 and 14.
    const Vector3 a = normals[triangles[t * 3]];
    const Vector3 b = normals[triangles[t * 3 + 1]];
    const Vector3 c = normals[triangles[t * 3 + 2]];
    const Vector3 weights = hit.get_barycentricCoordinate();
    // Blending unit vectors that differ gives a shorter one, hence the normalizing.
    Vector3 normal = (a * weights.x + b * weights.y + c * weights.z).get_normalized();
    // Mesh normals are in local space, the drawn ray in world space.
    normal = collider->get_transform()->TransformDirection(normal);
    Debug::DrawRay(hit.get_point(), normal, Color::get_white(), 0, true);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MeshHitTest, "Assembly-CSharp", "Game", "MeshHitTest") {}
