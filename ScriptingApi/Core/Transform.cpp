// Each bound member resolves its internal call once, by full signature;
// values cross by address as the engine's own types.
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/EngineObjectCalls_Local.h"
#include "ScriptingApi/Math/EngineMath_Local.h"

#include <cstring>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using TransformVectorRead = void (*)(System::Object*, Vector3f*);
using TransformVectorWrite = void (*)(System::Object*, const Vector3f*);
using TransformRotationRead = void (*)(System::Object*, Quaternionf*);
using TransformRotationWrite = void (*)(System::Object*, const Quaternionf*);
using TransformMatrixRead = void (*)(System::Object*, Matrix4x4f*);
using TransformVectorMap = Vector3f (*)(System::Object*, const Vector3f*);
using TransformGetter = System::Object* (*)(System::Object*);

// Turns a call that writes through an address into one that returns a value, so the vector getters
// below can be single expressions.
Vector3 ReadVector(TransformVectorRead read, Transform* transform)
{
    Vector3 value;
    // AsEngine yields the address of value itself under the engine's type, so the call fills the
    // local in place. This relies on Vector3 and Vector3f sharing one layout.
    read(transform, AsEngine<Vector3f>(&value));
    return value;
}

Quaternion ReadRotation(TransformRotationRead read, Transform* transform)
{
    Quaternion value;
    read(transform, AsEngine<Quaternionf>(&value));
    return value;
}

// Same scheme for the two matrix getters: the engine writes the whole matrix into the local, which
// is then returned by value.
Matrix4x4 ReadMatrix(TransformMatrixRead read, Transform* transform)
{
    Matrix4x4 value;
    read(transform, AsEngine<Matrix4x4f>(&value));
    return value;
}

// What the re-parenting warning of a layout transform says; scripts see it as
// a warning with the transform as context.
const char kRectTransformParentWarning[] =
    "The parent of a RectTransform was set through the parent property, which keeps its world position, rotation "
    "and scale; SetParent(parent, false) keeps its local layout instead.";
} // namespace

Vector3 Transform::get_position()
{
    return ReadVector(
        KELTO_ICALL(TransformVectorRead, "KeltoEngine.Transform::INTERNAL_get_position(KeltoEngine.Vector3&)"), this);
}

