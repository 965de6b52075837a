// The projector's geometry for one target: the box as six clip planes in
// the target's space, the facing triangles clipped to it, and the piece
// mesh of what survived with its box-projected texture coordinates.
#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Matrix4x4;
using KeltoEngine::Mesh;
using KeltoEngine::MeshCollider;
using KeltoEngine::MeshFilter;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using KeltoEngine::Vector4;
using System::Collections::Generic::List;

namespace
{
Vector4 Plane(Vector3 normal, float w) { return Vector4(normal.x, normal.y, normal.z, w); }

// The mesh a target offers, or null.
Ref<Mesh> SourceMesh(const Ref<GameObject>& target, DecalMeshSource source)
{
    Ref<Mesh> mesh;
    if (source == DecalMeshSource::CollisionMeshFirst)
    {
        Ref<MeshCollider> collider = target->GetComponent<MeshCollider>();
        if (collider)
            mesh = collider->get_sharedMesh();
    }
    if (!mesh || source != DecalMeshSource::CollisionMeshFirst)
    {
        Ref<MeshFilter> filter = target->GetComponent<MeshFilter>();
        if (!filter)
            return nullptr;
        mesh = filter->get_sharedMesh();
    }
    return mesh;
}
} // namespace

void DecalProjector::ProjectOnto(Ref<GameObject> target)
{
    Ref<Mesh> mesh = SourceMesh(target, meshSource);
    if (!mesh)
        return;
    if (mesh->get_name()->ToLower()->IndexOf(System::String::New(DecalSkipMarker), System::StringComparison::Ordinal) >=
        0)
        return;

    Ref<Transform> space = target->get_transform();
    Ref<Transform> box = get_transform();
    localForward = space->InverseTransformDirection(box->get_forward());
    localCentre = space->InverseTransformPoint(box->get_position());
    // The box's side planes in the target's space come from the matrix
    // carrying target points into box coordinates: its rows are the planes'
    // normals, their lengths the box's reciprocal sizes along them. A turned
    // box over a non-uniformly scaled target is then still cut to its
    // shape; with aligned axes or a uniform scale these are the turned box
    // axes and the ratio of the two world scales.
    const Matrix4x4 toBox = box->get_worldToLocalMatrix() * space->get_localToWorldMatrix();
    Vector3 axes[3];
    float sizes[3];
    for (int32_t k = 0; k < 3; ++k)
    {
        const Vector3 row(toBox.At(k, 0), toBox.At(k, 1), toBox.At(k, 2));
        const float length = Vector3::Magnitude(row);
        axes[k] = row / length;
        sizes[k] = 1.0f / length;
    }
    localRight = axes[0];
    localUp = axes[1];
    sizeRatio = Vector3(sizes[0], sizes[1], sizes[2]);

    const Vector3 c = localCentre;
    topPlane = Plane(-localUp, sizeRatio.y * 0.5f + Vector3::Dot(c, localUp));
    bottomPlane = Plane(localUp, sizeRatio.y * 0.5f - Vector3::Dot(c, localUp));
    rightPlane = Plane(-localRight, sizeRatio.x * 0.5f + Vector3::Dot(c, localRight));
    leftPlane = Plane(localRight, sizeRatio.x * 0.5f - Vector3::Dot(c, localRight));
    nearPlane = Plane(axes[2], sizeRatio.z * 0.5f - Vector3::Dot(c, axes[2]));
    farPlane = Plane(-axes[2], sizeRatio.z * 0.5f + Vector3::Dot(c, axes[2]));

    Ref<Array<int32_t>> triangles = mesh->get_triangles();
    Ref<Array<Vector3>> positions = mesh->get_vertices();
    Ref<Array<Vector3>> normals = mesh->get_normals();
    Ref<Array<Vector4>> tangents = mesh->get_tangents();
    // A mesh lacking a channel answers it empty.
    const bool hasNormals = normals->Length() == positions->Length();
    const bool hasTangents = tangents->Length() == positions->Length();
    sourcePolygons = New<List<DecalFacet>>();
    const Vector3 back = -localForward;
    // A local normal shows the world's facing only under an even scale; on
    // an unevenly scaled target it is turned as the world sees it first.
    const Vector3 targetScale = space->get_lossyScale();
    const bool evenScale = targetScale.x == targetScale.y && targetScale.y == targetScale.z;
    for (int32_t k = 0; k + 2 < triangles->Length(); k += 3)
    {
        const int32_t i0 = triangles[k];
        const int32_t i1 = triangles[k + 1];
        const int32_t i2 = triangles[k + 2];
        const Vector3 normal =
            hasNormals ? normals[i0]
                       : Vector3::Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]).get_normalized();
        const float facing =
            evenScale ? Vector3::Dot(normal, back)
                      : Vector3::Dot(Vector3(normal.x / targetScale.x, normal.y / targetScale.y, normal.z / targetScale.z)
                                         .get_normalized(),
                                     back);
        if (!(facing > angleLimitCos))
            continue; // also a NaN
        Ref<DecalFacet> facet = New<DecalFacet>();
        for (int32_t index : {i0, i1, i2})
        {
            const Vector4 tangent = hasTangents ? tangents[index] : Vector4::get_zero();
            facet->AddCorner(positions[index], normal, Vector4(tangent.x, tangent.y, tangent.z, 0));
        }
        sourcePolygons->Add(facet);
    }

    const int32_t total = ClipAll();
    Ref<Mesh> piece = BuildPieceMesh(total);
    if (piece)
    {
        MeshMergeEntry entry;
        entry.sourceMesh = piece;
        entry.sourceSubMesh = 0;
        entry.toTarget = toBox;
        pieces->Add(entry);
    }
    sourcePolygons->Clear();
    sourcePolygons = nullptr;
    clippedPolygons->Clear();
    clippedPolygons = nullptr;
}

