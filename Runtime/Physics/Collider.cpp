/*
 * Ties a collider component to a PhysicsKit shape and keeps that shape in step with the transform,
 * layer, material and trigger state. FinalizeCreate attaches the shape to the actor of the nearest
 * active Rigidbody at or above the game object, or else to an actor made for this collider alone.
 * The actor's userData tells the two cases apart, holding the Rigidbody or null, and Cleanup,
 * GetRigidbody and PlaceShape depend on it. m_Shape is null while there is no shape. A change of
 * body goes through ReCreate, which drops the shape and builds it again, while smaller changes are
 * written to the existing shape.
 */
#include "Runtime/Physics/Collider.h"

#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include <cmath>

namespace
{
constexpr uint32_t kDynamicDynamicCCD = 0x2000;

const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

// Gives null for a missing object, an object without a body, the body to ignore, or an inactive
// object, so a caller walking up the hierarchy can simply go on to the next parent.
Rigidbody* ActiveBodyOn(Kelto::GameObject* gameObject, Rigidbody* ignore)
{
    if (!gameObject)
        return nullptr;
    auto* body = static_cast<Rigidbody*>(gameObject->QueryComponentDerivedFrom(ClassID::Rigidbody));
    if (body && body != ignore && gameObject->IsActiveInHierarchy())
        return body;
    return nullptr;
}
} // namespace

KELTO_IMPLEMENT_OBJECT(Collider)

bool CheckFinitePose(const Matrix4x4f& m)
{
    // Reads the rotation and translation part, 12 of the 16 values; the bottom row is not tested.
    // The first bad value logs one error and ends the search.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            if (!std::isfinite(m.Get(row, column)))
            {
                ErrorString("Invalid parameter because it was infinity or nan.");
                return false;
            }
    return true;
}

Collider::Collider(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

Collider::~Collider() { Cleanup(); }

void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnLayersChanged, &MemberMessageHandler<&Collider::OnLayersChanged>, 0);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &MemberMessageHandler<&Collider::OnForceRecreate>, 0);
    RegisterMessageHandler(kClassID, kOnTransformChanged,
                           &MemberMessageHandler<&Collider::OnTransformChangedMessage>, kMessageParameterInt);
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The material is stored only for types that support one, so the stored layout depends on
    // SupportsMaterial giving the same answer when writing and reading.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaPhysicsEditable);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaPhysicsEditable);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaPhysicsEnabled);
    // Pads after the two bools so that whatever follows starts aligned.
    transfer.Align();
}

bool Collider::IsActiveAndEnabled()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActiveInHierarchy() && m_Enabled;
}

void Collider::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsActiveAndEnabled())
    {
        Cleanup();
        return;
    }
    // A repeated awake pushes the loaded values into the existing shape, and CreateShapeIfNeeded
    // below then leaves it alone. The support test matters because SetMaterial logs an error for
    // types without a material.
    if (m_Shape)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
}

void Collider::Deactivate(int32_t deactivateMode)
{
    Cleanup();
    Super::Deactivate(deactivateMode);
}

void Collider::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    // Set before CreateShapeIfNeeded, which reads it through IsActiveAndEnabled: when disabling,
    // the shape is removed and none is made.
    m_Enabled = enabled;
    Cleanup();
    CreateShapeIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    // Kept even without a shape, since FinalizeCreate reads it when one is made.
    m_IsTrigger = trigger;
    if (!m_Shape)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool raycastsHitTriggers = manager ? manager->GetRaycastsHitTriggers() : true;
    m_Shape->setFlag(PhysicsKit::kTriggerEnable, trigger);
    // Raycasts are turned off only for a trigger while the manager says that rays do not hit
    // triggers; with no manager they count as hitting.
    m_Shape->setFlag(PhysicsKit::kDisableRaycasting, trigger && !raycastsHitTriggers);
    UpdateRigidbodyMass();
}

