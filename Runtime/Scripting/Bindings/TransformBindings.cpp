// Internal calls of KeltoEngine.Transform: local and world values, space
// conversions, the hierarchy and look-ups by path. Values cross by address
// as the engine's own types; every change goes through the transform's own
// setters, which announce it to the hierarchy. A RectTransform is a
// Transform here.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <string>

namespace
{
// Dereferences the result at once, so each call below relies on the strict conversion not
// returning null. Code that accepts a missing transform, such as a parent argument, has to use
// ScriptingWrapperTo instead.
Transform& Self(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Transform>(self); }

// The result is written to memory the caller supplies, so value must point to a valid Vector3f.
// The other INTERNAL_get_ calls follow the same rule with their own types.
void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalPosition();
}

// Sets the place relative to the parent. For a transform without a parent, local and world
// position are the same.
void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalEulerAngles(*value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = Self(self).GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    // World rotations go in through SetRotationNormalized, here and in LookAt; the local rotation
    // below goes to SetLocalRotation as the script gave it.
    Self(self).SetRotationNormalized(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = Self(self).GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}

// Has no setter beside it. A rotated child under an unevenly scaled parent is skewed, and three
// factors cannot express that exactly, so the value is an approximation in such cases.
void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetWorldScaleLossy();
}

// Maps world space to this transform's space; the matrix after it maps the other way.
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetLocalToWorldMatrix();
}

ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self)
{
    // A transform without a parent is not treated apart, so this relies on
    // GetOrCreateScriptingWrapper accepting null.
    return GetOrCreateScriptingWrapper(Self(self).GetParent());
}

// A null or destroyed parent means none.
void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Self(self).SetParent(ScriptingWrapperTo<Transform>(parent), Transform::kWorldPositionStays);
}

void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    // Take a transform at (1, 0, 0) without a parent, and a new parent at (5, 0, 0) with no
    // rotation or scale. With true the world position stays (1, 0, 0) and the local one becomes
    // (-4, 0, 0). With false the local one stays (1, 0, 0) and the object moves to (6, 0, 0). The
    // property setter above acts as with true.
    Self(self).SetParent(ScriptingWrapperTo<Transform>(parent),
                         worldPositionStays ? Transform::kWorldPositionStays : Transform::kKeepLocalValues);
}

// Falls back to turning the forward axis onto the direction when the up
// vector is parallel to it; a direction too short to point changes nothing.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition,
                                           const Vector3f* worldUp)
{
    Transform& transform = Self(self);
    // Points from the transform to the target in world space, and is not yet normalised: its
    // length is still needed for the test below.
    const Vector3f direction = *worldPosition - transform.GetPosition();
    // Only a starting value: it is replaced by the look rotation or by the fallback, or the method
    // returns before using it.
    Quaternionf rotation = kQuaternionfIdentity;
    if (!LookRotationToQuaternion(direction, *worldUp, rotation))
    {
        const float length = Magnitude(direction);
        // Also keeps the division below away from zero. When the target is the transform's own
        // position, the direction is (0, 0, 0) and the rotation stays as it was.
        if (length <= 0.00001f)
            return;
        // With the target 5 units straight above and (0, 1, 0) as up, the direction is (0, 5, 0),
        // its length 5, and the z axis is turned onto (0, 1, 0). The up vector plays no part here,
        // so it does not control the roll.
        rotation = FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
    }
    transform.SetRotationNormalized(rotation);
}

// The four conversions return their result by value, where the getters above write through a
// pointer. The managed declarations have to match that form.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return Self(self).TransformDirection(*direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return Self(self).InverseTransformDirection(*direction);
}

// Takes a position, so the transform's own place counts; the direction calls above are for vectors
// that have no place.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).TransformPoint(*position);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).InverseTransformPoint(*position);
}

ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(Self(self).GetRoot());
}

int32_t Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self) { return Self(self).GetChildCount(); }

// A refused detachment ends the call instead of looping on that child.
void Transform_CUSTOM_DetachChildren(ScriptingObjectPtr self)
{
    Transform& transform = Self(self);
    // Takes the first child each time, because a detached child leaves the list and the next one
    // moves to index 0. Counting an index up would skip some: with A, B and C, once A is gone
    // index 1 is C.
    while (transform.GetChildCount() > 0)
    {
        Transform* child = transform.GetChild(0);
        // The children keep their place in the world. On an early return those already detached
        // stay so, and the rest keep this parent.
        if (!child || !child->SetParent(nullptr, Transform::kWorldPositionStays))
            return;
    }
}