// value is this call's own copy, so the address handed over is valid only until the call returns.
void Transform::set_position(Vector3 value)
{
    KELTO_ICALL(TransformVectorWrite, "KeltoEngine.Transform::INTERNAL_set_position(KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&value));
}

Vector3 Transform::get_localPosition()
{
    return ReadVector(
        KELTO_ICALL(TransformVectorRead, "KeltoEngine.Transform::INTERNAL_get_localPosition(KeltoEngine.Vector3&)"),
        this);
}

void Transform::set_localPosition(Vector3 value)
{
    KELTO_ICALL(TransformVectorWrite, "KeltoEngine.Transform::INTERNAL_set_localPosition(KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&value));
}

// The world angles have no internal call of their own: they are derived from the world rotation,
// while the local angles below are read from the engine directly.
Vector3 Transform::get_eulerAngles() { return get_rotation().get_eulerAngles(); }

// What is stored is a quaternion, not the angles. A turn of 370 degrees about one axis is the same
// orientation as 10, so the angles read back need not be the ones set.
void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }

Vector3 Transform::get_localEulerAngles()
{
    return ReadVector(KELTO_ICALL(TransformVectorRead,
                                  "KeltoEngine.Transform::INTERNAL_get_localEulerAngles(KeltoEngine.Vector3&)"),
                      this);
}

void Transform::set_localEulerAngles(Vector3 value)
{
    KELTO_ICALL(TransformVectorWrite, "KeltoEngine.Transform::INTERNAL_set_localEulerAngles(KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&value));
}

// The three axis getters rotate a unit axis by the world rotation. Position and scale play no
// part, so the result keeps unit length as long as the rotation is normalized.
Vector3 Transform::get_right() { return get_rotation() * Vector3::get_right(); }
Vector3 Transform::get_up() { return get_rotation() * Vector3::get_up(); }
Vector3 Transform::get_forward() { return get_rotation() * Vector3::get_forward(); }

// Replaces the whole world rotation, so a roll about the old forward axis is lost.
void Transform::set_forward(Vector3 value) { set_rotation(Quaternion::LookRotation(value)); }

Quaternion Transform::get_rotation()
{
    return ReadRotation(
        KELTO_ICALL(TransformRotationRead, "KeltoEngine.Transform::INTERNAL_get_rotation(KeltoEngine.Quaternion&)"),
        this);
}

void Transform::set_rotation(Quaternion value)
{
    KELTO_ICALL(TransformRotationWrite, "KeltoEngine.Transform::INTERNAL_set_rotation(KeltoEngine.Quaternion&)")(
        this, AsEngine<Quaternionf>(&value));
}

Quaternion Transform::get_localRotation()
{
    return ReadRotation(KELTO_ICALL(TransformRotationRead,
                                    "KeltoEngine.Transform::INTERNAL_get_localRotation(KeltoEngine.Quaternion&)"),
                        this);
}

void Transform::set_localRotation(Quaternion value)
{
    KELTO_ICALL(TransformRotationWrite,
                "KeltoEngine.Transform::INTERNAL_set_localRotation(KeltoEngine.Quaternion&)")(
        this, AsEngine<Quaternionf>(&value));
}

Vector3 Transform::get_localScale()
{
    return ReadVector(
        KELTO_ICALL(TransformVectorRead, "KeltoEngine.Transform::INTERNAL_get_localScale(KeltoEngine.Vector3&)"),
        this);
}

void Transform::set_localScale(Vector3 value)
{
    KELTO_ICALL(TransformVectorWrite, "KeltoEngine.Transform::INTERNAL_set_localScale(KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&value));
}

Vector3 Transform::get_lossyScale()
{
    return ReadVector(
        KELTO_ICALL(TransformVectorRead, "KeltoEngine.Transform::INTERNAL_get_lossyScale(KeltoEngine.Vector3&)"),
        this);
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return ReadMatrix(KELTO_ICALL(TransformMatrixRead,
                                  "KeltoEngine.Transform::INTERNAL_get_worldToLocalMatrix(KeltoEngine.Matrix4x4&)"),
                      this);
}

Matrix4x4 Transform::get_localToWorldMatrix()
{
    return ReadMatrix(KELTO_ICALL(TransformMatrixRead,
                                  "KeltoEngine.Transform::INTERNAL_get_localToWorldMatrix(KeltoEngine.Matrix4x4&)"),
                      this);
}

// The public property adds nothing on reading; only the setter differs from its internal
// counterpart, by the warning.
Ref<Transform> Transform::get_parent() { return get_parentInternal(); }

Ref<Transform> Transform::get_parentInternal()
{
    return EngineResult<Transform>(KELTO_ICALL(TransformGetter, "KeltoEngine.Transform::get_parentInternal()")(this));
}

// Warns first, then re-parents in either case; the warning does not stop the change.
void Transform::set_parent(Ref<Transform> value)
{
    // Compares the runtime class's full name exactly, so a class derived from RectTransform under
    // another name would not trigger the warning.
    if (std::strcmp(GetRtClass()->fullName.c_str(), "KeltoEngine.RectTransform") == 0)
        Debug::LogWarning(System::String::New(kRectTransformParentWarning), this);
    set_parentInternal(value);
}

void Transform::set_parentInternal(Ref<Transform> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.Transform::set_parentInternal(KeltoEngine.Transform)")(this, value.Get());
}

// The short form keeps the world pose, and unlike the parent property it logs no warning for a
// rect transform.
void Transform::SetParent(Ref<Transform> parent) { SetParent(parent, true); }

void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*, bool),
                "KeltoEngine.Transform::SetParent(KeltoEngine.Transform,System.Boolean)")(this, parent.Get(),
                                                                                          worldPositionStays);
}

Ref<Transform> Transform::get_root()
{
    return EngineResult<Transform>(KELTO_ICALL(TransformGetter, "KeltoEngine.Transform::get_root()")(this));
}

int32_t Transform::get_childCount()
{
    return KELTO_ICALL(int32_t (*)(System::Object*), "KeltoEngine.Transform::get_childCount()")(this);
}

// The index is passed on unchecked; the bounds check and the exception come from the engine side.
// TransformEnumerator::get_Current relies on that.
Ref<Transform> Transform::GetChild(int32_t index)
{
    return EngineResult<Transform>(KELTO_ICALL(System::Object * (*)(System::Object*, int32_t),
                                               "KeltoEngine.Transform::GetChild(System.Int32)")(this, index));
}

void Transform::DetachChildren()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Transform::DetachChildren()")(this);
}

void Transform::SetAsFirstSibling()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Transform::SetAsFirstSibling()")(this);
}

Ref<Transform> Transform::Find(Ref<System::String> name)
{
    return EngineResult<Transform>(KELTO_ICALL(System::Object * (*)(System::Object*, System::String*),
                                               "KeltoEngine.Transform::Find(System.String)")(this, name.Get()));
}

// World adds the vector as it is; otherwise TransformDirection first turns it from the transform's
// axes into world axes. From (1, 0, 0), a move of (0, 0, 2) in World ends at (1, 0, 2); if the
// transform's rotation turns that move into (2, 0, 0), Self ends at (3, 0, 0). Both branches write
// the world position.
void Transform::Translate(Vector3 translation, Space relativeTo)
{
    // A value other than World counts as Self here, whereas Rotate treats a value other than Self
    // as World.
    if (relativeTo == Space::World)
        set_position(get_position() + translation);
    else
        set_position(get_position() + TransformDirection(translation));
}

void Transform::Translate(Vector3 translation) { Translate(translation, Space::Self); }

