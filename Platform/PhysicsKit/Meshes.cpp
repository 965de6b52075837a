/*
 * Turns cooked mesh records into the meshes that shapes use, and writes such records. A record is
 * a header of four 32-bit words (magic, version, vertex count, triangle count), 12 bytes per
 * vertex, 12 bytes per triangle and a CRC-32. The reader fills a CookedMeshData, which then moves
 * into a triangle mesh, where Bullet builds a tree over it, or into a convex mesh, which derives
 * face planes from it. Mass properties are computed from the same arrays before that move. Both
 * meshes count references and ask the SDK to free them once released and unused.
 */
#include "Platform/PhysicsKit/Meshes_Local.h"

#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Stream.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace PhysicsKit
{
namespace
{
// Callers pass header + 1, so the sum covers version, counts and payload but not the magic, which
// the reader compares by itself.
uint32_t Checksum(const uint32_t* header, const std::vector<uint8_t>& payload)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(header), 3 * sizeof(uint32_t));
    crc = crc32(crc, payload.data(), uInt(payload.size()));
    return uint32_t(crc);
}

bool FailRead(ErrorOutput* output, const char* message)
{
    KELTO_KIT_ERROR(output, ErrorCode::kBadStream, message);
    return false;
}
} // namespace

bool ReadCookedMesh(Stream& stream, uint32_t magic, CookedMeshData& data, ErrorOutput* output)
{
    uint32_t found = 0;
    return ReadCookedMesh(stream, magic, magic, found, data, output);
}

bool ReadCookedMesh(Stream& stream, uint32_t magic, uint32_t alternateMagic, uint32_t& foundMagic,
                    CookedMeshData& data, ErrorOutput* output)
{
    uint32_t header[4];
    if (!stream.readBuffer(header, sizeof(header)))
        return FailRead(output, "cooked mesh: truncated header");
    if (header[0] != magic && header[0] != alternateMagic)
        return FailRead(output, magic == kCookedTriangleMagic ? "cooked mesh: not a cooked triangle mesh"
                                : magic == kCookedConvexMagic ? "cooked mesh: not a cooked convex mesh"
                                                              : "cooked mesh: not a cooked cloth mesh");
    // Set before the remaining checks, so it may hold a value even when the read fails later.
    foundMagic = header[0];
    if (header[1] != kCookedVersion)
        return FailRead(output, "cooked mesh: unknown version");
    const uint32_t vertexCount = header[2];
    const uint32_t triangleCount = header[3];
    // Taken from the requested magic, not the found one. A closed solid needs at least a
    // tetrahedron: 4 vertices and 4 triangles.
    const bool convex = magic == kCookedConvexMagic;
    if (vertexCount < (convex ? 4u : 3u) || vertexCount > kMaxCookedVertices ||
        triangleCount < (convex ? 4u : 1u) || triangleCount > kMaxCookedTriangles)
        return FailRead(output, "cooked mesh: vertex or triangle count out of range");

    // Read in chunks, so that a header claiming much more than the stream
    // holds costs no more memory than the stream does.
    const size_t vertexBytes = size_t(vertexCount) * 12;
    // Four vertices and four triangles make 48 + 48 = 96 bytes. At the upper bounds this is about
    // 75 million, so the 32-bit sizes given to zlib cannot overflow.
    const size_t payloadBytes = vertexBytes + size_t(triangleCount) * 12;
    constexpr size_t kChunk = 64 * 1024;
    std::vector<uint8_t> payload;
    while (payload.size() < payloadBytes)
    {
        // The last chunk is cut to what remains: 100,000 bytes are read as 65,536 and then 34,464.
        const size_t chunk = std::min(kChunk, payloadBytes - payload.size());
        const size_t start = payload.size();
        payload.resize(start + chunk);
        if (!stream.readBuffer(payload.data() + start, uint32_t(chunk)))
            return FailRead(output, "cooked mesh: truncated data");
    }
    uint32_t storedChecksum = 0;
    if (!stream.readBuffer(&storedChecksum, 4))
        return FailRead(output, "cooked mesh: truncated data");
    if (storedChecksum != Checksum(header + 1, payload))
        return FailRead(output, "cooked mesh: checksum mismatch");

    // Failures above leave data untouched; those below leave it filled with rejected values, so a
    // caller must discard it on false.
    data.vertices.resize(vertexCount);
    std::memcpy(data.vertices.data(), payload.data(), vertexBytes);
    data.triangles.resize(size_t(triangleCount) * 3);
    std::memcpy(data.triangles.data(), payload.data() + vertexBytes, data.triangles.size() * 4);
    for (const Vec3& vertex : data.vertices)
    {
        if (!IsFinite(vertex))
            return FailRead(output, "cooked mesh: non-finite vertex");
    }
    for (uint32_t index : data.triangles)
    {
        // Later code looks vertices up by these indices without a check of its own, so this test
        // is what keeps those lookups in range.
        if (index >= vertexCount)
            return FailRead(output, "cooked mesh: index out of range");
    }
    return true;
}

