/*
 * Moves a character capsule through the scene with a kit controller and copies the result back to
 * the game object's transform. SimpleMove and the animator message add gravity to m_VerticalSpeed
 * and then go through Move, which runs the kit's move, sends the hits gathered meanwhile as
 * messages, and last updates velocity and transform. All controllers share one lazily made
 * manager, one hit report and one flag that mutes transform notifications, so Move depends on
 * emptying the report and resetting the flag itself.
 */
#include "Runtime/Physics/CharacterController.h"

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/PrimitiveColliders_Local.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Controller.h"
#include "Platform/PhysicsKit/Shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

KELTO_IMPLEMENT_OBJECT(CharacterController)

namespace
{
// Optional: without a converter the hit message carries a null script object beside the record.
ControllerHitScriptConverter s_HitConverter = nullptr;

// One for the whole program: every controller reports here, and a move takes
// the records collected during it.
class ControllerHitReport final : public PhysicsKit::UserControllerHitReport
{
public:
    PhysicsKit::ControllerAction onShapeHit(const PhysicsKit::ControllerShapeHit& hit) override
    {
        auto* controller = static_cast<CharacterController*>(hit.controller->userData);
        Kelto::GameObject* gameObject = controller ? controller->GetGameObjectPtr() : nullptr;
        // Hits are recorded only if the game object handles the message. They are sent later by
        // Move, not from here, because a handler may release the controller the kit is still
        // moving.
        if (!gameObject || !gameObject->WillHandleMessage(kOnControllerColliderHit))
            return PhysicsKit::ControllerAction::kNone;
        ControllerHitRecord record;
        record.controller = controller;
        record.collider = static_cast<Collider*>(hit.shape->userData);
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = FromKit(hit.worldNormal);
        record.moveDirection = FromKit(hit.dir);
        record.moveLength = hit.length;
        records.push_back(record);
        return PhysicsKit::ControllerAction::kNone;
    }
    PhysicsKit::ControllerAction onControllerHit(const PhysicsKit::ControllersHit&) override
    {
        return PhysicsKit::ControllerAction::kNone;
    }
    std::vector<ControllerHitRecord> records;
};

ControllerHitReport s_HitReport;
PhysicsKit::ControllerManager* s_Manager = nullptr;

// Creates the manager on first use. CleanupClass sets the pointer back to null, so a later call
// makes a new one.
PhysicsKit::ControllerManager* Manager()
{
    if (!s_Manager)
        s_Manager = PhysicsKit::CreateControllerManager(nullptr);
    return s_Manager;
}

// Off while a controller moves its own transform, for the whole class.
bool s_IgnoreTransformChanges = false;

// These fall back to plain values without a manager: gravity -9.81, and 0 for both times, which
// gives no displacement and a zero velocity.
float Gravity() { return GetPhysicsManagerPtr() ? GetPhysicsManagerPtr()->GetGravity().y : -9.81f; }
float FrameTime() { return GetTimeManager() ? GetTimeManager()->GetDeltaTime() : 0.0f; }
float InverseFrameTime() { return GetTimeManager() ? GetTimeManager()->GetCurrentClock().invDeltaTime : 0.0f; }
} // namespace

void SetControllerHitScriptConverter(ControllerHitScriptConverter converter) { s_HitConverter = converter; }

CharacterController::CharacterController(MemLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

// The kit controller keeps this object as its userData, so it has to be released before the object
// goes.
CharacterController::~CharacterController() { Cleanup(); }

void CharacterController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnAnimatorMoveBuiltin,
                           &MemberMessageHandler<&CharacterController::OnAnimatorMoveMessage>,
                           kMessageParameterRootMotion);
}

void CharacterController::CleanupClass()
{
    PhysicsKit::ReleaseControllerManager(s_Manager);
    s_Manager = nullptr;
}

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // Calls Component rather than Super, so the Collider fields are not part of the stored layout.
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kMetaPhysicsEditable);
    transfer.Transfer(m_Radius, "m_Radius", kMetaPhysicsEditable);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaPhysicsEditable);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaPhysicsEditable);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaPhysicsEditable);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}

void CharacterController::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_MinMoveDistance = 0;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45;
    m_StepOffset = 0.3f;
    m_Height = 2;
    m_Radius = 0.3f;
    m_Center = Vector3f(0, 0, 0);
}

void CharacterController::ResetFromContext()
{
    Vector3f center, extents;
    if (LocalBoundsOf(*this, center, extents))
    {
        // m_Center is not changed, so the capsule is sized by how far the bounds reach from the
        // local origin. With center y 1 and extent y 1 the top is at 2 and the height becomes 4.
        SetRadius(std::max(center.x + extents.x, center.z + extents.z));
        SetHeight(2 * (center.y + extents.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2);
    }
}

void CharacterController::AwakeAfterLoad(AwakeMode mode)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    // Create replaces an existing controller, so a reload on an active object rebuilds it with the
    // loaded fields.
    if (gameObject && gameObject->IsActiveInHierarchy())
        Create(nullptr);
    Super::AwakeAfterLoad(mode);
}

