#pragma once
// MeshCollider (class 64): a kit triangle-mesh shape of a Mesh, or a convex
// shape when m_Convex is set. Unscaled colliders share the mesh's cooked kit
// mesh (cooked once, kept in the mesh); under a scaled transform, or when the
// mesh's shared collision data went stale, the collider cooks a private copy
// it owns and releases with its shape. While it has a shape the collider is
// one of the mesh's object users: "OnDidModifyMeshDelete" releases the shape
// before the mesh goes.
//
// Stored (version 2) after the Collider part: "m_SmoothSphereCollisions",
// "m_Convex", align, "m_Mesh".
//
// Thread: main thread only.

#include "Runtime/Physics/Collider.h"

#include "Runtime/Core/Utilities/IntrusiveList.h"

class Mesh;

class MeshCollider : public Collider
{
    KELTO_DECLARE_OBJECT(MeshCollider, Collider)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    MeshCollider(MemLabel label, ObjectCreationMode mode);
    ~MeshCollider() override;

    // Registers the "OnDidModifyMeshDelete" handler of class 64.
    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    // Takes the MeshFilter's mesh when none is set (creating at once when
    // active), then clears both flags.
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    // Moves the shape to another body with the same kit mesh: no cooking.
    void ReCreate() override;
    void TransformChanged(int32_t mask) override;

    // Stores the mesh and re-creates when active; the current mesh does
    // nothing.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex) { m_Convex = convex; }
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth) { m_SmoothSphereCollisions = smooth; }
    // Whether the current shape borrows the mesh's shared kit mesh.
    bool UsesSharedKitMesh() const { return m_SharedKitMesh; }
    // A shape of this collider's kind on a cooked kit mesh; nothing for null.
    void CreateShapeFromKitMesh(void* kitMesh, Rigidbody* ignore);

    void OnMeshDeleted(MessageData& data);

private:
    // The kit mesh of the current shape, or null.
    void* ShapeKitMesh() const;
    void ReleasePrivateKitMesh(void* kitMesh, bool convex);

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    bool m_SharedKitMesh = false;
    PPtr<Mesh> m_Mesh;
    int32_t m_MeshInstanceID = 0;
    ListNode<Object> m_MeshUserNode{this};
};