AABB Collider::GetBounds()
{
    if (m_Shape)
    {
        const PhysicsKit::Bounds3 bounds = m_Shape->getWorldBounds();
        const Vector3f min = FromKit(bounds.min), max = FromKit(bounds.max);
        // Turns corners into centre and half size: min (1, 0, 0) and max (3, 4, 2) give centre (2,
        // 2, 1) and extents (1, 2, 1). Without a shape the result is a zero-size box at the
        // transform's position.
        return AABB((min + max) * 0.5f, (max - min) * 0.5f);
    }
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    return AABB(transform ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Removes the shape and does nothing if there is none. A body's actor is shared and loses just
// this shape, while an actor made for this collider is released whole.
void Collider::Cleanup()
{
    if (!m_Shape)
        return;
    PhysicsKit::Shape* shape = m_Shape;
    // Cleared first, so code reached during the release no longer finds the shape. Actor and
    // skeleton are fetched from the local pointer before the shape goes away.
    m_Shape = nullptr;
    PhysicsKit::Actor& actor = shape->getActor();
    PhysicsKit::CCDSkeleton* skeleton = shape->getCCDSkeleton();
    if (actor.userData)
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    // The skeleton is released last, after the shape that refers to it.
    if (skeleton)
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
            sdk->releaseCCDSkeleton(*skeleton);
}

void Collider::ReCreate()
{
    if (!m_Shape)
        return;
    Cleanup();
    Create(nullptr);
}

// Gives the collider's pose in the body's space without scale. With both unrotated, a body at (1,
// 0, 0) and a collider at (3, 2, 0) give an offset of (2, 2, 0). Returns false, after an error is
// logged, if a value is not finite.
bool Collider::GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out)
{
    if (&colliderTransform == &bodyTransform)
    {
        out = Matrix4x4f::Identity();
        return true;
    }
    Vector3f position;
    Quaternionf rotation;
    colliderTransform.GetPositionAndRotation(position, rotation);
    Matrix4x4f world;
    world.SetTR(position, rotation);
    out = bodyTransform.GetWorldToLocalMatrixNoScale() * world;
    return CheckFinitePose(out);
}

// Like GetRelativePose, but the origin is the local point center taken to world space. There is no
// shortcut for equal transforms, because the centre shifts the pose even then.
bool Collider::ComputeRelativePoseWithCenter(Transform& colliderTransform, Transform& bodyTransform,
                                             const Vector3f& center, Matrix4x4f& out)
{
    Matrix4x4f world;
    world.SetTR(colliderTransform.TransformPoint(center), colliderTransform.GetRotation());
    out = bodyTransform.GetWorldToLocalMatrixNoScale() * world;
    return CheckFinitePose(out);
}

void Collider::SetPoseFromTransform()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!m_Shape || !gameObject)
        return;
    Transform* transform = gameObject->GetTransform();
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    m_Shape->setGlobalPose(KitPose(position, rotation));
}

void Collider::SetShapeGlobalPoseWithCenter(const Vector3f& center)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!m_Shape || !gameObject)
        return;
    Transform* transform = gameObject->GetTransform();
    m_Shape->setGlobalPose(KitPose(transform->TransformPoint(center), transform->GetRotation()));
}

// Null stands for no skeleton; FinalizeCreate and RefreshCCDSkeleton test for it before releasing
// one.
PhysicsKit::CCDSkeleton* Collider::CreateCCDSkeleton(float) { return nullptr; }

// The collider's own object is tried first and then each parent upwards, so the nearest active
// body wins. An ignored or inactive body does not end the search.
Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignore)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return nullptr;
    if (Rigidbody* body = ActiveBodyOn(gameObject, ignore))
        return body;
    for (Transform* parent = gameObject->GetTransform()->GetParent(); parent; parent = parent->GetParent())
        if (Rigidbody* body = ActiveBodyOn(parent->GetGameObjectPtr(), ignore))
            return body;
    return nullptr;
}

// Tells which body the shape hangs on now, which can differ from what FindNewAttachedRigidbody
// finds after a hierarchy change; TransformChanged compares the two.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

int32_t Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material.Dereference();
    // Index 0 serves both for no material and for a negative index, so -1 becomes 0 and does not
    // wrap to 65535 in the callers' cast to uint16_t.
    return material ? std::max(material->GetMaterialIndex(), 0) : 0;
}

