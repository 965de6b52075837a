#pragma once
// Cooking: triangle and convex meshes into the kit's cooked format, written
// to a Stream, and the meshes the SDK creates from it (Sdk::createTriangleMesh,
// Sdk::createConvexMesh). Convex hulls are computed when cooking; a triangle
// mesh keeps its triangles in the given order (face index = triangle index).
//
// The cooked format (all values in machine order): magic "KTRI" or "KCVX",
// version 1, vertex count, triangle count, the vertices (3 floats each), the
// triangles (3 uint32 indices each), then the CRC-32 of everything after the
// magic. Readers check the whole record (magic, version, counts, every byte
// present, checksum, indices in range, finite vertices; a convex hull must
// enclose a volume) before anything is made; bad data gives null and a
// kBadStream error.
//
// Cooking is stateless: any thread, concurrently.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

namespace PhysicsKit
{
// Mesh description flags.
enum MeshFlag : uint32_t
{
    kFlipNormals = 0x1,     // triangle meshes: reverse every triangle's winding
    k16BitIndices = 0x2,    // triangle meshes: indices are uint16 (else uint32)
    kComputeConvex = 0x4,   // convex meshes: the hull is computed from the points (always; required)
};

struct TriangleMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;     // at least 12
    uint32_t triangleStrideBytes = 12;  // at least 3 indices
    const void* points = nullptr;       // 3 floats each
    const void* triangles = nullptr;
    uint32_t flags = 0;                 // kFlipNormals, k16BitIndices
};

struct ConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    uint32_t flags = kComputeConvex;
};

// False (with an error to output, which may be null) for a description that
// is empty, malformed or has indices outside the points, or a hull without
// volume; nothing is stored then.
bool cookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream, ErrorOutput* output);
bool cookConvexMesh(const ConvexMeshDesc& desc, Stream& stream, ErrorOutput* output);

// A cooked mesh; shapes share it. Released through its SDK; a mesh still
// used by shapes goes when the last of them is released.
class TriangleMesh
{
public:
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual const uint32_t* getTriangles() const = 0;  // 3 per triangle
    virtual uint32_t getReferenceCount() const = 0;    // shapes using it

protected:
    virtual ~TriangleMesh() = default;
};

class ConvexMesh
{
public:
    // The hull: its vertices and outward-wound triangles.
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual const uint32_t* getTriangles() const = 0;
    virtual uint32_t getReferenceCount() const = 0;
    // At density 1: the hull's volume and centre of mass.
    virtual float getVolume() const = 0;
    virtual Vec3 getCenterOfMass() const = 0;

protected:
    virtual ~ConvexMesh() = default;
};
} // namespace PhysicsKit
