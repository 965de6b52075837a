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
// The same for a record of either magic (foundMagic tells which).
bool ReadCookedMesh(Stream& stream, uint32_t magic, uint32_t alternateMagic, uint32_t& foundMagic,
                    CookedMeshData& data, ErrorOutput* output);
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

// What both kinds of cooked mesh hold: the checked data and the count of
// the shapes that use it.
template<class Interface>
class CookedMesh : public Interface
{
public:
    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    const Vec3* getVertices() const override { return m_Vertices.data(); }
    const uint32_t* getTriangles() const override { return m_Triangles.data(); }
    uint32_t getReferenceCount() const override { return m_References; }

    void AddReference() { ++m_References; }
    // Released by its owner: true when no shape uses it, so it goes now;
    // otherwise it goes with the last shape (RemoveReference).
    bool MarkReleased()
    {
        m_Released = true;
        return m_References == 0;
    }

protected:
    CookedMesh(SdkImpl& sdk, CookedMeshData&& data)
        : m_Sdk(sdk), m_Vertices(std::move(data.vertices)), m_Triangles(std::move(data.triangles))
    {
    }
    // True when this was the last shape of a released mesh.
    bool DropReference() { return --m_References == 0 && m_Released; }

    SdkImpl& m_Sdk;
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Triangles;

private:
    uint32_t m_References = 0;
    bool m_Released = false;
};

class TriangleMeshImpl final : public CookedMesh<TriangleMesh>
{
public:
    TriangleMeshImpl(SdkImpl& sdk, CookedMeshData&& data);
    ~TriangleMeshImpl() override;

    btBvhTriangleMeshShape& GetBvhShape() const { return *m_Bvh; }
    void RemoveReference();

private:
    std::unique_ptr<btTriangleIndexVertexArray> m_Array;
    std::unique_ptr<btBvhTriangleMeshShape> m_Bvh;
};

class ConvexMeshImpl final : public CookedMesh<ConvexMesh>
{
public:
    ConvexMeshImpl(SdkImpl& sdk, CookedMeshData&& data, const SolidMassProperties& mass);
    ~ConvexMeshImpl() override;

    float getVolume() const override { return m_Mass.volume; }
    Vec3 getCenterOfMass() const override { return Vec3{m_Mass.center.x(), m_Mass.center.y(), m_Mass.center.z()}; }

    const SolidMassProperties& GetMassProperties() const { return m_Mass; }
    // Outward unit normal and plane offset of each hull triangle.
    const std::vector<btVector4>& GetPlanes() const { return m_Planes; }
    // Whether a point lies inside every hull plane.
    bool Contains(const btVector3& point) const;
    void RemoveReference();

private:
    std::vector<btVector4> m_Planes;
    SolidMassProperties m_Mass;
};
} // namespace PhysicsKit
