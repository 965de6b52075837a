#pragma once
// RaycastCollider (class 140): a capsule of almost no radius (0.00001; 0.05
// as a trigger) that stands for a ray from "m_Center" down the local Y axis
// for "m_Length" (scaled by |s.y|). It never adds mass to its body and is
// never re-attached by a parent change. Stored (version 1) after the Collider
// part: "m_Center", "m_Length".
//
// Thread: main thread only.

#include "Runtime/Physics/Collider.h"

class RaycastCollider : public Collider
{
    KELTO_DECLARE_OBJECT(RaycastCollider, Collider)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    RaycastCollider(MemLabel label, ObjectCreationMode mode);
    ~RaycastCollider() override;

    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    // Fits the collider to the game object's renderer or mesh bounds (the
    // defaults without them), through the setters.
    void ResetFromContext() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(int32_t mask) override;
    void SetPoseFromTransform() override;

    float GetLength() const { return m_Length; }
    void SetLength(float length);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetScaledLength();
    Matrix4x4f GetShapePose();

private:
    Vector3f m_Center{0, 0, 0};
    float m_Length = 1.0f;
};
