/*
 * Puts the physics code behind the engine's IPhysics interface, mostly by forwarding to bodies,
 * colliders and the mesh cooker. A kit mesh is made in two stages: cooking fills a memory stream,
 * and the SDK then builds the mesh from that stream. The module object, the SDK pointer and the
 * error stream are file-level state with separate lifetimes, so the module can exist while no SDK
 * is set; mesh creation then gives null and mesh release does nothing.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Physics/SkinnedCloth.h"

#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Memory/Memory.h"

#include "Platform/PhysicsKit/PhysicsSdk.h"

#include <atomic>

namespace
{
// Cooked data of one mesh rarely needs more to start with.
constexpr uint32_t kCookingStreamCapacity = 4096;

// Atomic because cooking may run off the main thread. The release store paired with the acquire
// load lets a thread that sees the pointer also see the setup done before it was stored.
std::atomic<PhysicsKit::Sdk*> s_Sdk{nullptr};
// One stream shared by every cooking call here and handed out by GetPhysicsErrorStream; it does
// not depend on the module object being created.
ErrorStream s_ErrorStream;

void NotBuilt(const char* operation)
{
    ErrorString(std::string(operation) + " is not built yet");
}

class PhysicsModule final : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override
    {
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) override
    {
        state = RigidbodyState{body.GetPosition(), body.GetRotation(), body.GetVelocity(), body.GetAngularVelocity()};
    }
    Vector3f GetVelocity(Kelto::Component& body) override
    {
        // Any component may be passed in; one that is not a Rigidbody reports zero velocity.
        auto* rigidbody = dynamic_cast<Rigidbody*>(&body);
        return rigidbody ? rigidbody->GetVelocity() : Vector3f(0, 0, 0);
    }
    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    }

    // The result loses its type, so the caller must remember convex and hand the mesh to the
    // matching release method, where the cast back is unchecked.
    void* CreateMeshFromStream(bool convex, MemoryStream& stream) override
    {
        PhysicsKit::Sdk* sdk = GetPhysicsSDK();
        if (!sdk)
            return nullptr;
        if (convex)
            return sdk->createConvexMesh(stream);
        return sdk->createTriangleMesh(stream);
    }
    void ReleaseTriangleMesh(void* mesh) override
    {
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK(); sdk && mesh)
            sdk->releaseTriangleMesh(*static_cast<PhysicsKit::TriangleMesh*>(mesh));
    }
    void ReleaseConvexMesh(void* mesh) override
    {
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK(); sdk && mesh)
            sdk->releaseConvexMesh(*static_cast<PhysicsKit::ConvexMesh*>(mesh));
    }

    void SetCapsuleHeight(Collider& capsule, float height) override
    {
        // The class id is checked before the downcast; for any other collider the call does
        // nothing.
        if (capsule.GetClassID() == CapsuleCollider::kClassID)
            static_cast<CapsuleCollider&>(capsule).SetHeight(height);
    }
    System::Object* ConvertCollision(void* collisionRecord) override
    {
        // The pointer must be the CollisionRecord from the collision message being delivered, with
        // its swapped flag still set for the receiver.
        return collisionRecord ? ConvertCollisionToScript(*static_cast<const CollisionRecord*>(collisionRecord))
                               : nullptr;
    }
    PPtr<PhysicMaterial> GetColliderMaterial(Collider& collider) override { return collider.GetMaterial(); }
    PPtr<Mesh> GetMeshColliderMesh(MeshCollider& collider) override { return collider.GetSharedMesh(); }

    bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags,
                  MemoryStream& stream) override
    {
        return ExtractAndCookMesh(mesh, convex, transform, transformFlags, stream, &s_ErrorStream);
    }
    void* CreateKitMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags) override
    {
        MemoryStream stream(kCookingStreamCapacity);
        // A failed cook ends here, before the SDK is asked to build anything. The stream is
        // temporary and is freed on either path.
        if (!CookMesh(mesh, convex, transform, transformFlags, stream))
            return nullptr;
        return CreateMeshFromStream(convex, stream);
    }
    MemoryStream* CookMeshToStream(Mesh& mesh, bool convex) override
    {
        // The caller owns this stream and gives it back through DeleteStream, which frees it under
        // the same memory label. The identity matrix keeps the cooked data in the mesh's own
        // space.
        MemoryStream* stream = KELTO_NEW(MemoryStream, kMemPhysics)(kCookingStreamCapacity);
        CookMesh(mesh, convex, Matrix4x4f::Identity(), 0, *stream);
        return stream;
    }
    void DeleteStream(MemoryStream* stream) override
    {
        if (stream)
            KELTO_DELETE(stream, kMemPhysics);
    }

    void ReleaseHeightField(void*) override { NotBuilt("PhysicsModule::ReleaseHeightField"); }
    void* CreateHeightField(const HeightFieldDescription&) override
    {
        NotBuilt("PhysicsModule::CreateHeightField");
        return nullptr;
    }
    void SetSkinnedClothVertices(Kelto::SkinnedCloth& cloth, const void* positions, const void* normals,
                                 const void* tangents, int32_t stride) override
    {
        cloth.SetSkinnedVertices(positions, normals, tangents, stride);
    }
};

PhysicsModule* s_Module = nullptr;
} // namespace

void CreatePhysicsModule()
{
    if (s_Module)
        return;
    s_Module = KELTO_NEW(PhysicsModule, kMemPhysics)();
    SetPhysicsModule(s_Module);
}

void ReleasePhysicsModule()
{
    if (!s_Module)
        return;
    // Unregistered before the delete so that the registry does not hold a freed module. Clearing
    // s_Module afterwards lets CreatePhysicsModule build a new one.
    SetPhysicsModule(nullptr);
    KELTO_DELETE(s_Module, kMemPhysics);
    s_Module = nullptr;
}

PhysicsKit::Sdk* GetPhysicsSDK() { return s_Sdk.load(std::memory_order_acquire); }
// Only swaps the pointer: the previous SDK is not released, and a thread that has already loaded
// it goes on using it.
void SetPhysicsSDK(PhysicsKit::Sdk* sdk) { s_Sdk.store(sdk, std::memory_order_release); }
PhysicsKit::ErrorOutput& GetPhysicsErrorStream() { return s_ErrorStream; }
