#pragma once
// Cloth: a triangle mesh of particles simulated by the kit's own position-
// based solver inside a scene's step. Edges keep their rest length
// (stretching stiffness), opposite vertices of neighbouring triangles keep
// theirs (bending), closed meshes keep pressure × their rest volume. Each
// particle is a sphere of the cloth's thickness that collides with the
// scene's shapes through Bullet contact queries (the cloth's collision group
// against the shapes' groups), optionally pushing bodies back (two-way), and
// may be attached to shapes. A tearable cloth splits a vertex whose edge is
// stretched beyond tear factor × its rest length, while the receive buffers
// have room. A cloth that stays slower than its sleep velocity for its wake
// counter falls asleep and is no longer stepped.
//
// Results: after every step that moved it, the cloth writes its positions,
// normals, triangle indices and parent indices (per vertex, the vertex it
// was split from; itself for the original ones) and their counts into the
// caller's receive buffers (MeshData). Vertices and triangles only grow by
// tearing and never beyond the buffers' maxima.
//
// Skinned cloth: per-particle constrain positions, normals and coefficients
// keep each particle within maxDistance of its constrain position (0 pins
// it) and outside a sphere of collisionSphereRadius behind it along the
// constrain normal.
//
// Thread: as its scene (Scene.h). A cloth scene without actors can be
// stepped on a worker while other scenes step elsewhere.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

namespace PhysicsKit
{
class Cloth;
class ClothMesh;
class Stream;

enum ClothFlag : uint32_t
{
    kClothPressure = 0x1,
    kClothStatic = 0x2,            // not moved by the step
    kClothDisableCollision = 0x4,  // no contact queries against the scene
    kClothSelfCollision = 0x8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoway = 0x200,
    kClothTearable = 0x1000,
};

// Cloth-mesh description flags.
enum ClothMeshFlag : uint32_t
{
    kClothMesh16BitIndices = 0x2,  // triangles are uint16 (else uint32)
    kClothMeshTearable = 0x100,    // cloths made from it may tear
};

// Receive-buffer flags.
enum MeshDataFlag : uint32_t
{
    kMeshData16BitIndices = 0x1,  // indices and parent indices written as uint16 (else uint32)
};

// Attachment flags.
enum ClothAttachmentFlag : uint32_t
{
    kClothAttachmentTwoway = 0x1,    // the shape's body feels the cloth
    kClothAttachmentTearable = 0x2,  // released when pulled beyond the attachment tear factor
};

struct ClothMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;     // 3 floats each
    const void* triangles = nullptr;  // 3 indices each
    uint32_t flags = 0;               // ClothMeshFlag bits
    float weldingDistance = 0;        // stored; vertices are never welded
};

// False (with a kCookingFailed error) for an empty or malformed description,
// indices out of range or non-finite points.
bool cookClothMesh(const ClothMeshDesc& desc, Stream& stream, ErrorOutput* output);

class ClothMesh
{
public:
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual bool isTearable() const = 0;
    virtual uint32_t getReferenceCount() const = 0;  // cloths using it

protected:
    virtual ~ClothMesh() = default;
};

// Where the cloth writes its results (any pointer may be null: that part
// is not written). Strides in bytes.
struct MeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 12;
    uint32_t verticesNormalByteStride = 12;
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 4;  // one index
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 4;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0;  // MeshDataFlag bits
};

struct ClothDesc
{
    ClothMesh* clothMesh = nullptr;
    Pose globalPose;                    // mesh points are moved by it at creation
    float thickness = 0.01f;            // > 0
    float selfCollisionThickness = 0.01f;
    float density = 1.0f;               // mass per unit area, > 0
    float bendingStiffness = 1.0f;      // 0..1
    float stretchingStiffness = 1.0f;   // (0, 1]
    float dampingCoefficient = 0.5f;    // 0..1
    float friction = 0.5f;              // 0..1
    float pressure = 1.0f;              // >= 0; × rest volume
    float tearFactor = 1.5f;            // > 1
    float collisionResponseCoefficient = 0.2f;   // >= 0
    float attachmentResponseCoefficient = 0.2f;  // 0..1
    float attachmentTearFactor = 1.5f;  // > 1
    uint32_t solverIterations = 5;      // >= 1
    Vec3 externalAcceleration;
    float wakeUpCounter = 0.4f;         // seconds below the sleep velocity before sleeping
    float sleepLinearVelocity = 0.1f;   // metres per second
    uint16_t collisionGroup = 0;        // 0..31
    uint32_t flags = kClothGravity;     // ClothFlag bits
    MeshData meshData;
    void* userData = nullptr;
};