void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self) { Self(self).SetAsFirstSibling(); }

ScriptingObjectPtr Transform_CUSTOM_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Kept in a local so that the pointer from c_str() stays valid throughout the search.
    const std::string path = ScriptingStringToCppString(name);
    // The search result is wrapped without a check, so a path that finds nothing depends on the
    // wrapper call taking null, as the parent getter does.
    return GetOrCreateScriptingWrapper(Self(self).FindByPath(path.c_str()));
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = Self(self);
    // With three children, 0 to 2 are accepted, while -1 and 3 raise; without children every index
    // raises. The line after relies on the raise not returning, as it uses the index unchecked.
    if (index < 0 || index >= transform.GetChildCount())
        RaiseKeltoException("Transform child out of bounds");
    return GetOrCreateScriptingWrapper(transform.GetChild(index));
}
} // namespace

// The handlers above are private to this source file, so a handler without a line here cannot be
// reached from scripts. Add the line together with a new handler; the order of the lines does not
// matter.
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_position, Transform_CUSTOM_INTERNAL_get_position)
KELTO_REGISTER_ICALL(Transform, INTERNAL_set_position, Transform_CUSTOM_INTERNAL_set_position)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_localPosition, Transform_CUSTOM_INTERNAL_get_localPosition)
KELTO_REGISTER_ICALL(Transform, INTERNAL_set_localPosition, Transform_CUSTOM_INTERNAL_set_localPosition)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_localEulerAngles, Transform_CUSTOM_INTERNAL_get_localEulerAngles)
KELTO_REGISTER_ICALL(Transform, INTERNAL_set_localEulerAngles, Transform_CUSTOM_INTERNAL_set_localEulerAngles)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_rotation, Transform_CUSTOM_INTERNAL_get_rotation)
KELTO_REGISTER_ICALL(Transform, INTERNAL_set_rotation, Transform_CUSTOM_INTERNAL_set_rotation)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_localRotation, Transform_CUSTOM_INTERNAL_get_localRotation)
KELTO_REGISTER_ICALL(Transform, INTERNAL_set_localRotation, Transform_CUSTOM_INTERNAL_set_localRotation)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_localScale, Transform_CUSTOM_INTERNAL_get_localScale)
KELTO_REGISTER_ICALL(Transform, INTERNAL_set_localScale, Transform_CUSTOM_INTERNAL_set_localScale)
KELTO_REGISTER_ICALL(Transform, get_parentInternal, Transform_Get_Custom_PropParentInternal)
KELTO_REGISTER_ICALL(Transform, set_parentInternal, Transform_Set_Custom_PropParentInternal)
KELTO_REGISTER_ICALL(Transform, SetParent, Transform_CUSTOM_SetParent)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_worldToLocalMatrix, Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_localToWorldMatrix, Transform_CUSTOM_INTERNAL_get_localToWorldMatrix)
KELTO_REGISTER_ICALL(Transform, INTERNAL_CALL_LookAt, Transform_CUSTOM_INTERNAL_CALL_LookAt)
KELTO_REGISTER_ICALL(Transform, INTERNAL_CALL_TransformDirection, Transform_CUSTOM_INTERNAL_CALL_TransformDirection)
KELTO_REGISTER_ICALL(Transform, INTERNAL_CALL_InverseTransformDirection,
                     Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection)
KELTO_REGISTER_ICALL(Transform, INTERNAL_CALL_TransformPoint, Transform_CUSTOM_INTERNAL_CALL_TransformPoint)
KELTO_REGISTER_ICALL(Transform, INTERNAL_CALL_InverseTransformPoint, Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint)
KELTO_REGISTER_ICALL(Transform, get_root, Transform_Get_Custom_PropRoot)
KELTO_REGISTER_ICALL(Transform, get_childCount, Transform_Get_Custom_PropChildCount)
KELTO_REGISTER_ICALL(Transform, DetachChildren, Transform_CUSTOM_DetachChildren)
KELTO_REGISTER_ICALL(Transform, SetAsFirstSibling, Transform_CUSTOM_SetAsFirstSibling)
KELTO_REGISTER_ICALL(Transform, Find, Transform_CUSTOM_Find)
KELTO_REGISTER_ICALL(Transform, INTERNAL_get_lossyScale, Transform_CUSTOM_INTERNAL_get_lossyScale)
KELTO_REGISTER_ICALL(Transform, GetChild, Transform_CUSTOM_GetChild)
