/*
 * Turns caller-supplied geometry into tightly packed vertex and index arrays and writes them as a
 * cooked record. Both cook functions check the description, copy the strided points, build the
 * triangle list and only then call WriteCookedMesh, so a rejected input leaves the stream
 * untouched. Triangle meshes keep the given triangles, while convex meshes get theirs from a hull
 * that Bullet computes. Working data is held in locals, so calls share nothing but what the caller
 * passes in.
 */
#include "Platform/PhysicsKit/Cooking.h"

#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/Meshes_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

namespace PhysicsKit
{
namespace
{
// Returns false so that callers can report and fail in one statement.
bool FailCook(ErrorOutput* output, const char* message)
{
    KELTO_KIT_ERROR(output, ErrorCode::kCookingFailed, message);
    return false;
}

// Copies strided points; false when one is not finite.
bool GatherPoints(const void* points, uint32_t count, uint32_t stride, std::vector<Vec3>& out)
{
    out.resize(count);
    const uint8_t* bytes = static_cast<const uint8_t*>(points);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Copied bytewise because a caller's stride may leave the floats unaligned. Widening to
        // size_t keeps the offset from wrapping in 32 bits.
        std::memcpy(&out[i], bytes + size_t(i) * stride, sizeof(Vec3));
        if (!IsFinite(out[i]))
            return false;
    }
    return true;
}

// Longest side of the points' bounding box, used to scale the volume test. Needs at least one
// point, since the bounds start inverted.
float LargestExtent(const std::vector<Vec3>& points)
{
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (const Vec3& p : points)
    {
        low.setMin(ToBt(p));
        high.setMax(ToBt(p));
    }
    const btVector3 size = high - low;
    return std::max(size.x(), std::max(size.y(), size.z()));
}
} // namespace

bool cookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream, ErrorOutput* output)
{
    const bool shortIndices = (desc.flags & k16BitIndices) != 0;
    const uint32_t indexSize = shortIndices ? 2 : 4;
    // The smallest index stride depends on the index size: 6 bytes for 16-bit indices, 12 for
    // 32-bit ones. Flags other than the two for triangle meshes are refused.
    if (desc.numVertices < 3 || desc.numTriangles == 0 || !desc.points || !desc.triangles ||
        desc.numVertices > kMaxCookedVertices || desc.numTriangles > kMaxCookedTriangles ||
        desc.pointStrideBytes < sizeof(Vec3) || desc.triangleStrideBytes < 3 * indexSize ||
        (desc.flags & ~uint32_t(kFlipNormals | k16BitIndices)) != 0)
        return FailCook(output, "cookTriangleMesh: invalid description");
    std::vector<Vec3> vertices;
    if (!GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, vertices))
        return FailCook(output, "cookTriangleMesh: non-finite vertex");
    std::vector<uint32_t> triangles(size_t(desc.numTriangles) * 3);
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.triangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        const uint8_t* record = bytes + size_t(t) * desc.triangleStrideBytes;
        for (int k = 0; k < 3; ++k)
        {
            uint32_t index;
            if (shortIndices)
            {
                uint16_t shortIndex;
                std::memcpy(&shortIndex, record + 2 * k, 2);
                index = shortIndex;
            }
            else
                std::memcpy(&index, record + 4 * k, 4);
            // Checked for each index before anything is written, so a cooked mesh cannot refer
            // past its vertices.
            if (index >= desc.numVertices)
                return FailCook(output, "cookTriangleMesh: index out of range");
            triangles[3 * t + k] = index;
        }
        // Swapping two corners reverses the winding, (0, 1, 2) to (0, 2, 1), and leaves the
        // triangle's place in the list alone.
        if (desc.flags & kFlipNormals)
            std::swap(triangles[3 * t + 1], triangles[3 * t + 2]);
    }
    WriteCookedMesh(stream, kCookedTriangleMagic, vertices, triangles);
    return true;
}

// A solid needs at least four points. The hull may use fewer vertices than were given, so the
// indices refer to the hull's list and not to the input.
bool cookConvexMesh(const ConvexMeshDesc& desc, Stream& stream, ErrorOutput* output)
{
    if (desc.numVertices < 4 || desc.numVertices > kMaxCookedVertices || !desc.points ||
        desc.pointStrideBytes < sizeof(Vec3) || desc.flags != kComputeConvex)
        return FailCook(output, "cookConvexMesh: invalid description");
    std::vector<Vec3> points;
    if (!GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
        return FailCook(output, "cookConvexMesh: non-finite vertex");

    btConvexHullComputer hull;
    // The two zeros ask for no shrinking, so the hull encloses the points as given.
    hull.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0, 0);
    std::vector<Vec3> vertices(size_t(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices[i] = FromBt(hull.vertices[i]);
    // Each face as a fan; turned to face away from the hull's middle.
    btVector3 middle(0, 0, 0);
    // The average of the hull's vertices lies inside a hull with volume, which gives the winding
    // test below a point to face away from.
    for (const Vec3& v : vertices)
        middle += ToBt(v);
    if (!vertices.empty())
        middle /= btScalar(vertices.size());
    std::vector<uint32_t> triangles;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int apex = first->getSourceVertex();
        // Starts at the face's second edge and stops at the edge that returns to the apex, so a
        // face with n corners gives n - 2 triangles. Corners 0, 1, 2, 3 give (0, 1, 2) and (0, 2,
        // 3).
        for (const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace(); edge->getTargetVertex() != apex;
             edge = edge->getNextEdgeOfFace())
        {
            uint32_t triangle[3] = {uint32_t(apex), uint32_t(edge->getSourceVertex()), uint32_t(edge->getTargetVertex())};
            const btVector3 a = ToBt(vertices[triangle[0]]);
            const btVector3 normal = (ToBt(vertices[triangle[1]]) - a).cross(ToBt(vertices[triangle[2]]) - a);
            // A negative product means the normal points towards the middle, so the winding is
            // reversed.
            if (normal.dot(a - middle) < 0)
                std::swap(triangle[1], triangle[2]);
            triangles.insert(triangles.end(), triangle, triangle + 3);
        }
    }
    const float extent = LargestExtent(points);
    const SolidMassProperties mass =
        ComputeSolidMassProperties(vertices.data(), triangles.data(), uint32_t(triangles.size() / 3));
    // A tetrahedron, with 4 vertices and 12 indices, is the smallest solid. The volume limit
    // scales with the cube of the size: an extent of 10 needs more than 1e-6. The negated
    // comparison also catches a NaN volume.
    if (vertices.size() < 4 || triangles.size() < 12 || !(mass.volume > 1e-9f * extent * extent * extent))
        return FailCook(output, "cookConvexMesh: the points enclose no volume");
    WriteCookedMesh(stream, kCookedConvexMagic, vertices, triangles);
    return true;
}
} // namespace PhysicsKit