// Self changes the local rotation and World the world rotation, each by reading the current value
// and writing the product back.
void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion q = Quaternion::Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
    if (relativeTo == Space::Self)
    {
        // Multiplying on the right applies q in the transform's own, already turned axes; with the
        // factors swapped it would turn about the parent's axes.
        set_localRotation(get_localRotation() * q);
        return;
    }
    // Read once, because r appears three times in the product below and must be the same value in
    // each place.
    const Quaternion r = get_rotation();
    // The bracket expresses the world-space turn q in the transform's own axes, and r in front
    // brings it back. For a unit r the product equals q * r, so the turn is about the world axes;
    // with r as identity it is just q.
    set_rotation(r * (Quaternion::Inverse(r) * q * r));
}

void Transform::Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, Space::Self); }

void Transform::Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
{
    Rotate(Vector3(xAngle, yAngle, zAngle), relativeTo);
}

void Transform::Rotate(float xAngle, float yAngle, float zAngle) { Rotate(xAngle, yAngle, zAngle, Space::Self); }

// Reads the target's position once, at the time of the call; the transform does not follow a
// target that moves later. A failed test leaves the rotation as it was.
void Transform::LookAt(Ref<Transform> target, Vector3 worldUp)
{
    if (target)
        LookAt(target->get_position(), worldUp);
}

void Transform::LookAt(Ref<Transform> target) { LookAt(target, Vector3::get_up()); }

// The two target forms and the short position form end here. In the INTERNAL_CALL signatures the
// transform is listed as the first parameter, so this is passed explicitly along with the two
// addresses.
void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    KELTO_ICALL(void (*)(System::Object*, const Vector3f*, const Vector3f*),
                "KeltoEngine.Transform::INTERNAL_CALL_LookAt(KeltoEngine.Transform,KeltoEngine.Vector3&,"
                "KeltoEngine.Vector3&)")(this, AsEngine<Vector3f>(&worldPosition), AsEngine<Vector3f>(&worldUp));
}

void Transform::LookAt(Vector3 worldPosition) { LookAt(worldPosition, Vector3::get_up()); }

// Unlike the property reads, the four mapping calls return the engine vector by value, so the
// result goes through FromEngine instead of being written into a local.
Vector3 Transform::TransformDirection(Vector3 direction)
{
    return FromEngine(KELTO_ICALL(TransformVectorMap, "KeltoEngine.Transform::INTERNAL_CALL_TransformDirection("
                                                      "KeltoEngine.Transform,KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&direction)));
}

Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    return FromEngine(KELTO_ICALL(TransformVectorMap, "KeltoEngine.Transform::INTERNAL_CALL_InverseTransformDirection("
                                                      "KeltoEngine.Transform,KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&direction)));
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    return FromEngine(KELTO_ICALL(TransformVectorMap, "KeltoEngine.Transform::INTERNAL_CALL_TransformPoint("
                                                      "KeltoEngine.Transform,KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&position)));
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    return FromEngine(KELTO_ICALL(TransformVectorMap, "KeltoEngine.Transform::INTERNAL_CALL_InverseTransformPoint("
                                                      "KeltoEngine.Transform,KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&position)));
}

Ref<System::Collections::IEnumerator> Transform::GetEnumerator()
{
    // The enumerator's C++ class derives from System::Object alone and gets its interface from the
    // registration below, so no ordinary C++ conversion exists. The cast changes the pointer's
    // type, not the object.
    return Ref<System::Collections::IEnumerator>(
        reinterpret_cast<System::Collections::IEnumerator*>(New<TransformEnumerator>(Ref<Transform>(this)).Get()));
}

void TransformEnumerator::ctor(Ref<Transform> transform)
{
    // Holding the transform in a field lets the enumerator ask it for the count and the children
    // at each step.
    outer = transform;
    // One before the first child, so the first MoveNext lands on index 0.
    currentIndex = -1;
}

// With two children the index goes 0 (true), 1 (true), 2 (false). The increment happens on the
// false result too, so the index then lies past the last child. As the count is fresh, a child
// appended while the walk stands at index 1 is still visited: 2 < 3.
bool TransformEnumerator::MoveNext()
{
    const int32_t childCount = outer->get_childCount();
    return ++currentIndex < childCount;
}

// Fetches the child anew on each read, so two reads differ if the sibling order changes in
// between.
Ref<System::Object> TransformEnumerator::get_Current() { return outer->GetChild(currentIndex); }

void TransformEnumerator::Reset() { currentIndex = -1; }
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::Space, "KeltoEngine", "KeltoEngine", "Space") {}
KELTO_REGISTER_CLASS(KeltoEngine::Transform, "KeltoEngine", "KeltoEngine", "Transform")
{
    // Tells the runtime what the C++ base class does not show: scripts can treat a transform as a
    // sequence of its children.
    c.Implements<System::Collections::IEnumerable>();
}
// The slash marks a type nested in Transform for the runtime, although the C++ class stands beside
// it in the namespace.
KELTO_REGISTER_CLASS(KeltoEngine::TransformEnumerator, "KeltoEngine", "KeltoEngine", "Transform/Enumerator")
{
    // GetEnumerator's cast to IEnumerator depends on this declaration; the two must be kept
    // together.
    c.Implements<System::Collections::IEnumerator>();
}
