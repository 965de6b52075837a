/*
 * Supplies what the motion tests build on: a physics module that reports a chosen gravity, a way
 * to set one particle's motion, a vector comparison with a tolerance, and a fixture that runs the
 * engine around each test. A GravityPhysics object is in force for as long as it lives.
 * SetParticle writes to slots that exist already, so the buffer must be resized first.
 */
#pragma once
// The particle tests' fixture: the engine started with ParticleSystem
// registered, and systems made by the test-only helpers.

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Testing/ParticleSystemFixture.h"

#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include <gtest/gtest.h>

// Answers the gravity query; nothing else is asked of it here.
class GravityPhysics : public IPhysics
{
public:
    explicit GravityPhysics(const Vector3f& g) : gravity(g) { SetPhysicsModule(this); }
    // Clears the module instead of restoring an earlier one, so two of these must not overlap: the
    // end of either leaves none registered.
    ~GravityPhysics() override { SetPhysicsModule(nullptr); }

    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    // Leaves the caller's state object untouched, so whatever it held before the call remains.
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) override {}
    Vector3f GetVelocity(Kelto::Component&) override { return kVector3fZero; }
    Vector3f GetGravity() override { return gravity; }
    void* CreateMeshFromStream(bool, MemoryStream&) override { return nullptr; }
    void ReleaseTriangleMesh(void*) override {}
    void ReleaseConvexMesh(void*) override {}
    void SetCapsuleHeight(Collider&, float) override {}
    System::Object* ConvertCollision(void*) override { return nullptr; }
    PPtr<PhysicMaterial> GetColliderMaterial(Collider&) override { return PPtr<PhysicMaterial>(); }
    PPtr<Mesh> GetMeshColliderMesh(MeshCollider&) override { return PPtr<Mesh>(); }
    bool CookMesh(Mesh&, bool, const Matrix4x4f&, int32_t, MemoryStream&) override { return false; }
    void* CreateKitMesh(Mesh&, bool, const Matrix4x4f&, int32_t) override { return nullptr; }
    MemoryStream* CookMeshToStream(Mesh&, bool) override { return nullptr; }
    void DeleteStream(MemoryStream*) override {}
    void ReleaseHeightField(void*) override {}
    void* CreateHeightField(const HeightFieldDescription&) override { return nullptr; }
    void SetSkinnedClothVertices(Kelto::SkinnedCloth&, const void*, const void*, const void*, int32_t) override {}

    // Read afresh on each query, so a test may change it while the object is registered.
    Vector3f gravity;
};

// One particle's motion, with lifetime and start lifetime 4.
inline void SetParticle(ParticleBuffer& buffer, size_t i, const Vector3f& position, const Vector3f& velocity)
{
    buffer.position[i] = position;
    buffer.velocity[i] = velocity;
    buffer.animatedVelocity[i] = kVector3fZero;
    buffer.lifetime[i] = buffer.startLifetime[i] = 4.0f;
}

// Measures the length of the difference, not each axis: being off by 1e-5 on all three gives about
// 1.7e-5 and fails. A NaN fails too, since its comparison is false.
inline ::testing::AssertionResult CloseTo(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    if (Magnitude(a - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { StartParticlesEngine(); }
    void TearDown() override { StopParticlesEngine(); }
};