int32_t DecalProjector::ClipAll()
{
    if (!clippedPolygons)
        clippedPolygons = New<List<DecalFacet>>();
    else
        clippedPolygons->Clear();
    int32_t total = 0;
    for (int32_t p = 0; p < sourcePolygons->Count(); ++p)
    {
        Ref<DecalFacet> polygon = sourcePolygons[p];
        for (const Vector4& plane : {nearPlane, farPlane, rightPlane, leftPlane, topPlane, bottomPlane})
        {
            polygon = DecalFacet::ClipByPlane(plane, polygon);
            if (!polygon)
                break;
        }
        if (!polygon)
            continue;
        total += polygon->vertexCount;
        clippedPolygons->Add(polygon);
    }
    return total;
}

Ref<Mesh> DecalProjector::BuildPieceMesh(int32_t totalCorners)
{
    if (!clippedPolygons || clippedPolygons->Count() == 0 || totalCorners < 3)
        return nullptr;
    const int32_t n = totalCorners;
    Ref<Array<int32_t>> indices = Array<int32_t>::New((n - 2) * 3);
    Ref<Array<Vector3>> positions = Array<Vector3>::New(n);
    Ref<Array<Vector3>> normals = Array<Vector3>::New(n);
    Ref<Array<Vector2>> uv = Array<Vector2>::New(n);
    Ref<Array<Vector4>> tangents = Array<Vector4>::New(n);

    // Each polygon a fan around its first corner, wound like the polygon;
    // the slots past the fans stay 0 (degenerate triangles on vertex 0).
    int32_t v = 0;
    int32_t t = 0;
    int32_t first = 0;
    for (int32_t p = 0; p < clippedPolygons->Count(); ++p)
    {
        Ref<DecalFacet> polygon = clippedPolygons[p];
        for (int32_t j = 0; j < polygon->vertexCount; ++j)
        {
            positions[v] = polygon->positions[j];
            normals[v] = polygon->normals[j];
            tangents[v] = polygon->tangents[j];
            if (j < polygon->vertexCount - 2)
            {
                indices[t] = first;
                indices[t + 1] = v + 1;
                indices[t + 2] = v + 2;
                t += 3;
            }
            ++v;
        }
        first = v;
    }

    const float rx = 1.0f / sizeRatio.x;
    const float ry = 1.0f / sizeRatio.y;
    for (int32_t k = 0; k < n; ++k)
    {
        const Vector3 r = positions[k] - localCentre;
        const float a = Vector3::Dot(r, localRight) * rx;
        const float b = Vector3::Dot(r, localUp) * ry;
        const float s = a * rotationCos - b * rotationSin + 0.5f;
        const float q = a * rotationSin + b * rotationCos + 0.5f;
        uv[k] = Vector2(s * uvTiling.x + uvOffset.x, q * uvTiling.y + uvOffset.y);
    }

    Ref<Mesh> mesh = New<Mesh>();
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_triangles(indices);
    mesh->set_uv(uv);
    mesh->set_uv2(uv);
    mesh->set_tangents(tangents);
    return mesh;
}
} // namespace Game