// The triangle list must hold whole triples. The header rounds the count down while the payload
// keeps every index, so with a partial triple the reader would look for the checksum in the wrong
// place.
void WriteCookedMesh(Stream& stream, uint32_t magic, const std::vector<Vec3>& vertices,
                     const std::vector<uint32_t>& triangles)
{
    const uint32_t header[4] = {magic, kCookedVersion, uint32_t(vertices.size()), uint32_t(triangles.size() / 3)};
    std::vector<uint8_t> payload(vertices.size() * 12 + triangles.size() * 4);
    std::memcpy(payload.data(), vertices.data(), vertices.size() * 12);
    std::memcpy(payload.data() + vertices.size() * 12, triangles.data(), triangles.size() * 4);
    const uint32_t checksum = Checksum(header + 1, payload);
    stream.storeBuffer(header, sizeof(header));
    stream.storeBuffer(payload.data(), uint32_t(payload.size()));
    stream.storeBuffer(&checksum, sizeof(checksum));
}

SolidMassProperties ComputeSolidMassProperties(const Vec3* vertices, const uint32_t* triangles, uint32_t triangleCount)
{
    // Signed tetrahedra from a reference point to every triangle; second
    // moments through the covariance of the canonical tetrahedron.
    SolidMassProperties result;
    if (triangleCount == 0)
        return result;
    // For a closed surface the sums do not depend on the reference point; a vertex of the mesh
    // keeps the products small when the mesh lies far from the origin.
    const btVector3 reference = ToBt(vertices[triangles[0]]);
    double volume6 = 0;
    btVector3 moment(0, 0, 0);
    double covariance[3][3] = {};
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const btVector3 a = ToBt(vertices[triangles[3 * t]]) - reference;
        const btVector3 b = ToBt(vertices[triangles[3 * t + 1]]) - reference;
        const btVector3 c = ToBt(vertices[triangles[3 * t + 2]]) - reference;
        // Six times the signed volume of the tetrahedron. Parts outside the solid are counted with
        // opposite signs by different triangles and cancel out.
        const double det = double(a.dot(b.cross(c)));
        volume6 += det;
        // A tetrahedron's centroid is (a + b + c) / 4 from the reference; the division by 4 waits
        // until the total is known.
        moment += (a + b + c) * btScalar(det);
        const btVector3 columns[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                // A · [[2,1,1],[1,2,1],[1,1,2]] · Aᵀ / 120, scaled by det.
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                {
                    for (int l = 0; l < 3; ++l)
                        sum += double(columns[k][i]) * double(columns[l][j]) * (k == l ? 2.0 : 1.0);
                }
                covariance[i][j] += det * sum / 120.0;
            }
        }
    }
    const double volume = volume6 / 6.0;
    // Inward winding gives a negative volume and a flat mesh zero; written this way the test also
    // catches NaN. The result then keeps volume 0, which createConvexMesh refuses.
    if (!(volume > 0))
        return result;
    const btVector3 center = moment / btScalar(volume6 * 4.0);
    result.volume = float(volume);
    result.center = reference + center;
    // Covariance about the centre, then the inertia tensor.
    double shifted[3][3];
    for (int i = 0; i < 3; ++i)
    {
        // Parallel-axis shift. For the tetrahedron with unit legs along the axes and its first
        // vertex at the corner, volume is 1/6 and centre 1/4, so a diagonal entry goes from 1/60
        // to 1/60 - 1/96 = 1/160.
        for (int j = 0; j < 3; ++j)
            shifted[i][j] = covariance[i][j] - volume * double(center[i]) * double(center[j]);
    }
    const double trace = shifted[0][0] + shifted[1][1] + shifted[2][2];
    for (int i = 0; i < 3; ++i)
    {
        // Inertia is trace minus covariance: in the same example 3/160 - 1/160 = 1/80 on the
        // diagonal.
        for (int j = 0; j < 3; ++j)
            result.inertia[i][j] = btScalar((i == j ? trace : 0.0) - shifted[i][j]);
    }
    return result;
}

