/*
 * Builds one mesh from many in three stages: count, allocate at exact size, then fill one vertex
 * attribute at a time and the indices last. Every pass goes through the same walk over the live
 * entries, so a source gets the same vertex range in each attribute and in its shifted indices.
 * The counting pass also settles whether the result is a strip or a triangle list, and the later
 * stages depend on that choice. The size arithmetic while counting must match the writes while
 * filling.
 */
#include "Game/SceneUtilities/MeshMerging/MeshMerger.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Matrix4x4;
using KeltoEngine::Mesh;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using KeltoEngine::Vector4;

namespace
{
// The inverse transpose keeps normals at right angles to surfaces under uneven scale. With x
// scaled by 2, the normal (0.707, 0.707, 0) becomes about (0.447, 0.894, 0) once normalised, while
// the plain matrix would tilt it the wrong way.
Matrix4x4 NormalMatrix(const Matrix4x4& toTarget) { return Matrix4x4::Transpose(Matrix4x4::Inverse(toTarget)); }

// One pass over the live entries, in order.
template<class Body>
void EachLive(const Ref<Array<MeshMergeEntry>>& entries, Body body)
{
    // A null array counts as no entries: the totals stay 0 and Merge still returns a mesh.
    if (!entries)
        return;
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        MeshMergeEntry entry = entries[i];
        if (entry.sourceMesh)
            body(entry);
    }
}
} // namespace

Ref<Mesh> MeshMerger::Merge(Ref<Array<MeshMergeEntry>> entries, bool asStrip)
{
    int32_t vertexTotal = 0;
    int32_t stripTotal = 0;
    int32_t triangleTotal = 0;
    bool stripMode = asStrip;
    // Vertices are added before the strip check, so the total stays complete after strip mode is
    // dropped. A mesh listed twice, for two of its sub-meshes, is counted and copied twice.
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        vertexTotal += entry.sourceMesh->get_vertexCount();
        if (!stripMode)
            return;
        const int32_t length = entry.sourceMesh->GetTriangleStrip(entry.sourceSubMesh)->Length();
        if (length == 0)
        {
            stripMode = false; // one source without a strip makes the whole merge a list
            return;
        }
        // Room for the join to the strip before it: 2 indices after an even length, 3 after an odd
        // one. Lengths 5 and 4 need 5 + 3 + 4 = 12, lengths 4 and 5 need 4 + 2 + 5 = 11.
        if (stripTotal != 0)
            stripTotal += (stripTotal & 1) ? 3 : 2;
        stripTotal += length;
    });
    // A pass of its own, because any entry up to the last can still turn the merge into a list.
    if (!stripMode)
        EachLive(entries, [&](const MeshMergeEntry& entry) {
            triangleTotal += entry.sourceMesh->GetTriangles(entry.sourceSubMesh)->Length();
        });

    Ref<Array<Vector3>> positions = Array<Vector3>::New(vertexTotal);
    Ref<Array<Vector3>> normals = Array<Vector3>::New(vertexTotal);
    Ref<Array<Vector4>> tangents = Array<Vector4>::New(vertexTotal);
    Ref<Array<Vector2>> uv = Array<Vector2>::New(vertexTotal);
    Ref<Array<Vector2>> uv2 = Array<Vector2>::New(vertexTotal);
    Ref<Array<Color>> colours = Array<Color>::New(vertexTotal);
    Ref<Array<int32_t>> triangles = Array<int32_t>::New(triangleTotal);
    Ref<Array<int32_t>> strip = Array<int32_t>::New(stripTotal);

    // The helpers advance offset by reference, so it has to go back to 0 before each attribute;
    // otherwise the next one would be written past the end of its array.
    int32_t offset = 0;
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        TransformPositions(entry.sourceMesh->get_vertexCount(), entry.sourceMesh->get_vertices(), positions, offset,
                           entry.toTarget);
    });
    offset = 0;
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        TransformNormals(entry.sourceMesh->get_vertexCount(), entry.sourceMesh->get_normals(), normals, offset,
                         NormalMatrix(entry.toTarget));
    });
    offset = 0;
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        TransformTangents(entry.sourceMesh->get_vertexCount(), entry.sourceMesh->get_tangents(), tangents, offset,
                          NormalMatrix(entry.toTarget));
    });
    offset = 0;
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        AppendUVs(entry.sourceMesh->get_vertexCount(), entry.sourceMesh->get_uv(), uv, offset);
    });
    offset = 0;
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        AppendUVs(entry.sourceMesh->get_vertexCount(), entry.sourceMesh->get_uv2(), uv2, offset);
    });
    offset = 0;
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        AppendColours(entry.sourceMesh->get_vertexCount(), entry.sourceMesh->get_colors(), colours, offset);
    });

    int32_t vertexOffset = 0;
    int32_t triangleOffset = 0;
    int32_t stripOffset = 0;
    EachLive(entries, [&](const MeshMergeEntry& entry) {
        if (!stripMode)
        {
            Ref<Array<int32_t>> source = entry.sourceMesh->GetTriangles(entry.sourceSubMesh);
            // Source indices count from 0 in their own mesh. After a first source of 4 vertices,
            // the second one's 0, 1, 2 become 4, 5, 6.
            for (int32_t i = 0; i < source->Length(); ++i)
                triangles[triangleOffset + i] = source[i] + vertexOffset;
            triangleOffset += source->Length();
        }
        else
        {
            Ref<Array<int32_t>> source = entry.sourceMesh->GetTriangleStrip(entry.sourceSubMesh);
            if (stripOffset != 0)
            {
                // Degenerate triangles join the strips; an odd join keeps the
                // next strip's winding.
                strip[stripOffset] = strip[stripOffset - 1];
                strip[stripOffset + 1] = source[0] + vertexOffset;
                // Winding alternates along a strip, so each source has to start at an even index.
                // Joining 0 1 2 3 4 to a strip starting at vertex 5 writes 4 5 5 in between and
                // starts the new strip at index 8; after four indices, two joining ones lead to
                // index 6.
                if (stripOffset & 1)
                {
                    strip[stripOffset + 2] = source[0] + vertexOffset;
                    stripOffset += 3;
                }
                else
                    stripOffset += 2;
            }
            for (int32_t i = 0; i < source->Length(); ++i)
                strip[stripOffset + i] = source[i] + vertexOffset;
            stripOffset += source->Length();
        }
        // Moves by the whole vertex count, not by the vertices this sub-mesh uses, because the
        // attribute passes copied the whole mesh.
        vertexOffset += entry.sourceMesh->get_vertexCount();
    });

    Ref<Mesh> mesh = New<Mesh>();
    mesh->set_name(System::String::New(MergedMeshName));
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_colors(colours);
    mesh->set_uv(uv);
    mesh->set_uv2(uv2);
    mesh->set_tangents(tangents);
    // Either way the indices are set after the vertices they refer to, and all sources end up in a
    // single index set.
    if (!stripMode)
        mesh->set_triangles(triangles);
    else
        mesh->SetTriangleStrip(strip, 0);
    return mesh;
}

