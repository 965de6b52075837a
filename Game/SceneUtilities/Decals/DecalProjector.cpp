/*
 * Lays a decal by collecting clipped pieces of the targets' meshes and merging them into one mesh
 * that this object shows. Build removes the last result, derives the angle values, lets
 * ProjectOnto add to the shared pieces list, then merges, lifts and assigns the mesh. The cosines
 * and sines have to be set before ProjectOnto runs, since its facing test and texture coordinates
 * read them. HasChanged only reports a difference from its last snapshot; it does not rebuild.
 */
#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "Game/SceneUtilities/MeshMerging/MeshMerger.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Gizmos.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Mathf;
using KeltoEngine::Mesh;
using KeltoEngine::MeshFilter;
using KeltoEngine::Renderer;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using System::Collections::Generic::List;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// Vertices closer than this to a group's first vertex move with it.
constexpr float kWeldDistance = 0.001f;

Ref<Renderer> OwnMeshRenderer(KeltoEngine::Component& self)
{
    return As<Renderer>(self.GetComponent(System::String::New(MeshMerger::MeshRendererClass)));
}
} // namespace

// Both push distances start equal, so an untouched lift is no change to HasChanged. angleLimitCos
// and the rotation terms are left to Build.
void DecalProjector::ctor()
{
    angleLimit = 90;
    lastPushDistance = 0.009f;
    uvTiling = Vector2::get_one();
    uvOffset = Vector2::get_zero();
    pushDistance = 0.009f;
}

void DecalProjector::Build()
{
    ClearResult();
    angleLimit = Mathf::Clamp(angleLimit, 0.0f, 180.0f);
    // ProjectOnto keeps a triangle when its facing value exceeds this cosine: a limit of 60 gives
    // 0.5, so a triangle turned 45 degrees (0.707) is kept.
    angleLimitCos = Mathf::Cos(angleLimit * kDegreesToRadians);
    rotationAngle = Mathf::Clamp(rotationAngle, 0.0f, 360.0f);
    rotationCos = Mathf::Cos(rotationAngle * kDegreesToRadians);
    rotationSin = Mathf::Sin(rotationAngle * kDegreesToRadians);
    // Checked after ClearResult, so emptying targets and building again removes the old decal.
    if (!targets || targets->Length() == 0)
        return;

    pieces = New<List<MeshMergeEntry>>();
    for (int32_t i = 0; i < targets->Length(); ++i)
    {
        Ref<GameObject> target = targets[i];
        if (target)
            ProjectOnto(target);
    }
    if (pieces->Count() > 0)
    {
        Ref<Array<MeshMergeEntry>> entries = pieces->ToArray();
        Ref<GameObject> own = get_gameObject();
        Ref<Renderer> renderer = OwnMeshRenderer(*this);
        if (!renderer)
            renderer = Cast<Renderer>(own->AddComponent(System::String::New(MeshMerger::MeshRendererClass)));
        renderer->set_material(material);
        Ref<MeshFilter> filter = GetComponent<MeshFilter>();
        if (filter)
        {
            Ref<Mesh> previous = filter->get_sharedMesh();
            if (previous)
                DestroyImmediate(previous);
        }
        else
            filter = own->AddComponent<MeshFilter>();
        Ref<Mesh> mesh = MeshMerger::Merge(entries, true);
        // Runs on the merged mesh, so touching vertices from different targets weld and move
        // together.
        if (pushDistance > 0)
            WeldAndPush(mesh);
        mesh->set_name(System::String::New(DecalMeshName));
        filter->set_mesh(mesh);
        // The pieces were only input to the merge; the merged mesh replaces them.
        for (int32_t i = 0; i < pieces->Count(); ++i)
            DestroyImmediate(pieces[i].sourceMesh);
    }
    pieces->Clear();
    pieces = nullptr;
}

