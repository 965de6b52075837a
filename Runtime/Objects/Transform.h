#pragma once
// Transform: places a game object in space - a position, rotation and scale
// relative to a parent transform - and links the transforms of a scene into
// one forest (m_Father, m_Children in sibling order; both sides of every link
// are stored). Every game object has exactly one, at index 0 of its component
// list. RectTransform (the UI's layout transform) derives from it.
//
// Only local values are stored. World values are derived on demand from the
// parent chain; the local-to-world matrix is cached per transform and
// invalidated, for the whole subtree, by every delivered change.
//
// Change notification: every change is delivered down the subtree with a
// change mask (the k*Changed constants below). Components of a game object
// that handle "OnTransformChanged" receive the mask as an int argument; parent
// changes also refresh the activation of the affected game objects and send
// "OnTransformParentChanged". The deferred setters only record the change; one
// SendPendingChanges call on the hierarchy's root delivers it.
//
// Conventions: quaternions (x, y, z, w), column-major matrices acting on
// column vectors, angles in radians except the Euler-angle accessors (degrees).
//
// Thread: main thread only - even the reading operations fill the matrix cache.

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/LazyPPtr.h"

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Memory/StlAllocator.h"

#include <cstdint>
#include <vector>

class Transform : public Kelto::Component
{
    KELTO_DECLARE_OBJECT(Transform, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    using ChildList = std::vector<LazyPPtr<Transform>, StlAllocator<LazyPPtr<Transform>, kMemDynamicArray>>;

    // Change-mask bits. The low eight can be pending on a transform.
    static constexpr uint32_t kPositionChanged = 0x1;
    static constexpr uint32_t kRotationChanged = 0x2;
    static constexpr uint32_t kScaleChanged = 0x8;
    static constexpr uint32_t kParentChanged = 0x20;
    static constexpr uint32_t kLoaded = 0x40;
    static constexpr uint32_t kSiblingOrderChanged = 0x80;
    // Only in delivered masks: the change comes from an ancestor.
    static constexpr uint32_t kChangedByAncestor = 0x100;
    static constexpr uint32_t kPositionRotationScale = kPositionChanged | kRotationChanged | kScaleChanged;

    // Scale kinds of one transform, and transform types of a chain (the OR of
    // its kinds with the mirrored bit as the parity of mirrored levels; a
    // non-uniform bit clears the uniform bit). Values: 0, 1, 2 or 6.
    static constexpr uint8_t kNoScale = 0;
    static constexpr uint8_t kUniformScale = 1;
    static constexpr uint8_t kNonUniformScale = 2;
    static constexpr uint8_t kMirrored = 4;

    enum SetParentMode : int32_t
    {
        kWorldPositionStays = 1, // local values recomputed to keep the world pose
        kKeepLocalValues = 2,    // local values kept; the world pose follows the parent
    };

    // Position 0, scale 0 (every creation path resets or reads it), rotation
    // identity, pending mask kPositionRotationScale, no parent or children.
    Transform(MemLabel label, ObjectCreationMode mode);
    ~Transform() override;

    // Identity rotation, zero position, unit scale; sends mask 0xB when a
    // game object is attached.
    void ResetToDefaults() override;
    // Invalidates the subtree's matrix caches; unless bit 0 of the mode is
    // set (loaded from a file) also reclassifies the scale and sends 0x4B.
    void AwakeAfterLoad(AwakeMode mode) override;
    // The load-time repair: non-finite floats become 0, the rotation is
    // normalised, the parent lists this transform, and the child list loses
    // entries that cannot be loaded, have another parent or are repeated.
    void CheckConsistency() override;
    // 8 (Kelto::kSupportsTransformChanged) when a component of the game object
    // handles "OnTransformChanged".
    uint32_t GetSupportedMessages() override;
    // Follows the game object's mask: sends "OnTransformChanged" only while
    // the mask has bit 8.
    void SupportedMessagesDidChange(uint32_t mask) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Local values (Transform.cpp).
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    // Stored as given (no comparison); mask 0x1.
    void SetLocalPosition(const Vector3f& position);
    // Stored normalised (identity below length 1e-5); mask 0x2.
    void SetLocalRotation(const Quaternionf& rotation);
    // Mask 0xB.
    void SetLocalScale(const Vector3f& scale);
    // Degrees, applied z, then x, then y.
    void SetLocalEulerAngles(const Vector3f& degrees);
    // Degrees, each in [0, 360).
    Vector3f GetLocalEulerAngles() const;
    // Mask 0xB, one delivery.
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Store a value only when it moved by at least 1e-5 (a rotation q or -q
    // counts as unchanged) and record the change without delivering it.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    // Store a value and record the change without comparing or delivering
    // (the animator's write-back; SendPendingChanges delivers it).
    void SetLocalPositionPending(const Vector3f& position);
    void SetLocalRotationPending(const Quaternionf& rotation);
    void SetLocalScalePending(const Vector3f& scale);

    uint8_t GetScaleKind() const { return m_ScaleKind; }
    void RecalculateScaleKind();
    uint8_t GetPendingChangeMask() const { return m_PendingChangeMask; }
    bool GetSendsChangeMessage() const { return m_SendChangeMessage; }

    // --- World space (Transform_Matrices.cpp). Walk the parent chain; none
    // of the vector queries uses the matrix cache.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Also the chain's transform type, from the scale kinds.
    uint8_t GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    // Scale components of magnitude up to 1e-5 count as 0 (that axis maps to 0).
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    // The diagonal of GetWorldScale: exact unless a rotated non-uniform scale
    // lies on the chain.
    Vector3f GetWorldScaleLossy() const;
    // The world position at which localPoint would lie on worldTarget.
    Vector3f ComputePositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint) const;

    // Mask 0x1.
    void SetPosition(const Vector3f& position);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetPositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint);
    // Not normalised, no notification.
    void SetRotation(const Quaternionf& rotation);
    // Not normalised; mask 0x2.
    void SetRotationAndNotify(const Quaternionf& rotation);
    // Normalised (identity below length 1e-5); mask 0x2.
    void SetRotationNormalized(const Quaternionf& rotation);
    // Mask 0x3, one delivery.
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    // Sets the local scale so that the world rotation-and-scale comes as
    // close to rotationScale as a per-axis scale can; set the rotation for the
    // current parent first. No notification.
    void SetWorldRotationAndScale(const Matrix3x3f& rotationScale);

