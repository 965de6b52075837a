#pragma once
// Cooked meshes as the kit holds them, and the reader of the cooked format.
// Kit-internal.

#include "Platform/PhysicsKit/Cooking.h"

#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btVector3.h>

#include <memory>
#include <vector>

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace PhysicsKit
{
class SdkImpl;

constexpr uint32_t kCookedTriangleMagic = 0x4952544B; // "KTRI" in memory
constexpr uint32_t kCookedConvexMagic = 0x5856434B;   // "KCVX"
constexpr uint32_t kCookedVersion = 1;
// Bounds of what a reader accepts (16-bit meshes are far smaller).
constexpr uint32_t kMaxCookedVertices = 1u << 21;
constexpr uint32_t kMaxCookedTriangles = 1u << 22;

// Vertices and triangles of a cooked record, checked.
struct CookedMeshData
{
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
};

// Reads one record of the given magic; false (with a kBadStream error)
// for anything that is not a whole, valid record.
bool ReadCookedMesh(Stream& stream, uint32_t magic, CookedMeshData& data, ErrorOutput* output);
// Writes one record.
void WriteCookedMesh(Stream& stream, uint32_t magic, const std::vector<Vec3>& vertices,
                     const std::vector<uint32_t>& triangles);

// Volume, centre and inertia about the centre (mesh axes) of a closed,
// outward-wound triangle surface at density 1.
struct SolidMassProperties
{
    float volume = 0;
    btVector3 center{0, 0, 0};
    btMatrix3x3 inertia = btMatrix3x3::getIdentity();
};
SolidMassProperties ComputeSolidMassProperties(const Vec3* vertices, const uint32_t* triangles, uint32_t triangleCount);

class TriangleMeshImpl final : public TriangleMesh
{
public:
    TriangleMeshImpl(SdkImpl& sdk, CookedMeshData&& data);
    ~TriangleMeshImpl() override;

    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    const Vec3* getVertices() const override { return m_Vertices.data(); }
    const uint32_t* getTriangles() const override { return m_Triangles.data(); }
    uint32_t getReferenceCount() const override { return m_References; }

    btBvhTriangleMeshShape& GetBvhShape() const { return *m_Bvh; }
    void AddReference() { ++m_References; }
    void RemoveReference();
    // Released by its owner: freed once no shape uses it.
    bool MarkReleased();

private:
    SdkImpl& m_Sdk;
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    std::unique_ptr<btTriangleIndexVertexArray> m_Array;
    std::unique_ptr<btBvhTriangleMeshShape> m_Bvh;
    uint32_t m_References = 0;
    bool m_Released = false;
};

class ConvexMeshImpl final : public ConvexMesh
{
public:
    ConvexMeshImpl(SdkImpl& sdk, CookedMeshData&& data, const SolidMassProperties& mass);
    ~ConvexMeshImpl() override;

    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    const Vec3* getVertices() const override { return m_Vertices.data(); }
    const uint32_t* getTriangles() const override { return m_Triangles.data(); }
    uint32_t getReferenceCount() const override { return m_References; }
    float getVolume() const override { return m_Mass.volume; }
    Vec3 getCenterOfMass() const override { return Vec3{m_Mass.center.x(), m_Mass.center.y(), m_Mass.center.z()}; }

    const SolidMassProperties& GetMassProperties() const { return m_Mass; }
    // Outward unit normal and plane offset of each hull triangle.
    const std::vector<btVector4>& GetPlanes() const { return m_Planes; }
    void AddReference() { ++m_References; }
    void RemoveReference();
    bool MarkReleased();

private:
    SdkImpl& m_Sdk;
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    std::vector<btVector4> m_Planes;
    SolidMassProperties m_Mass;
    uint32_t m_References = 0;
    bool m_Released = false;
};
} // namespace PhysicsKit