void DecalProjector::WeldAndPush(const Ref<Mesh>& mesh)
{
    Ref<Array<Vector3>> positions = mesh->get_vertices();
    Ref<Array<Vector3>> normals = mesh->get_normals();
    const int32_t count = positions->Length();
    Ref<Array<bool>> claimed = Array<bool>::New(count);
    // Groups one after another: each group's members, then its size.
    Ref<List<int32_t>> groups = New<List<int32_t>>();
    Ref<List<int32_t>> members = New<List<int32_t>>();
    // Vertices at x = 0, 0.0008 and 0.0016 give two groups: the third is 0.0016 from the first, so
    // it starts its own.
    for (int32_t i = 0; i < count; ++i)
    {
        if (claimed[i])
            continue;
        claimed[i] = true;
        const int32_t first = members->Count();
        members->Add(i);
        // Measured against the first member only: grouping is not transitive.
        for (int32_t j = i + 1; j < count; ++j)
            if (!claimed[j] && Vector3::Distance(positions[i], positions[j]) < kWeldDistance)
            {
                members->Add(j);
                claimed[j] = true;
            }
        // groups keeps where each group starts in members: with members 0, 3, 1, 2 and starts 0, 2
        // the groups are 0, 3 and 1, 2.
        groups->Add(first);
    }
    for (int32_t g = 0; g < groups->Count(); ++g)
    {
        const int32_t begin = groups[g];
        const int32_t end = g + 1 < groups->Count() ? groups[g + 1] : members->Count();
        Vector3 sum = Vector3::get_zero();
        for (int32_t m = begin; m < end; ++m)
            sum = sum + normals[members[m]];
        const Vector3 mean = (sum / float(end - begin)).get_normalized();
        // One shared offset per group keeps coincident vertices with different normals together;
        // moving each along its own normal would open gaps at hard edges.
        for (int32_t m = begin; m < end; ++m)
            positions[members[m]] = positions[members[m]] + mean * pushDistance;
    }
    mesh->set_vertices(positions);
}

void DecalProjector::ClearResult()
{
    Ref<MeshFilter> filter = GetComponent<MeshFilter>();
    if (filter)
    {
        // Destroyed before the filter, which is where the mesh is found.
        Ref<Mesh> mesh = filter->get_sharedMesh();
        if (mesh)
            DestroyImmediate(mesh);
        DestroyImmediate(filter);
    }
    Ref<Renderer> renderer = OwnMeshRenderer(*this);
    if (renderer)
        DestroyImmediate(renderer);
}

void DecalProjector::UpdateGizmoBounds()
{
    Ref<Transform> place = get_transform();
    gizmoBounds = KeltoEngine::Bounds(place->get_position(), place->get_lossyScale() * 1.414214f);
}

void DecalProjector::DrawBoxGizmo()
{
    UpdateGizmoBounds();
    // The matrix turns the unit cube drawn below into the box with the transform's position,
    // rotation and scale.
    KeltoEngine::Gizmos::set_matrix(get_transform()->get_localToWorldMatrix());
    KeltoEngine::Gizmos::DrawWireCube(Vector3::get_zero(), Vector3::get_one());
}

void DecalProjector::OnDrawGizmos() { DrawBoxGizmo(); }

bool DecalProjector::HasChanged()
{
    // Build clamps too. Clamping before the snapshot stores 200 as 180, so a Build between two
    // calls does not show up as a change.
    angleLimit = Mathf::Clamp(angleLimit, 0.0f, 180.0f);
    rotationAngle = Mathf::Clamp(rotationAngle, 0.0f, 360.0f);
    Ref<Transform> place = get_transform();
    const Vector3 position = place->get_position();
    const Vector3 scale = place->get_lossyScale();
    const KeltoEngine::Quaternion rotation = place->get_rotation();
    // A change to targets, material or meshSource alone is not noticed here.
    const bool changed = position != lastPosition || scale != lastScale || rotation != lastRotation ||
                         lastPushDistance != pushDistance || lastUvTiling != uvTiling || lastUvOffset != uvOffset ||
                         lastAngleLimit != angleLimit || lastRotationAngle != rotationAngle;
    lastRotationAngle = rotationAngle;
    lastAngleLimit = angleLimit;
    lastUvTiling = uvTiling;
    lastUvOffset = uvOffset;
    lastPushDistance = pushDistance;
    lastPosition = position;
    lastRotation = rotation;
    lastScale = scale;
    return changed;
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::DecalMeshSource, "Assembly-CSharp", "Game", "DecalMeshSource") {}
KELTO_REGISTER_CLASS(Game::DecalProjector, "Assembly-CSharp", "Game", "DecalProjector") {}
