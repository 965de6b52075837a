#pragma once
// CapsuleCollider (class 136): a kit capsule of "m_Radius" and "m_Height"
// (cap to cap) along local axis "m_Direction" (0 X, 1 Y, 2 Z; others act as
// 1) around "m_Center". The scaled radius uses max(|s.x|, |s.z|) and the
// height |s.y| whatever the direction; the kit's height is the cylinder part
// (height − 2 × radius, at least 0.00001). Stored (version 1) after the
// Collider part: "m_Radius", "m_Height", "m_Direction", "m_Center".
//
// Thread: main thread only.

#include "Runtime/Physics/Collider.h"

class CapsuleCollider : public Collider
{
    KELTO_DECLARE_OBJECT(CapsuleCollider, Collider)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    CapsuleCollider(MemLabel label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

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
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int32_t GetDirection() const { return m_Direction; }
    void SetDirection(int32_t direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // The kit's radius and cylinder height.
    void GetScaledDimensions(float& radius, float& height);
    // The shape's world pose (rotation and translation).
    Matrix4x4f GetShapePose();

private:
    void PushDimensions();

    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center{0, 0, 0};
};