void Collider::FinalizeCreate(PhysicsKit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignore)
{
    PhysicsKit::Scene* scene = GetMainScene();
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!scene || !gameObject)
        return;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= PhysicsKit::kTriggerEnable;
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= PhysicsKit::kDisableRaycasting;
    }
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    desc.userData = this;
    if (applyMaterial)
        desc.materialIndex = uint16_t(GetMaterialIndex());
    desc.group = uint16_t(gameObject->GetLayer());
    // Checked before a skeleton is created or the body is touched, so a rejected description
    // leaves nothing to undo.
    if (!desc.isValid())
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to "
                          "fix it.",
                          GetInstanceID());
        return;
    }

    if (body)
    {
        if (body->GetCollisionDetectionMode() != 0)
        {
            desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
            if (body->GetCollisionDetectionMode() == 2)
                desc.shapeFlags |= kDynamicDynamicCCD;
        }
        // The body has to have its actor before the shape can be added to it.
        body->Create(true);
        PhysicsKit::Actor* actor = body->GetActor();
        if (!actor)
        {
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return;
        }
        Matrix4x4f relative;
        Kelto::GameObject* bodyObject = body->GetGameObjectPtr();
        // On a body the shape needs a pose relative to it. If that pose is not finite no shape is
        // made, and the skeleton created above is released since no shape took it over.
        if (GetRelativePose(*gameObject->GetTransform(), *bodyObject->GetTransform(), relative))
        {
            desc.localPose = KitPose(relative);
            m_Shape = actor->createShape(desc);
        }
        else if (desc.ccdSkeleton)
            if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
                sdk->releaseCCDSkeleton(*desc.ccdSkeleton);
        if (!m_IsTrigger && GetClassID() != ClassID::RaycastCollider && actor->getNbShapes())
            actor->updateMassFromShapes(0, actor->getMass());
        return;
    }

    PhysicsKit::ActorDesc actorDesc;
    // Only the address of desc is stored, so desc has to live until createActor returns.
    actorDesc.shapes.push_back(&desc);
    PhysicsKit::Actor* actor = scene->createActor(actorDesc);
    if (!actor)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    // Just one description was passed in, so the first shape is this collider's. m_Shape must be
    // set before the next two calls, which return early without it.
    m_Shape = actor->getShapes()[0];
    SetPoseFromTransform();
    SupportedMessagesDidChange(gameObject->GetSupportedMessages());
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    // An actor that belongs to a Rigidbody is left alone here; only the collider's own actor gets
    // its group from the message mask.
    if (!m_Shape || m_Shape->getActor().userData)
        return;
    m_Shape->getActor().setGroup(ReportGroupFor(mask));
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassFromShapes();
}

void Collider::RefreshCCDSkeleton()
{
    Rigidbody* body = GetRigidbody();
    if (!m_Shape || !body || body->GetCollisionDetectionMode() == 0)
        return;
    PhysicsKit::CCDSkeleton* old = m_Shape->getCCDSkeleton();
    // The new skeleton is set before the old one is released, so the shape never points to a
    // released one.
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5f));
    if (old)
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
            sdk->releaseCCDSkeleton(*old);
}

PhysicsKit::Shape* Collider::CreateShapeIfNeeded()
{
    if (!m_Shape && IsActiveAndEnabled())
        Create(nullptr);
    return m_Shape;
}

void Collider::CreateIgnoringRigidbody(Rigidbody* body)
{
    if (IsActiveAndEnabled())
        Create(body);
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringObject(std::string("Setting the Material property is not supported for Colliders of type ") +
                              ClassIDToName(GetClassID()) + ".",
                          GetInstanceID());
    m_Material = material;
    if (m_Shape)
        m_Shape->setMaterial(uint16_t(GetMaterialIndex()));
}

void Collider::TransformChanged(int32_t mask)
{
    // The walk up the hierarchy is made only when this mask bit is set, and the shape is rebuilt
    // only if the body found differs from the present one, as when the collider moves from under
    // one body to another.
    if (m_Shape && (mask & 0x20))
        if (FindNewAttachedRigidbody(nullptr) != GetRigidbody())
            ReCreate();
}

// A shape on a body gets a local pose, one on its own actor a global pose. If the relative pose is
// not finite the shape keeps its former one.
void Collider::PlaceShape()
{
    if (!m_Shape)
        return;
    if (Rigidbody* body = GetRigidbody())
    {
        Kelto::GameObject* gameObject = GetGameObjectPtr();
        Kelto::GameObject* bodyObject = body->GetGameObjectPtr();
        Matrix4x4f relative;
        if (gameObject && bodyObject &&
            GetRelativePose(*gameObject->GetTransform(), *bodyObject->GetTransform(), relative))
            m_Shape->setLocalPose(KitPose(relative));
    }
    else
        SetPoseFromTransform();
}

void Collider::UpdatePoseAfterTransformChange(int32_t mask)
{
    if (!m_Shape)
        return;
    PlaceShape();
    // The shape is placed first, so the mass is worked out from the new pose. When collider and
    // body share a game object they move together and their relative pose stays the same, so only
    // the two mask bits call for new mass values.
    if (Rigidbody* body = GetRigidbody())
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & 0x8) || (mask & kCenterChanged))
            UpdateRigidbodyMass();
    if (mask & 0x8)
        ScaleChanged();
}

void Collider::OnLayersChanged(MessageData&)
{
    // FinalizeCreate sets the group from the layer at creation; this keeps an existing shape in
    // step.
    if (Kelto::GameObject* gameObject = GetGameObjectPtr(); m_Shape && gameObject)
        m_Shape->setGroup(uint16_t(gameObject->GetLayer()));
}

void Collider::OnForceRecreate(MessageData&)
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void Collider::OnTransformChangedMessage(MessageData& data)
{
    // The manager writes transforms with this off: the shapes are where the
    // simulation put them.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // With no manager the message is handled as usual.
    if (manager && !manager->IsTransformMessagesEnabled())
        return;
    TransformChanged(int32_t(data.data));
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Collider)