// Bullet keeps pointers into m_Vertices and m_Triangles instead of copying them, so neither vector
// may be resized or reallocated while the mesh lives.
TriangleMeshImpl::TriangleMeshImpl(SdkImpl& sdk, CookedMeshData&& data) : CookedMesh(sdk, std::move(data))
{
    btIndexedMesh part;
    part.m_numTriangles = int(m_Triangles.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Triangles.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = int(m_Vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Vertices.data());
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    m_Array = std::make_unique<btTriangleIndexVertexArray>();
    m_Array->addIndexedMesh(part, PHY_INTEGER);
    // The tree refers to m_Array, which is declared before m_Bvh and so is destroyed after it. The
    // flags ask for quantized bounds and for the tree to be built now.
    m_Bvh = std::make_unique<btBvhTriangleMeshShape>(m_Array.get(), true, true);
}

// Defined here because the header only forward-declares the Bullet types that the unique pointers
// delete.
TriangleMeshImpl::~TriangleMeshImpl() = default;

void TriangleMeshImpl::RemoveReference()
{
    // Freeing destroys this object, so nothing may touch a member afterwards.
    if (DropReference())
        m_Sdk.FreeTriangleMesh(*this);
}

ConvexMeshImpl::ConvexMeshImpl(SdkImpl& sdk, CookedMeshData&& data, const SolidMassProperties& mass)
    : CookedMesh(sdk, std::move(data)), m_Mass(mass)
{
    m_Planes.reserve(m_Triangles.size() / 3);
    for (size_t t = 0; t < m_Triangles.size(); t += 3)
    {
        const btVector3 a = ToBt(m_Vertices[m_Triangles[t]]);
        btVector3 normal = (ToBt(m_Vertices[m_Triangles[t + 1]]) - a).cross(ToBt(m_Vertices[m_Triangles[t + 2]]) - a);
        const btScalar length = normal.length();
        // A triangle without area gets a zero plane, which evaluates to 0 for every point and so
        // excludes none in Contains.
        normal = length > 0 ? normal / length : btVector3(0, 0, 0);
        m_Planes.emplace_back(normal.x(), normal.y(), normal.z(), -normal.dot(a));
    }
}

ConvexMeshImpl::~ConvexMeshImpl() = default;

void ConvexMeshImpl::RemoveReference()
{
    if (DropReference())
        m_Sdk.FreeConvexMesh(*this);
}

bool ConvexMeshImpl::Contains(const btVector3& point) const
{
    for (const btVector4& plane : m_Planes)
    {
        // The surface counts as inside. A top face at z = 2 is stored as (0, 0, 1, -2): z = 3
        // gives 1 and is outside, z = 2 gives 0 and is not.
        if (btVector3(plane.x(), plane.y(), plane.z()).dot(point) + plane.w() > 0)
            return false;
    }
    return true;
}
} // namespace PhysicsKit
