#pragma once
// Collider (class 56, abstract): gives a game object one kit shape. The shape
// lives on the actor of the nearest active Rigidbody on the game object or an
// ancestor, or else on a static actor of its own. The concrete colliders
// build the descriptor of their kind and keep its dimensions current; this
// base places the shape, releases it, re-attaches it after hierarchy changes,
// keeps trigger, material and layer state and the static actor's report
// group. A shape exists only while the game object is active in the
// hierarchy and m_Enabled is set. The shape's user data is the collider, a
// dynamic actor's user data its Rigidbody.
//
// Stored after the Component part: "m_Material" (when materials are
// supported), "m_IsTrigger", "m_Enabled", align.
//
// Thread: main thread only.

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

class Matrix4x4f;
class PhysicMaterial;
class Rigidbody;
class Transform;
struct MessageData;
namespace PhysicsKit
{
class CCDSkeleton;
class Shape;
struct ShapeDesc;
}

using Kelto::Component;

class Collider : public Component
{
    KELTO_DECLARE_OBJECT(Collider, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Set by colliders in the transform-change mask when their own centre moved.
    static constexpr int32_t kCenterChanged = int32_t(0x80000000u);

    Collider(MemLabel label, ObjectCreationMode mode);
    ~Collider() override;

    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t deactivateMode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Collider's own virtual operations, in this order.
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    // World box of the shape; without one the transform's position, size 0.
    virtual AABB GetBounds();
    // Releases any shape, builds this kind's descriptor, FinalizeCreate.
    virtual void Create(Rigidbody* ignore) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    // The collider's pose in the body's frame (rotation and translation).
    virtual bool GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out);
    virtual void TransformChanged(int32_t mask);
    virtual void SetPoseFromTransform();
    // A half-size triangle hull for continuous collision; null by default.
    virtual PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale);

    // --- For the concrete colliders.
    // Completes the descriptor and creates the shape on the body found (or
    // a new static actor).
    void FinalizeCreate(PhysicsKit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignore);
    Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignore);
    void UpdateRigidbodyMass();
    void RefreshCCDSkeleton();
    bool ComputeRelativePoseWithCenter(Transform& colliderTransform, Transform& bodyTransform, const Vector3f& center,
                                       Matrix4x4f& out);
    void SetShapeGlobalPoseWithCenter(const Vector3f& center);
    // The kit index of the material (0 without one).
    int32_t GetMaterialIndex() const;

    // --- For the rest of the module.
    // The body the shape sits on; null without a shape or on a static actor.
    Rigidbody* GetRigidbody() const;
    PhysicsKit::Shape* GetShape() const { return m_Shape; }
    PhysicsKit::Shape* CreateShapeIfNeeded();
    void CreateIgnoringRigidbody(Rigidbody* body);
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    bool GetEnabled() const { return m_Enabled; }
    // Active in the hierarchy and enabled: may own a shape.
    bool IsActiveAndEnabled();

    // Message handlers of class 56.
    void OnLayersChanged(MessageData& data);
    void OnForceRecreate(MessageData& data);
    void OnTransformChangedMessage(MessageData& data);

protected:
    // The shape in its body's frame, or in the world on a static actor.
    void PlaceShape();
    // The standard pose update after the base's re-attachment check.
    void UpdatePoseAfterTransformChange(int32_t mask);

    PPtr<PhysicMaterial> m_Material;
    PhysicsKit::Shape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

// The world pose check of the relative-pose routines: a matrix with an
// infinite or NaN rotation or translation element logs "Invalid parameter
// because it was infinity or nan." and gives false.
bool CheckFinitePose(const Matrix4x4f& m);