float CharacterController::GetScaledRadius()
{
    const Vector3f s = LossyScaleOf(*this);
    return std::max(m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)), 0.00001f);
}

float CharacterController::GetScaledHeight()
{
    const Vector3f s = LossyScaleOf(*this);
    // The unclamped radius is used for the caps, as in the capsule collider. At scale 1, height 2
    // and radius 0.3 leave a cylinder of 1.4.
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float h = std::max(std::fabs(m_Height * s.y), 0.00001f);
    return std::max(h - 2 * r, 0.00001f);
}

Vector3f CharacterController::WorldCenter() { return WorldPointOf(*this, m_Center); }

void CharacterController::Create(Rigidbody*)
{
    PhysicsKit::Scene* scene = GetMainScene();
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    // Leaves before Cleanup, so a controller that already exists stays as it is.
    if (!scene || !gameObject)
        return;
    PhysicsKit::CapsuleControllerDesc desc;
    const Vector3f p = WorldCenter();
    desc.position = PhysicsKit::ExtendedVec3{p.x, p.y, p.z};
    // The kit takes the limit as a cosine: 45 degrees become about 0.707, and a steeper limit
    // gives a smaller value. Angles between 90 and 180 would turn negative and are held at 0.
    desc.slopeLimit = std::max(std::cos(m_SlopeLimit / 360 * 2 * 3.1415927f), 0.0f);
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &s_HitReport;
    desc.interactionFlag = 2;
    desc.userData = this;
    desc.radius = GetScaledRadius();
    desc.height = GetScaledHeight();
    desc.climbingMode = 1;
    desc.group = uint16_t(gameObject->GetLayer() & 31);
    // The old controller must go before m_Controller is overwritten, or nothing would be left to
    // release it by.
    Cleanup();
    m_Controller = Manager()->createController(*scene, desc);
    if (!m_Controller)
        return;  // refused: no controller, no shape
    PhysicsKit::Actor* actor = m_Controller->getActor();
    // The shape belongs to the controller's actor and is only borrowed here, which is why Cleanup
    // clears m_Shape without releasing it.
    m_Shape = actor->getNbShapes() ? actor->getShapes()[0] : nullptr;
    if (m_Shape)
    {
        // A hit report reads the collider back from the shape's userData.
        m_Shape->userData = this;
        m_Shape->setGroup(uint16_t(gameObject->GetLayer() & 31));
    }
    // SetDetectCollisions may have been called while there was no controller; the remembered state
    // is applied now.
    m_Controller->setCollision(m_CollisionEnabled);
}

void CharacterController::Cleanup()
{
    if (m_Controller)
        Manager()->releaseController(*m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    m_IsTrigger = false;
}

AABB CharacterController::GetBounds()
{
    if (!m_Shape || !m_Controller)
        return Collider::GetBounds();
    const Vector3f p = WorldCenter();
    const float r = m_Controller->getRadius();
    const float half = 0.5f * m_Controller->getHeight();
    // The capsule stands upright whatever the transform's rotation, so only y gains the half
    // cylinder: 0.7 + 0.3 = 1 for a cylinder of 1.4 and radius 0.3.
    return AABB(p, Vector3f(r, half + r, r));
}

// Sets both values, since the cylinder height shrinks as the radius grows.
void CharacterController::ApplyCapsuleSize()
{
    if (!m_Controller)
        return;
    m_Controller->setRadius(GetScaledRadius());
    m_Controller->setHeight(GetScaledHeight());
}

void CharacterController::ScaleChanged() { ApplyCapsuleSize(); }

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyCapsuleSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyCapsuleSize();
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    // A negative offset is stored but not passed on, so the live controller keeps its previous
    // one.
    if (m_Controller && offset >= 0)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Controller)
    {
        const Vector3f p = WorldCenter();
        m_Controller->setPosition(PhysicsKit::ExtendedVec3{p.x, p.y, p.z});
    }
}

void CharacterController::SetDetectCollisions(bool on)
{
    m_CollisionEnabled = on;
    if (m_Controller)
        m_Controller->setCollision(on);
}

void CharacterController::TransformChanged(int32_t mask)
{
    // Move writes the transform itself. Without the flag that write would come back here as a
    // position change and clear the fall speed on each move.
    if (!m_Controller || s_IgnoreTransformChanges)
        return;
    if (mask & 0x8)
        ApplyCapsuleSize();
    if (mask & 0x1)
    {
        // A position set from outside places the controller directly, without a sweep or hits, and
        // ends any fall in progress.
        const Vector3f p = WorldCenter();
        m_Controller->setPosition(PhysicsKit::ExtendedVec3{p.x, p.y, p.z});
        m_VerticalSpeed = 0;
    }
}

