/*
 * Holds the shared mesh and the per-cloth state that the solver steps. A ClothMeshImpl owns the
 * cooked vertices and indices and counts the cloths that use it, while a ClothImpl keeps its own
 * triangle list, because tearing rewrites it. Particle arrays run in parallel, so one index names
 * the same particle in each of them. Within a step, data flows from velocity to predicted
 * position, through the constraint solvers that edit the prediction in place, and back to velocity
 * and position. The links derive from triangles and rest positions and must be rebuilt whenever
 * the triangles change.
 */
#pragma once
// Cloth as the kit holds it: particles, the constraints built from the
// triangles, attachments and the state of the solver. Kit-internal.

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/Meshes_Local.h"

#include <LinearMath/btVector3.h>

#include <memory>
#include <vector>

namespace PhysicsKit
{
class SceneImpl;
class SdkImpl;
class ShapeImpl;

// Stored low byte first, the values spell their tags: 4B 43 4C 4F reads as KCLO.
constexpr uint32_t kCookedClothMagic = 0x4F4C434B;          // "KCLO"
constexpr uint32_t kCookedTearableClothMagic = 0x544C434B;  // "KCLT"

// Lifetime is a count plus a released mark. The mesh may go only when both hold: it was released
// and no cloth refers to it. The class never deletes itself; DropReference and MarkReleased return
// true when the caller has to do it.
class ClothMeshImpl final : public ClothMesh
{
public:
    // Takes over the arrays by move, so the caller's data is left without its vertices and
    // triangles.
    ClothMeshImpl(CookedMeshData&& data, bool tearable)
        : m_Vertices(std::move(data.vertices)), m_Triangles(std::move(data.triangles)), m_Tearable(tearable)
    {
    }
    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    // Three consecutive indices make one triangle, so 12 indices count as 4.
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    bool isTearable() const override { return m_Tearable; }
    uint32_t getReferenceCount() const override { return m_References; }

    const std::vector<Vec3>& Vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& Triangles() const { return m_Triangles; }
    void AddReference() { ++m_References; }
    // True when this was the last cloth of a released mesh.
    bool DropReference() { return --m_References == 0 && m_Released; }
    // True when no cloth uses it, so it goes now.
    bool MarkReleased()
    {
        // Marked even while cloths remain, so that the DropReference which brings the count to 0
        // can report that the mesh has to go.
        m_Released = true;
        return m_References == 0;
    }

private:
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    bool m_Tearable;
    uint32_t m_References = 0;
    bool m_Released = false;
};

// One cloth in a scene. It refers to its scene and mesh without owning them, so both must outlive
// it.
class ClothImpl final : public Cloth
{
public:
    ClothImpl(SceneImpl& scene, ClothMeshImpl& mesh, const ClothDesc& desc);
    ~ClothImpl() override;

    // --- Cloth.
    Scene& getScene() const override;
    ClothMesh& getClothMesh() const override { return m_Mesh; }
    // Replaces the whole flag word and does nothing else: a sleeping cloth stays asleep, and an
    // awake one follows the new flags from its next step.
    void setFlags(uint32_t flags) override { m_Desc.flags = flags; }
    uint32_t getFlags() const override { return m_Desc.flags; }
    void setThickness(float value) override;
    float getThickness() const override { return m_Desc.thickness; }
    void setSelfCollisionThickness(float value) override;
    float getSelfCollisionThickness() const override { return m_Desc.selfCollisionThickness; }
    void setBendingStiffness(float value) override;
    float getBendingStiffness() const override { return m_Desc.bendingStiffness; }
    void setStretchingStiffness(float value) override;
    float getStretchingStiffness() const override { return m_Desc.stretchingStiffness; }
    void setDampingCoefficient(float value) override;
    float getDampingCoefficient() const override { return m_Desc.dampingCoefficient; }
    void setFriction(float value) override;
    float getFriction() const override { return m_Desc.friction; }
    void setPressure(float value) override;
    float getPressure() const override { return m_Desc.pressure; }
    void setTearFactor(float value) override;
    float getTearFactor() const override { return m_Desc.tearFactor; }
    void setAttachmentTearFactor(float value) override;
    float getAttachmentTearFactor() const override { return m_Desc.attachmentTearFactor; }
    void setCollisionResponseCoefficient(float value) override;
    float getCollisionResponseCoefficient() const override { return m_Desc.collisionResponseCoefficient; }
    void setAttachmentResponseCoefficient(float value) override;
    float getAttachmentResponseCoefficient() const override { return m_Desc.attachmentResponseCoefficient; }
    float getDensity() const override { return m_Desc.density; }
    void setSolverIterations(uint32_t count) override;
    uint32_t getSolverIterations() const override { return m_Desc.solverIterations; }
    void setGroup(uint16_t group) override;
    uint16_t getGroup() const override { return m_Desc.collisionGroup; }
    void setExternalAcceleration(const Vec3& acceleration) override;
    Vec3 getExternalAcceleration() const override { return m_Desc.externalAcceleration; }
    bool isSleeping() const override { return m_Sleeping; }
    void putToSleep() override;
    void wakeUp(float counter) override;
    // Grows when the cloth tears, so it can exceed the vertex count of the mesh.
    uint32_t getNumberOfParticles() const override { return uint32_t(m_Position.size()); }
    Vec3 getPosition(uint32_t particle) const override;
    Vec3 getVelocity(uint32_t particle) const override;
    void setPositions(const void* positions, uint32_t byteStride) override;
    void setConstrainPositions(const void* positions, uint32_t byteStride) override;
    void setConstrainNormals(const void* normals, uint32_t byteStride) override;
    void setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t byteStride) override;
    uint32_t attachToShape(const Shape& shape, uint32_t attachmentFlags) override;
    void attachVertexToShape(uint32_t vertex, const Shape& shape, const Vec3& localPosition,
                             uint32_t attachmentFlags) override;
    void attachVertexToGlobalPosition(uint32_t vertex, const Vec3& position) override;
    void freeVertex(uint32_t vertex) override;
    uint32_t getNbAttachedVertices() const override;

