/*
 * Turns a stored local size and center into a kit box and keeps that box in step with later edits.
 * Create builds the shape from the scaled half extents; after that the setters and ScaleChanged
 * rewrite it in place. Size reaches the dimensions, the body's mass and the CCD skeleton, while
 * the center reaches only the pose, through TransformChanged. Without a shape the setters just
 * store their value.
 */
#include "Runtime/Physics/BoxCollider.h"

#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/PrimitiveColliders_Local.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Platform/PhysicsKit/Shape.h"

#include <cmath>

KELTO_IMPLEMENT_OBJECT(BoxCollider)

BoxCollider::BoxCollider(MemLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
BoxCollider::~BoxCollider() = default;

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", kMetaPhysicsEditable);
    transfer.Transfer(m_Center, "m_Center");
}

void BoxCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
}

void BoxCollider::ResetFromContext()
{
    // Preloaded with a unit box for the case without bounds. Extents are half sizes, so 0.5
    // becomes a size of 1.
    Vector3f center(0, 0, 0), extents(0.5f, 0.5f, 0.5f);
    LocalBoundsOf(*this, center, extents);
    SetSize(extents * 2.0f);
    SetCenter(center);
}

void BoxCollider::AwakeAfterLoad(AwakeMode mode)
{
    // Loading writes the fields directly, past the setters, so handing each field back to its own
    // setter is what brings an existing shape up to date.
    if (m_Shape)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(mode);
}

Vector3f BoxCollider::GetScaledHalfExtents()
{
    // The absolute value keeps a mirrored scale from giving a negative extent: size 2 at scale -3
    // gives 3.
    const Vector3f scale = LossyScaleOf(*this);
    return Vector3f(std::fabs(m_Size.x * scale.x * 0.5f), std::fabs(m_Size.y * scale.y * 0.5f),
                    std::fabs(m_Size.z * scale.z * 0.5f));
}

void BoxCollider::Create(Rigidbody* ignore)
{
    if (m_Shape)
        Cleanup();
    PhysicsKit::BoxShapeDesc desc;
    desc.dimensions = ToKit(GetScaledHalfExtents());
    FinalizeCreate(desc, true, ignore);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape && m_Shape->isBox())
        m_Shape->isBox()->setDimensions(ToKit(GetScaledHalfExtents()));
    RefreshCCDSkeleton();
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // Stored before the shape is touched, because GetScaledHalfExtents reads m_Size.
    m_Size = size;
    if (!m_Shape || !m_Shape->isBox())
        return;
    m_Shape->isBox()->setDimensions(ToKit(GetScaledHalfExtents()));
    UpdateRigidbodyMass();
    RefreshCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(0x3 | kCenterChanged);
}

bool BoxCollider::GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out)
{
    return ComputeRelativePoseWithCenter(colliderTransform, bodyTransform, m_Center, out);
}

void BoxCollider::SetPoseFromTransform() { SetShapeGlobalPoseWithCenter(m_Center); }

void BoxCollider::TransformChanged(int32_t mask)
{
    Collider::TransformChanged(mask);
    UpdatePoseAfterTransformChange(mask);
}

PhysicsKit::CCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    // The vertices lie around the shape's own origin, so m_Center is not added. In a vertex index,
    // 4 means -x, 2 means +y and 1 means +z; each face takes two triangles.
    const Vector3f h = GetScaledHalfExtents() * scale;
    const Vector3f vertices[8] = {{h.x, -h.y, -h.z}, {h.x, -h.y, h.z},  {h.x, h.y, -h.z},  {h.x, h.y, h.z},
                                  {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}};
    static const uint32_t kTriangles[36] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                            4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return MakeCCDSkeleton(vertices, 8, kTriangles, 12);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(BoxCollider)
