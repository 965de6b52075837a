#pragma once
// Rigidbody (class 54): makes a game object a simulated body. It owns one
// dynamic kit actor, in the main scene while its game object is active and
// in the inactive scene otherwise (so velocities and sleep survive a
// deactivation). Colliders on its game object and below attach their shapes
// to that actor. The manager writes the simulated pose back after each fixed
// step (parents first, by hierarchy depth) and interpolates or extrapolates
// it between steps when m_Interpolate asks for it.
//
// Stored (version 2): "m_Mass", "m_Drag", "m_AngularDrag", "m_UseGravity",
// "m_IsKinematic", "m_Interpolate", align, "m_Constraints",
// "m_CollisionDetection".
//
// Thread: main thread only.

#include "Runtime/Objects/Component.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>

namespace PhysicsKit
{
class Actor;
}
struct MessageData;
struct RigidbodyInterpolationInfo;

using Kelto::Component;

class Rigidbody : public Component
{
    KELTO_DECLARE_OBJECT(Rigidbody, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Freeze bits of m_Constraints.
    static constexpr int32_t kFreezePositionX = 2, kFreezePositionY = 4, kFreezePositionZ = 8;
    static constexpr int32_t kFreezeRotationX = 16, kFreezeRotationY = 32, kFreezeRotationZ = 64;
    static constexpr int32_t kFreezeAll = 0x7E;
    static constexpr int32_t kFreezeRotation = 0x70;

    enum InterpolationMode : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    Rigidbody(MemLabel label, ObjectCreationMode mode);
    ~Rigidbody() override;

    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t deactivateMode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Makes sure the actor exists in the scene that matches active (moving
    // it, with its state, when it lives in the other one).
    void Create(bool active);
    // Releases the actor; with recreateColliders its colliders attach again
    // elsewhere (a body further up, or static actors).
    void ReleaseActor(bool recreateColliders);
    // Mass distribution from the attached solid shapes (triggers and ray-cast
    // colliders excluded); without any, m_Mass at the origin with inertia 1.
    void UpdateMassFromShapes();
    void UpdateInterpolationNode();
    void UpdateDepthOrder();
    void SetPoseFromTransform();

    PhysicsKit::Actor* GetActor() const { return m_Actor; }
    bool IsInActiveScene() const { return m_InActiveScene; }
    bool IsTransformDrivenKinematic() const { return m_TransformDrivenKinematic; }
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(uint8_t mode);
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo; }
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }

    // --- Settings; each reaches the actor when there is one.
    float GetMass() const;
    void SetMass(float mass);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool on);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool on);
    int32_t GetConstraints() const { return m_Constraints; }
    // Only bits 0x7E are kept; removing a bit wakes the body first.
    void SetConstraints(int32_t constraints);
    void SetFreezeRotation(bool on);
    void SetCollisionDetectionMode(int32_t mode);
    void SetDetectCollisions(bool on);

    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;

    // Forces (kit force modes); nothing on a kinematic body.
    void AddForce(const Vector3f& force, int32_t mode);
    void AddRelativeForce(const Vector3f& force, int32_t mode);
    void AddTorque(const Vector3f& torque, int32_t mode);
    void AddRelativeTorque(const Vector3f& torque, int32_t mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode);
    // Falls off linearly to 0 at radius (radius 0: full force everywhere);
    // pushes from position (lowered by upwardsModifier) at the body's closest
    // point.
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int32_t mode);

    // Placement: kinematic bodies move to it over the next step, others
    // teleport (and are not interpolated until the next step).
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);

    // "OnTransformChanged" and "OnAnimatorMoveBuiltin".
    void TransformChanged(int32_t mask);
    void OnTransformChangedMessage(MessageData& data);
    void OnAnimatorMoveMessage(MessageData& data);

    // Membership in the manager's depth lists.
    ListNode<Rigidbody> depthLink{this};

private:
    void ApplyPose(const Vector3f& position, const Quaternionf& rotation, int32_t mask);
    // Anything that places the actor drops the manager's cached pose.
    void PoseChanged();
    void FreeInterpolationInfo();

    PhysicsKit::Actor* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0;
    float m_AngularDrag = 0.05f;
    bool m_InActiveScene = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    uint8_t m_Interpolate = 0;
    bool m_TransformDrivenKinematic = false;
    RigidbodyInterpolationInfo* m_InterpolationInfo = nullptr;
};
