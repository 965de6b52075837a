#pragma once
// CharacterController (class 143): moves its game object as an upright
// capsule that slides along walls, climbs steps up to m_StepOffset and
// refuses slopes steeper than m_SlopeLimit (degrees), on the kit's capsule
// controllers. Scripts call Move (a displacement) and SimpleMove (a speed,
// gravity added); an Animator hands over root motion through
// "OnAnimatorMoveBuiltin". Every shape touched in a move reaches the game
// object's scripts as "OnControllerColliderHit" (a ControllerHitRecord;
// the bindings turn it into the managed hit), in order, with immediate
// destruction forbidden; a handler that takes the controller away (for
// example by deactivating the object) ends the move at once.
//
// Its kit shape is the one on the controller's kinematic actor; it is never
// a trigger and never on a body. A descriptor the kit refuses (a negative
// skin width or step offset from a file) leaves no controller and no shape.
//
// Stored (version 2) after the Component part: "m_Height", "m_Radius",
// "m_SlopeLimit", "m_StepOffset", "m_SkinWidth", "m_MinMoveDistance",
// "m_Center".
//
// Thread: main thread only.

#include "Runtime/Physics/Collider.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

namespace PhysicsKit
{
class Controller;
}
namespace System
{
class Object;
}

// One touched shape of a move, as "OnControllerColliderHit" carries it.
struct ControllerHitRecord
{
    class CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vector3f point{0, 0, 0};
    Vector3f normal{0, 0, 0};
    Vector3f moveDirection{0, 0, 0};
    float moveLength = 0;
};

class CharacterController : public Collider
{
    KELTO_DECLARE_OBJECT(CharacterController, Collider)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    static constexpr uint32_t kCollidedSides = 0x1, kCollidedAbove = 0x2, kCollidedBelow = 0x4;

    CharacterController(MemLabel label, ObjectCreationMode mode);
    ~CharacterController() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    void ResetFromContext() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int32_t mask) override;

    // Returns the collision flags.
    uint32_t Move(const Vector3f& motion);
    // Grounded after the move.
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_CollisionFlags & kCollidedBelow) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    bool GetDetectCollisions() const { return m_CollisionEnabled; }
    void SetDetectCollisions(bool on);
    PhysicsKit::Controller* GetController() const { return m_Controller; }

    // The capsule as the kit takes it (scaled by the lossy world scale).
    float GetScaledRadius();
    float GetScaledHeight();  // the cylinder part

    void OnAnimatorMoveMessage(MessageData& data);

private:
    Vector3f WorldCenter();
    void ApplyCapsuleSize();

    PhysicsKit::Controller* m_Controller = nullptr;
    float m_MinMoveDistance = 0;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45;
    float m_StepOffset = 0.3f;
    float m_Height = 2;
    float m_Radius = 0.3f;
    Vector3f m_Center{0, 0, 0};
    bool m_CollisionEnabled = true;
    float m_VerticalSpeed = 0;
    Vector3f m_Velocity{0, 0, 0};
    Vector3f m_LastSimpleMoveSpeed{0, 0, 0};
    uint32_t m_CollisionFlags = 0;
};

// Installed by the physics bindings: builds the managed "ControllerColliderHit".
using ControllerHitScriptConverter = System::Object* (*)(const ControllerHitRecord& record);
void SetControllerHitScriptConverter(ControllerHitScriptConverter converter);
