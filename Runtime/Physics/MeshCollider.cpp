/*
 * Builds a collision shape from a mesh and decides each time whether to borrow the cooked data
 * kept in the mesh or to have a private copy cooked. Create is the centre: mesh, scale and flag
 * changes lead to it, and it passes the chosen data to CreateShapeFromKitMesh. Cleanup undoes
 * this, and m_SharedKitMesh, set at creation, tells it whether the data must be released as well.
 * The instance id recorded by Create lets later calls see whether the mesh reference has changed.
 */
#include "Runtime/Physics/MeshCollider.h"

#include "Runtime/Physics/Physics_Local.h"

#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include "Platform/PhysicsKit/Shape.h"

KELTO_IMPLEMENT_OBJECT(MeshCollider)

namespace
{
constexpr uint32_t kSmoothSphereCollisions = 0x1;

Matrix4x4f ToMatrix4(const Matrix3x3f& m)
{
    Matrix4x4f out = Matrix4x4f::Identity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) = m.Get(row, column);
    return out;
}
} // namespace

MeshCollider::MeshCollider(MemLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

MeshCollider::~MeshCollider()
{
    m_MeshUserNode.Unlink();
    Cleanup();
}

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &MemberMessageHandler<&MeshCollider::OnMeshDeleted>, 0);
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

void MeshCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && m_Mesh.IsNull())
    {
        if (MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
        {
            const PPtr<Mesh> mesh = filter->GetSharedMesh();
            const bool changed = mesh != m_Mesh;
            m_Mesh = mesh;
            if (changed && gameObject->IsActiveInHierarchy())
                Create(nullptr);
        }
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::AwakeAfterLoad(AwakeMode mode)
{
    // Loaded fields may no longer match the live shape, so the shape's own kind and flags are
    // compared with them.
    if (m_Shape)
    {
        if (m_Convex != (m_Shape->isConvexMesh() != nullptr))
            Create(nullptr);
        // Tested again because Create may have ended without a shape, for example when the mesh
        // reference is empty.
        if (m_Shape)
        {
            const PhysicsKit::ConvexShape* convex = m_Shape->isConvexMesh();
            const PhysicsKit::TriangleMeshShape* triangles = m_Shape->isTriangleMesh();
            const uint32_t flags = convex ? convex->getMeshFlags() : triangles ? triangles->getMeshFlags() : 0;
            if (((flags & kSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
                Create(nullptr);
        }
        // m_Mesh already holds the loaded reference, so the comparison that matters is inside
        // SetSharedMesh, against the id of the mesh last built from.
        SetSharedMesh(m_Mesh);
    }
    Super::AwakeAfterLoad(mode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_MeshInstanceID)
        return;
    m_Mesh = mesh;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && gameObject->IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::Create(Rigidbody* ignore)
{
    // The old shape goes first, while m_SharedKitMesh still describes it; with the flag already
    // overwritten, Cleanup could release a borrowed mesh or keep a private one.
    if (m_Shape)
        Cleanup();
    Mesh* mesh = m_Mesh.Dereference();
    if (!mesh)
    {
        m_MeshInstanceID = 0;
        return;
    }
    // Recorded before the checks that can give up, so setting the same empty mesh again does not
    // start another attempt.
    m_MeshInstanceID = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;

    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    Transform& transform = *gameObject->GetTransform();
    Vector3f position;
    Quaternionf rotation;
    const uint8_t transformType = transform.GetPositionAndRotationWithTransformType(position, rotation);
    void* kitMesh = nullptr;
    // The shared mesh takes no account of this transform's scale, so only an unscaled collider can
    // borrow it. One scaled to (2, 1, 1) passes that scale to the cooking call and gets its own
    // mesh.
    if (transformType != Transform::kNoScale || mesh->GetCollisionShapes().IsDirty())
    {
        m_SharedKitMesh = false;
        if (IPhysics* physics = GetPhysicsModule())
            kitMesh = physics->CreateKitMesh(*mesh, m_Convex, ToMatrix4(transform.GetWorldScale()), transformType);
    }
    else
    {
        m_SharedKitMesh = true;
        kitMesh = m_Convex ? mesh->GetCollisionConvexMesh() : mesh->GetCollisionTriangleMesh();
    }
    if (!kitMesh)
        return;
    m_MeshUserNode.Unlink();
    mesh->AddObjectUser(m_MeshUserNode);
    CreateShapeFromKitMesh(kitMesh, ignore);
    // Cleanup releases a kit mesh only through a shape, so a private mesh that got no shape has to
    // be released here.
    if (!m_Shape && !m_SharedKitMesh)
        ReleasePrivateKitMesh(kitMesh, m_Convex);
}

void MeshCollider::CreateShapeFromKitMesh(void* kitMesh, Rigidbody* ignore)
{
    if (!kitMesh)
        return;
    const uint32_t flags = m_SmoothSphereCollisions ? kSmoothSphereCollisions : 0;
    if (m_Convex)
    {
        PhysicsKit::ConvexShapeDesc desc;
        desc.meshData = static_cast<PhysicsKit::ConvexMesh*>(kitMesh);
        desc.meshFlags = flags;
        FinalizeCreate(desc, true, ignore);
    }
    else
    {
        PhysicsKit::TriangleMeshShapeDesc desc;
        desc.meshData = static_cast<PhysicsKit::TriangleMesh*>(kitMesh);
        desc.meshFlags = flags;
        FinalizeCreate(desc, true, ignore);
    }
}

void* MeshCollider::ShapeKitMesh() const
{
    if (!m_Shape)
        return nullptr;
    if (PhysicsKit::ConvexShape* convex = m_Shape->isConvexMesh())
        return &convex->getConvexMesh();
    if (PhysicsKit::TriangleMeshShape* triangles = m_Shape->isTriangleMesh())
        return &triangles->getTriangleMesh();
    return nullptr;
}

void MeshCollider::ReleasePrivateKitMesh(void* kitMesh, bool convex)
{
    IPhysics* physics = GetPhysicsModule();
    if (!physics || !kitMesh)
        return;
    if (convex)
        physics->ReleaseConvexMesh(kitMesh);
    else
        physics->ReleaseTriangleMesh(kitMesh);
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.Unlink();
    if (!m_Shape)
        return;
    // Kind and mesh are read from the shape before the base class drops it. m_Convex may have been
    // changed since creation and would then select the wrong release call.
    const bool convex = m_Shape->isConvexMesh() != nullptr;
    void* kitMesh = ShapeKitMesh();
    Collider::Cleanup();
    if (!m_SharedKitMesh)
        ReleasePrivateKitMesh(kitMesh, convex);
}

void MeshCollider::ReCreate()
{
    if (!m_Shape)
        return;
    void* kitMesh = ShapeKitMesh();
    // Calls the base version because this class's Cleanup would unlink from the mesh and release a
    // private kit mesh that the next step still needs.
    Collider::Cleanup();
    CreateShapeFromKitMesh(kitMesh, nullptr);
}

void MeshCollider::ScaleChanged() { Create(nullptr); }

void MeshCollider::TransformChanged(int32_t mask)
{
    Collider::TransformChanged(mask);
    if (!m_Shape)
    {
        // With no shape there is no pose to update; an active collider uses the change to try
        // building one.
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    // The centre bit is the primitives' own: a mesh collider has no centre.
    UpdatePoseAfterTransformChange(mask & ~kCenterChanged);
}

void MeshCollider::OnMeshDeleted(MessageData&) { Cleanup(); }

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(MeshCollider)
