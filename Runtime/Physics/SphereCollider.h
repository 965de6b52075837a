#pragma once
// SphereCollider (class 135): a kit sphere of "m_Radius" around "m_Center",
// scaled by the largest absolute axis of the lossy world scale (at least
// 0.00001). Stored (version 2) after the Collider part: "m_Radius",
// "m_Center".
//
// Thread: main thread only.

#include "Runtime/Physics/Collider.h"

class SphereCollider : public Collider
{
    KELTO_DECLARE_OBJECT(SphereCollider, Collider)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    SphereCollider(MemLabel label, ObjectCreationMode mode);
    ~SphereCollider() override;

    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    // Fits the collider to the game object's renderer or mesh bounds (the
    // defaults without them), through the setters.
    void ResetFromContext() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    AABB GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(int32_t mask) override;
    void SetPoseFromTransform() override;
    PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetScaledRadius();
    Vector3f GetWorldCenter();

private:
    float m_Radius = 0.5f;
    Vector3f m_Center{0, 0, 0};
};