uint32_t CharacterController::Move(const Vector3f& motion)
{
    if (!m_Controller)
        return 0;
    uint32_t flags = 0;
    // Taken before the move because velocity comes from the distance really covered: a character
    // pushed against a wall reports none, whatever motion was asked for.
    const PhysicsKit::ExtendedVec3 before = m_Controller->getPosition();
    m_Controller->reportSceneChanged();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    const uint32_t groups = manager && gameObject ? manager->GetLayerCollisionMask(int32_t(gameObject->GetLayer()))
                                                  : 0xFFFFFFFFu;
    m_Controller->move(ToKit(motion), groups, m_MinMoveDistance, flags, 1);

    // Delivered from a private copy: a Move from inside a handler starts empty.
    const bool wasForbidden = IsImmediateDestroyForbidden();
    // Handlers must not destroy objects at once, because this object and the collected records are
    // still in use after each message. The earlier value is put back at the end, so nested moves
    // keep the outer block in force.
    SetImmediateDestroyForbidden(true);
    std::vector<ControllerHitRecord> records;
    records.swap(s_HitReport.records);
    for (const ControllerHitRecord& record : records)
    {
        MessageData data{kMessageParameterScriptObject, reinterpret_cast<intptr_t>(&record),
                         s_HitConverter ? s_HitConverter(record) : nullptr};
        SendMessage(kOnControllerColliderHit, data);
        // A handler may have released the controller. Position, velocity and transform can no
        // longer be updated, so the move ends here, after restoring the destroy setting.
        if (!m_Controller)
        {
            SetImmediateDestroyForbidden(wasForbidden);
            return flags;
        }
    }
    SetImmediateDestroyForbidden(wasForbidden);

    m_CollisionFlags = flags;
    // Landing drops the gathered fall speed, which would otherwise keep growing while the
    // character stands. Upward speed is kept.
    if ((flags & kCollidedBelow) && m_VerticalSpeed < 0)
        m_VerticalSpeed = 0;
    // Read after the handlers have run, so the distance covered by a Move inside one of them
    // counts toward this velocity as well.
    const PhysicsKit::ExtendedVec3 after = m_Controller->getPosition();
    const float inverse = InverseFrameTime();
    m_Velocity = Vector3f(float(after.x - before.x) * inverse, float(after.y - before.y) * inverse,
                          float(after.z - before.z) * inverse);
    if (Transform* transform = gameObject ? gameObject->GetTransform() : nullptr)
    {
        const Vector3f target(float(after.x), float(after.y), float(after.z));
        s_IgnoreTransformChanges = true;
        // Adds only the difference between the controller's center and the center the transform
        // now gives, which preserves the m_Center offset. With the center 1 above a transform at y
        // 0 and the controller at 1.5, the transform rises by 0.5.
        transform->SetPosition(transform->GetPosition() + (target - WorldCenter()));
        s_IgnoreTransformChanges = false;
    }
    return flags;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = FrameTime();
    // Gravity is integrated before moving: from rest, a step of 0.02 s at -9.81 gives a speed of
    // -0.1962 and a drop of about 0.0039.
    m_VerticalSpeed += dt * Gravity();
    // This asks about the state left by the previous move. In the air the last horizontal speed
    // carries on, so the caller cannot steer a fall; speed.y is ignored throughout.
    if (IsGrounded())
        m_LastSimpleMoveSpeed = Vector3f(speed.x, 0, speed.z);
    Move(Vector3f(m_LastSimpleMoveSpeed.x * dt, m_VerticalSpeed * dt, m_LastSimpleMoveSpeed.z * dt));
    return IsGrounded();
}

void CharacterController::OnAnimatorMoveMessage(MessageData& data)
{
    if (!m_Enabled)
        return;
    auto* move = reinterpret_cast<AnimatorMoveData*>(data.data);
    if (!move)
        return;
    const float dt = FrameTime();
    m_VerticalSpeed += dt * Gravity();
    // The weight blends the vertical motion: 1 takes the fall from gravity, 0 the animation's own
    // y. The fall speed builds up at any weight, so raising the weight later brings in the speed
    // gathered so far.
    const float w = std::clamp(move->gravityWeight, 0.0f, 1.0f);
    Vector3f motion = move->deltaPosition;
    motion.y = dt * m_VerticalSpeed * w + move->deltaPosition.y * (1 - w);
    Move(motion);
    // The game object is fetched again because Move has run message handlers in between.
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        gameObject->GetTransform()->SetRotationAndNotify(move->rotation);
    // Set only once the motion and rotation have been handled; the early returns leave it as the
    // sender set it.
    move->consumed = true;
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(CharacterController)
