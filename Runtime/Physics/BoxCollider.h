#pragma once
// BoxCollider (class 65): a kit box of "m_Size" around "m_Center" (local
// space), scaled by the transform's lossy world scale. Stored (version 2)
// after the Collider part: "m_Size", "m_Center".
//
// Thread: main thread only.

#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
    KELTO_DECLARE_OBJECT(BoxCollider, Collider)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    BoxCollider(MemLabel label, ObjectCreationMode mode);
    ~BoxCollider() override;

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
    PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // abs(size × lossy scale × 0.5) per axis.
    Vector3f GetScaledHalfExtents();

private:
    Vector3f m_Size{1, 1, 1};
    Vector3f m_Center{0, 0, 0};
};