// Copies as many elements as the source has but advances by count, the mesh's vertex count. The
// other helpers below follow the same rule, which keeps the attributes aligned when a mesh lacks
// one.
void MeshMerger::TransformPositions(int32_t count, const Ref<Array<Vector3>>& source,
                                    const Ref<Array<Vector3>>& destination, int32_t& offset, const Matrix4x4& matrix)
{
    for (int32_t i = 0; i < source->Length(); ++i)
        destination[offset + i] = matrix.ProjectPoint(source[i]);
    offset += count;
}

// Normalised again because the matrix may carry scale. The caller passes the inverse transpose,
// not the placing matrix.
void MeshMerger::TransformNormals(int32_t count, const Ref<Array<Vector3>>& source,
                                  const Ref<Array<Vector3>>& destination, int32_t& offset, const Matrix4x4& matrix)
{
    for (int32_t i = 0; i < source->Length(); ++i)
        destination[offset + i] = matrix.TransformDirection(source[i]).get_normalized();
    offset += count;
}

void MeshMerger::TransformTangents(int32_t count, const Ref<Array<Vector4>>& source,
                                   const Ref<Array<Vector4>>& destination, int32_t& offset, const Matrix4x4& matrix)
{
    for (int32_t i = 0; i < source->Length(); ++i)
    {
        const Vector4 tangent = source[i];
        const Vector3 direction = matrix.TransformDirection(Vector3(tangent.x, tangent.y, tangent.z)).get_normalized();
        // Only x, y and z form a direction; w is carried over unchanged and must stay out of the
        // normalising.
        destination[offset + i] = Vector4(direction.x, direction.y, direction.z, tangent.w);
    }
    offset += count;
}

// For a first mesh of 4 vertices with an empty source array nothing is written, yet offset goes
// from 0 to 4, so the second mesh's coordinates still start at its own first vertex.
void MeshMerger::AppendUVs(int32_t count, const Ref<Array<Vector2>>& source, const Ref<Array<Vector2>>& destination,
                           int32_t& offset)
{
    for (int32_t i = 0; i < source->Length(); ++i)
        destination[offset + i] = source[i];
    offset += count;
}

void MeshMerger::AppendColours(int32_t count, const Ref<Array<Color>>& source, const Ref<Array<Color>>& destination,
                               int32_t& offset)
{
    // Colours do not depend on placement, so they are copied without a matrix.
    for (int32_t i = 0; i < source->Length(); ++i)
        destination[offset + i] = source[i];
    offset += count;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MeshMergeEntry, "Assembly-CSharp", "Game", "MeshMergeEntry") {}
KELTO_REGISTER_CLASS(Game::MeshMerger, "Assembly-CSharp", "Game", "MeshMerger") {}