// A constrained particle's limits (skinned cloth); 16 bytes.
struct ClothConstrainCoefficients
{
    float maxDistance = 0;
    float maxDistanceBias = 0;         // -1..1: shifts the allowed sphere along the normal by bias × maxDistance
    float collisionSphereRadius = 0;
    float collisionSphereDistance = 0;
};

class Cloth
{
public:
    virtual Scene& getScene() const = 0;
    virtual ClothMesh& getClothMesh() const = 0;

    virtual void setFlags(uint32_t flags) = 0;
    virtual uint32_t getFlags() const = 0;
    // Each setter ignores a value out of its range (kit error).
    virtual void setThickness(float value) = 0;
    virtual float getThickness() const = 0;
    virtual void setSelfCollisionThickness(float value) = 0;
    virtual float getSelfCollisionThickness() const = 0;
    virtual void setBendingStiffness(float value) = 0;
    virtual float getBendingStiffness() const = 0;
    virtual void setStretchingStiffness(float value) = 0;
    virtual float getStretchingStiffness() const = 0;
    virtual void setDampingCoefficient(float value) = 0;
    virtual float getDampingCoefficient() const = 0;
    virtual void setFriction(float value) = 0;
    virtual float getFriction() const = 0;
    virtual void setPressure(float value) = 0;
    virtual float getPressure() const = 0;
    virtual void setTearFactor(float value) = 0;
    virtual float getTearFactor() const = 0;
    virtual void setAttachmentTearFactor(float value) = 0;
    virtual float getAttachmentTearFactor() const = 0;
    virtual void setCollisionResponseCoefficient(float value) = 0;
    virtual float getCollisionResponseCoefficient() const = 0;
    virtual void setAttachmentResponseCoefficient(float value) = 0;
    virtual float getAttachmentResponseCoefficient() const = 0;
    virtual float getDensity() const = 0;
    virtual void setSolverIterations(uint32_t count) = 0;
    virtual uint32_t getSolverIterations() const = 0;
    virtual void setGroup(uint16_t group) = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void setExternalAcceleration(const Vec3& acceleration) = 0;
    virtual Vec3 getExternalAcceleration() const = 0;

    virtual bool isSleeping() const = 0;
    virtual void putToSleep() = 0;
    // counter: seconds it stays awake at least.
    virtual void wakeUp(float counter) = 0;

    virtual uint32_t getNumberOfParticles() const = 0;
    virtual Vec3 getPosition(uint32_t particle) const = 0;
    virtual Vec3 getVelocity(uint32_t particle) const = 0;
    // count positions (the particle count), strided; velocities become 0.
    virtual void setPositions(const void* positions, uint32_t byteStride) = 0;
    virtual void setConstrainPositions(const void* positions, uint32_t byteStride) = 0;
    virtual void setConstrainNormals(const void* normals, uint32_t byteStride) = 0;
    // ClothConstrainCoefficients per particle; null removes the constraints.
    virtual void setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t byteStride) = 0;

    // Every particle within the cloth's thickness of the shape follows it;
    // returns how many were attached.
    virtual uint32_t attachToShape(const Shape& shape, uint32_t attachmentFlags) = 0;
    virtual void attachVertexToShape(uint32_t vertex, const Shape& shape, const Vec3& localPosition,
                                     uint32_t attachmentFlags) = 0;
    virtual void attachVertexToGlobalPosition(uint32_t vertex, const Vec3& position) = 0;
    virtual void freeVertex(uint32_t vertex) = 0;
    virtual uint32_t getNbAttachedVertices() const = 0;

    void* userData = nullptr;

protected:
    virtual ~Cloth() = default;
};
} // namespace PhysicsKit