    // --- Kit side.
    ClothMeshImpl& Mesh() const { return m_Mesh; }
    // One step of dt under gravity (Cloth_Solver.cpp); then the receive
    // buffers. Nothing while asleep or static.
    void Step(float dt, const btVector3& gravity);
    // A shape is going: attachments to it are dropped.
    void ForgetShape(const ShapeImpl& shape);
    void WriteReceiveBuffers() const;

private:
    // Pins one particle to a point. The shape is a borrowed pointer, which is why ForgetShape has
    // to run before a shape dies.
    struct Attachment
    {
        const ShapeImpl* shape = nullptr;  // null: a fixed world position
        btVector3 local{0, 0, 0};          // in the shape's frame, or the world position
        uint32_t flags = 0;
    };
    // A distance constraint between two particles. Stretch links follow triangle edges; bend links
    // span the two vertices opposite a shared edge.
    struct Link
    {
        uint32_t a, b;
        float rest;
    };
    // The plane a particle must stay outside of for the current step. FindContacts resets it,
    // SolveContacts adds to push, and UpdateVelocities reads push as the measure of friction.
    struct Contact
    {
        btVector3 point{0, 0, 0};
        btVector3 normal{0, 0, 0};
        const ShapeImpl* shape = nullptr;
        float push = 0;  // how far the contact pushed the particle out this step
    };

    void RebuildTopology();
    void ComputeMasses();
    float Volume() const;
    void Integrate(float dt, const btVector3& acceleration);
    void FindContacts();
    void SolveLinks(const std::vector<Link>& links, float stiffness);
    void SolvePressure();
    void SolveAttachments(float dt);
    void SolveSkinConstraints();
    void SolveContacts();
    void SolveSelfCollision();
    void UpdateVelocities(float dt);
    void Tear();
    // Returns false and changes nothing if all triangles of the vertex lie on one side. After a
    // success RebuildTopology must run, since links and masses are stale.
    bool SplitVertex(uint32_t vertex, const btVector3& direction);
    void UpdateSleep(float dt);
    btVector3 AttachmentTarget(const Attachment& attachment) const;
    // The mass as the constraints see it: 0 for a particle held in place, otherwise the value from
    // m_InverseMass.
    float InverseMass(uint32_t particle) const;

    SceneImpl& m_Scene;
    ClothMeshImpl& m_Mesh;
    // The live settings, changed by the setters, and not just a record of how the cloth was
    // created.
    ClothDesc m_Desc;
    // Where the particles stood at the end of the last step; it stays untouched while the
    // constraints work on m_Predicted.
    std::vector<btVector3> m_Position;
    std::vector<btVector3> m_Predicted;
    std::vector<btVector3> m_Velocity;
    // Source of rest lengths, areas and masses. A particle split off by tearing copies its
    // parent's entry, so the material keeps its original size.
    std::vector<btVector3> m_RestPosition;
    // From area and density alone; use InverseMass() where attachments and skin limits matter.
    std::vector<float> m_InverseMass;
    // For a particle added by tearing, the particle it was split from, which may itself have been
    // added earlier.
    std::vector<uint32_t> m_Parent;
    std::vector<uint32_t> m_Triangles;
    std::vector<Link> m_StretchLinks;
    std::vector<Link> m_BendLinks;
    std::vector<std::unique_ptr<Attachment>> m_Attachments;  // per particle; null: free
    std::vector<Contact> m_Contacts;                          // per particle; shape null: none
    // The three skin arrays are optional. Once filled they must match the particle count, so
    // SplitVertex extends them too.
    std::vector<btVector3> m_ConstrainPositions;
    std::vector<btVector3> m_ConstrainNormals;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    // Signed, as in Volume(): the winding of the triangles decides the sign.
    float m_RestVolume = 0;
    bool m_Sleeping = false;
    // Time left before a slow cloth falls asleep, in the same unit as dt.
    float m_WakeCounter = 0;
};

// An unchecked cast: the reference must really be a ClothImpl.
inline ClothImpl& ToImpl(Cloth& cloth) { return static_cast<ClothImpl&>(cloth); }
} // namespace PhysicsKit