    // Returns the scale kind.
    uint8_t CalculateLocalMatrix(Matrix4x4f& out) const;
    // The cached world matrix, computed where needed from the nearest valid
    // ancestor down. Returns the chain's transform type.
    uint8_t CalculateLocalToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // The world matrix's scale part (identity without scale on the chain).
    uint8_t GetWorldScaleMatrix(Matrix4x4f& out);
    // For renderers that apply non-uniform scale apart: with a non-uniform
    // scale on the chain, matrix is the TR world matrix and scaleMatrix the
    // rest; otherwise matrix is the full world matrix, scaleMatrix identity
    // and uniformScale the product of the x scales. Uses no cache.
    uint8_t CalculateMatrixWithSeparatedScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const;
    bool IsCachedMatrixValid() const { return m_CacheValid; }
    uint8_t GetCachedTransformType() const { return m_CachedTransformType; }

    // --- Change notification (Transform_Notification.cpp).
    // Delivers the pending changes plus mask to this transform and its
    // subtree, parents before children.
    void SendTransformChanged(uint32_t mask);
    void InvalidateCachedMatrices();
    // Delivers recorded deferred changes in the subtree.
    void SendPendingChanges();
    // "OnBeforeTransformParentChanged" to this transform's game object and
    // every descendant's, parents first.
    void SendBeforeTransformParentChanged();
    // SendMessageAny on the game objects of the subtree, parents first.
    void BroadcastMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // --- Hierarchy (Transform_Hierarchy.cpp).
    // Re-parents (null: make a root); appends to the new parent's children.
    // Refused (false) while this or the new parent's game object is being
    // destroyed, when the new parent is this transform or a descendant, and,
    // with an error, while the old or new parent's game object is activating.
    bool SetParent(Transform* parent, SetParentMode mode = kWorldPositionStays);
    // Takes the transform out of its parent's child list before destruction
    // (its own parent reference stays).
    void RemoveFromParent();
    // Moves the transform to index 0 among its siblings (mask 0x80).
    void SetAsFirstSibling();
    Transform* GetParent() const { return m_Father.Resolve(); }
    int32_t GetChildCount() const { return static_cast<int32_t>(m_Children.size()); }
    // 0 <= index < GetChildCount(); null when the child cannot be resolved.
    Transform* GetChild(int32_t index) const;
    // The index of the child in the list, or -1.
    int32_t FindChild(const Transform* child) const;
    // Erases the child's entry (others keep their order); the child's parent
    // reference is not touched.
    void RemoveChildEntry(const Transform* child);
    // Cloning: appends child (a fresh copy without parent) to the child list
    // and makes this its parent; no checks, no notification.
    void AttachClonedChild(Transform& child);
    Transform* GetRoot();
    int32_t CountParents() const;
    // A '/'-separated path of game object names below this transform; ".."
    // goes to the parent; a leading '/' searches the active game objects
    // (FindActiveTransformWithPath). "" gives this transform. Null when
    // nothing matches or nesting exceeds 2000 levels.
    Transform* FindByPath(const char* path);

    // --- Hooks of layout transforms (RectTransform overrides them).
    // Re-parenting keeps the world rectangle: saved before, restored after.
    virtual void SaveWorldRect() {}
    virtual void RestoreWorldRect() {}
    // Merging another transform's values into this one set this position.
    virtual void SetAnchoredPositionFromMerge(const Vector3f&) {}

private:
    friend void MergeTransformInto(Transform& source, Transform& target, bool copyValues);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_CachedLocalToWorld;
    uint8_t m_CachedTransformType = 0;
    bool m_CacheValid = false;
    uint8_t m_PendingChangeMask = kPositionRotationScale;
    uint8_t m_ScaleKind = kNoScale;
    bool m_SendChangeMessage = false;
    ChildList m_Children;
    LazyPPtr<Transform> m_Father;
};

// True when candidate is transform itself or one of its ancestors.
bool IsChildOrSameTransform(const Transform& transform, const Transform& candidate);

// The transform at path among the active game objects (tagged list first,
// then untagged): the first game object whose name starts the path, followed
// by '/' or the end, whose transform (a root, for a path starting with '/')
// leads to an active game object's transform. Null when none.
Transform* FindActiveTransformWithPath(const char* path);

// Moves source's parent slot (unless target has a parent) and children to
// target; with copyValues also its local values (recorded as pending
// changes, not delivered). Used when a game object has two transforms.
void MergeTransformInto(Transform& source, Transform& target, bool copyValues);
