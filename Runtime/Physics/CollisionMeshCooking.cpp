/*
 * Turns a mesh into cooked collision data. Extraction gathers the vertex positions and one flat
 * triangle list over the sub-meshes, then welds them; cooking runs that extraction, moves the
 * result by the given transform and hands the kit pointers to its local arrays. Indices are 16-bit
 * throughout, and a failed extraction ends the cooking before the stream is touched.
 */
#include "Runtime/Physics/CollisionMeshCooking.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStripConversion.h"

#include "Runtime/Managers/WeldVertices.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector3f.h"

#include "Platform/PhysicsKit/Cooking.h"

#include <cstring>

namespace
{
// Mirrored transforms turn the winding (the transform-type bit of odd
// negative scale).
constexpr int32_t kMirroredTransform = 4;
} // namespace

bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& triangles,
                          std::vector<uint16_t>& remap)
{
    // The outputs are emptied before any test, so an early false never leaves data from a previous
    // call.
    vertices.clear();
    triangles.clear();
    remap.clear();
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                          mesh.GetInstanceID());
        return false;
    }
    vertices.resize(mesh.GetVertexCount());
    mesh.GetVertices(vertices.data());
    std::vector<uint16_t> indices;
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& submesh = mesh.GetSubMesh(s);
        if (submesh.topology != kPrimitiveTriangles && submesh.topology != kPrimitiveTriangleStrip)
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            vertices.clear();
            triangles.clear();
            return false;
        }
        const uint16_t* source = mesh.GetSubMeshIndexPointer(s);
        // An empty sub-mesh is skipped rather than treated as a failure, so extraction can succeed
        // with vertices but no triangles.
        if (!source || submesh.indexCount == 0)
            continue;
        // Sub-mesh ranges start on any even byte: read through a copy.
        indices.resize(submesh.indexCount);
        std::memcpy(indices.data(), source, indices.size() * sizeof(uint16_t));
        // An incomplete last triangle is dropped: 8 indices leave 8 % 3 = 2 over, so 6 are
        // appended.
        if (submesh.topology == kPrimitiveTriangles)
            triangles.insert(triangles.end(), indices.begin(), indices.end() - long(indices.size() % 3));
        else
        {
            // The strip expands behind the earlier sub-meshes: with 12 indices gathered and 2
            // strip triangles counted, the array grows to 18 and writing starts at 12. The count
            // must agree with what the conversion writes.
            const size_t start = triangles.size();
            triangles.resize(start + 3 * size_t(CountStripTriangles(indices.data(), submesh.indexCount)));
            ConvertStripToTriangles16(indices.data(), submesh.indexCount, triangles.data() + start);
        }
    }
    WeldVertices(vertices, triangles, remap);
    if (remap.empty())
    {
        // Nothing 16-bit indices could weld: every vertex stands for itself.
        remap.resize(vertices.size());
        for (size_t i = 0; i < remap.size(); ++i)
            remap[i] = uint16_t(i);
    }
    return true;
}

bool ExtractAndCookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags,
                        PhysicsKit::Stream& stream, PhysicsKit::ErrorOutput* output)
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> triangles;
    std::vector<uint16_t> remap;
    if (!ExtractCollisionData(mesh, vertices, triangles, remap))
        return false;
    // Moving comes after welding, so a shared position is transformed once.
    if (transformFlags != 0)
    {
        for (Vector3f& vertex : vertices)
            vertex = transform.MultiplyPoint3(vertex);
    }
    // The cookers want more than one triangle.
    if (triangles.size() == 3)
        triangles.insert(triangles.end(), {triangles[0], triangles[1], triangles[2]});

    // The hull is computed from the points alone, so neither the triangles nor the mirrored flag
    // matter here.
    if (convex)
    {
        PhysicsKit::ConvexMeshDesc desc;
        desc.numVertices = uint32_t(vertices.size());
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.points = vertices.data();
        desc.flags = PhysicsKit::kComputeConvex;
        return PhysicsKit::cookConvexMesh(desc, stream, output);
    }
    PhysicsKit::TriangleMeshDesc desc;
    desc.numVertices = uint32_t(vertices.size());
    desc.numTriangles = uint32_t(triangles.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.points = vertices.data();
    desc.triangles = triangles.data();
    // Flags of 6 contain bit 4 and flip the normals; flags of 2 do not.
    desc.flags = PhysicsKit::k16BitIndices | ((transformFlags & kMirroredTransform) ? PhysicsKit::kFlipNormals : 0u);
    return PhysicsKit::cookTriangleMesh(desc, stream, output);
}
