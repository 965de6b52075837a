#pragma once
// KeltoEngine.Transform: position, rotation and scale of a game object in its
// parent-child hierarchy. The values and the hierarchy live in the engine;
// each property is an internal call (values by address). The script side adds
// the Euler-angle and axis forms, moving and turning relative to a space, the
// look-at forms and the enumeration of the direct children (in sibling
// order; the child count is read at every step).
//
// Angles are degrees. Thread: main thread only.

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Math/Matrix4x4.h"

namespace KeltoEngine
{
// The space a movement or turn refers to.
KELTO_ENUM(Space, int32_t, World = 0, Self = 1)

class Transform : public Component
{
    KELTO_MANAGED_CLASS(Transform, Component)

    KELTO_METHOD(public, Vector3, get_position, ());
    KELTO_METHOD(public, void, set_position, (Vector3 value));
    KELTO_METHOD(public, Vector3, get_localPosition, ());
    KELTO_METHOD(public, void, set_localPosition, (Vector3 value));
    // The world rotation's Euler angles; setting builds the rotation from them.
    KELTO_METHOD(public, Vector3, get_eulerAngles, ());
    KELTO_METHOD(public, void, set_eulerAngles, (Vector3 value));
    // Each in [0, 360).
    KELTO_METHOD(public, Vector3, get_localEulerAngles, ());
    KELTO_METHOD(public, void, set_localEulerAngles, (Vector3 value));
    KELTO_METHOD(public, Vector3, get_right, ());
    KELTO_METHOD(public, Vector3, get_up, ());
    KELTO_METHOD(public, Vector3, get_forward, ());
    // Looks along value with up (0, 1, 0).
    KELTO_METHOD(public, void, set_forward, (Vector3 value));
    KELTO_METHOD(public, Quaternion, get_rotation, ());
    KELTO_METHOD(public, void, set_rotation, (Quaternion value));
    KELTO_METHOD(public, Quaternion, get_localRotation, ());
    KELTO_METHOD(public, void, set_localRotation, (Quaternion value));
    KELTO_METHOD(public, Vector3, get_localScale, ());
    KELTO_METHOD(public, void, set_localScale, (Vector3 value));
    // Approximate world scale.
    KELTO_METHOD(public, Vector3, get_lossyScale, ());
    KELTO_METHOD(public, Matrix4x4, get_worldToLocalMatrix, ());
    KELTO_METHOD(public, Matrix4x4, get_localToWorldMatrix, ());
    // Null for a root.
    KELTO_METHOD(public, Ref<Transform>, get_parent, ());
    // Keeps the world pose; a rect transform also logs a warning. Refused
    // (nothing changes) for this transform or a descendant as parent.
    KELTO_METHOD(public, void, set_parent, (Ref<Transform> value));
    KELTO_METHOD(public, void, SetParent, (Ref<Transform> parent));
    // worldPositionStays false keeps the local values instead.
    KELTO_METHOD(public, void, SetParent, (Ref<Transform> parent, bool worldPositionStays));
    KELTO_METHOD(public, Ref<Transform>, get_root, ());
    KELTO_METHOD(public, int32_t, get_childCount, ());
    // Raises KeltoException "Transform child out of bounds" outside 0..count-1.
    KELTO_METHOD(public, Ref<Transform>, GetChild, (int32_t index));
    KELTO_METHOD(public, void, DetachChildren, ());
    KELTO_METHOD(public, void, SetAsFirstSibling, ());
    // "" this transform, ".." the parent, "a/b" children by name, "/..." from
    // the scene roots; null when nothing matches.
    KELTO_METHOD(public, Ref<Transform>, Find, (Ref<System::String> name));

    KELTO_METHOD(public, void, Translate, (Vector3 translation, Space relativeTo));
    KELTO_METHOD(public, void, Translate, (Vector3 translation));
    KELTO_METHOD(public, void, Rotate, (Vector3 eulerAngles, Space relativeTo));
    KELTO_METHOD(public, void, Rotate, (Vector3 eulerAngles));
    KELTO_METHOD(public, void, Rotate, (float xAngle, float yAngle, float zAngle, Space relativeTo));
    KELTO_METHOD(public, void, Rotate, (float xAngle, float yAngle, float zAngle));
    // Nothing for a null or destroyed target.
    KELTO_METHOD(public, void, LookAt, (Ref<Transform> target, Vector3 worldUp));
    KELTO_METHOD(public, void, LookAt, (Ref<Transform> target));
    KELTO_METHOD(public, void, LookAt, (Vector3 worldPosition, Vector3 worldUp));
    KELTO_METHOD(public, void, LookAt, (Vector3 worldPosition));
    KELTO_METHOD(public, Vector3, TransformDirection, (Vector3 direction));
    KELTO_METHOD(public, Vector3, InverseTransformDirection, (Vector3 direction));
    KELTO_METHOD(public, Vector3, TransformPoint, (Vector3 position));
    KELTO_METHOD(public, Vector3, InverseTransformPoint, (Vector3 position));
    // A new enumerator over the direct children.
    KELTO_METHOD(public, Ref<System::Collections::IEnumerator>, GetEnumerator, ());

private:
    KELTO_METHOD(private, Ref<Transform>, get_parentInternal, ());
    KELTO_METHOD(private, void, set_parentInternal, (Ref<Transform> value));

public:
};

// The child enumerator: MoveNext compares the next index with the child count
// read now; get_Current is GetChild(index), so it raises before the first
// MoveNext and after the last child.
class TransformEnumerator : public System::Object
{
    KELTO_MANAGED_CLASS(TransformEnumerator, System::Object)

    KELTO_FIELD(private, Ref<Transform>, outer);
    KELTO_FIELD(private, int32_t, currentIndex);

    KELTO_CTOR(internal, (Ref<Transform> transform));
    KELTO_METHOD(public, bool, MoveNext, ());
    KELTO_METHOD(public, Ref<System::Object>, get_Current, ());
    KELTO_METHOD(public, void, Reset, ());
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::Space)
