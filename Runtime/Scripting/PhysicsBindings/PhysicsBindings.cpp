/*
 * Carries script calls into the 3D physics classes and brings results back as managed objects.
 * Most calls resolve the managed self to its native component and forward to it, with vectors
 * passed by pointer in both directions. Ray casts and overlaps go through the physics manager,
 * cope with its absence, and give scripts wrappers in place of native colliders. The registration
 * function at the end binds names to functions and also installs two converters, which build
 * managed collision and controller-hit objects from native records. Those converters write at
 * field offsets looked up by name and cached per class.
 */
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Math/Ray.h"

#include "Platform/Aotrun/Object.h"
#include "Platform/PhysicsKit/Actor.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The result is dereferenced without a test, so these helpers depend on the strict conversion not
// returning for an object that has no native side.
Rigidbody& SelfBody(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Rigidbody>(self); }
Collider& SelfCollider(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Collider>(self); }

// The actor may be null even when the body exists, so each caller tests it and falls back to a
// default value.
PhysicsKit::Actor* ActorOf(ScriptingObjectPtr self) { return SelfBody(self).GetActor(); }

// --- Physics.
void Physics_Get_Gravity(Vector3f* out)
{
    // Without a physics manager gravity reads as zero, and the setter below does nothing.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    *out = manager ? manager->GetGravity() : Vector3f(0, 0, 0);
}
void Physics_Set_Gravity(const Vector3f* value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetGravity(*value);
}
void Physics_IgnoreCollision(ScriptingObjectPtr a, ScriptingObjectPtr b, bool ignore)
{
    // Both colliders are resolved before the manager is looked up, so the strict conversion is
    // applied to the arguments even when there is no manager to do the work.
    Collider& first = *ScriptingWrapperToStrict<Collider>(a);
    Collider& second = *ScriptingWrapperToStrict<Collider>(b);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->IgnoreCollision(first, second, ignore);
}

// --- Ray casts and overlaps. Directions not longer than 1e-5 (or NaN) cast
// nothing; the others are normalised, so the distance counts along the unit
// ray whatever the caller's length.
constexpr float kMinDirectionLength = 1e-5f;

// Builds the unit ray, or returns false and leaves the ray as it was. A direction of (0, 0, 5) has
// length 5 and becomes (0, 0, 1), so a distance of 10 reaches 10 units along it, not 50.
bool MakeRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    const float length = Magnitude(direction);
    // The test is a negated "greater than" on purpose: a comparison with NaN is false, so NaN is
    // refused here, while "length <= kMinDirectionLength" would let it through to the division.
    if (!(length > kMinDirectionLength))
        return false;
    ray = Ray(origin, direction / length);
    return true;
}

// The native hit names the native collider; the managed record must hold
// only its wrapper, never a pointer the collector does not know.
void StoreManagedCollider(RaycastHit& hit)
{
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(hit.collider);
    // The field is declared as a native pointer, so the wrapper's bytes are copied over it instead
    // of being assigned. Afterwards hit.collider must not be used as a native collider, and a hit
    // must not be converted twice.
    std::memcpy(&hit.collider, &wrapper, sizeof(wrapper));
}

// Null when there is no scripting manager; the array conversion below then returns null as well.
ScriptingClass* RaycastHitClass()
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? manager->GetCommonClasses().raycastHit : nullptr;
}

// Returns null only when the managed RaycastHit class is not available; no hits give an array of
// length zero.
ScriptingArrayPtr ConvertRaycastHitsToScripting(const std::vector<RaycastHit>& hits)
{
    ScriptingClass* klass = RaycastHitClass();
    if (!klass)
        return nullptr;
    // The element size is that of the native struct, because whole records are copied in. The
    // managed RaycastHit must therefore have the same size and field layout, and a field added on
    // one side must be added on the other.
    ScriptingArrayPtr array = CreateScriptingArray(klass, int32_t(sizeof(RaycastHit)), int32_t(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // Converts a copy, since the source list is const and its hits keep their native collider
        // pointers.
        RaycastHit element = hits[i];
        StoreManagedCollider(element);
        std::memcpy(GetScriptingArrayElementAddress(array, int32_t(i), int32_t(sizeof(RaycastHit))), &element,
                    sizeof(RaycastHit));
    }
    return array;
}

bool Physics_Raycast(const Vector3f* origin, const Vector3f* direction, RaycastHit* hit, float distance,
                     int32_t layerMask)
{
    // Cleared before anything can fail, so each false return leaves the caller with no collider.
    // The hit's other fields then keep whatever the caller had in them.
    hit->collider = nullptr;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!manager || !MakeRay(*origin, *direction, ray))
        return false;
    // The cast fills a local record, so the caller's managed struct never holds a native collider
    // pointer, not even briefly. It is copied out only after the collider has been replaced.
    RaycastHit found;
    if (!manager->Raycast(ray, found, layerMask, distance))
        return false;
    StoreManagedCollider(found);
    std::memcpy(hit, &found, sizeof(RaycastHit));
    return true;
}

bool Physics_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance, int32_t layerMask)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // The order matters: MakeRay fills the ray that the cast reads, and the && chain stops before
    // the cast when there is no manager or the direction is unusable.
    return manager && MakeRay(*origin, *direction, ray) && manager->RaycastTest(ray, layerMask, distance);
}

ScriptingArrayPtr Physics_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                     int32_t layerMask)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // An unusable direction or a missing manager takes the same path as a cast that hits nothing,
    // so the script gets an empty array and not null.
    if (!manager || !MakeRay(*origin, *direction, ray))
        return ConvertRaycastHitsToScripting({});
    return ConvertRaycastHitsToScripting(manager->RaycastAll(ray, layerMask, distance));
}

ScriptingArrayPtr Physics_OverlapSphere(const Vector3f* position, float radius, int32_t layerMask)
{
    // Gives the case without a manager an empty list to refer to, so the code below has one path
    // and produces an array of length zero.
    static const std::vector<Collider*> s_None;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const std::vector<Collider*>& found = manager ? manager->OverlapSphere(*position, radius, layerMask) : s_None;
    const ScriptingManager* scripting = GetScriptingManager();
    // The element class is Collider itself, whichever kinds of collider were found.
    ScriptingClass* klass = scripting ? scripting->ClassIDToScriptingClass(ClassID::Collider) : nullptr;
    if (!klass)
        return nullptr;
    // The elements are references, so the element size is a pointer's. They are set one by one
    // through the runtime, unlike the ray cast hits, whose structs are copied into the array as
    // bytes.
    ScriptingArrayPtr array = CreateScriptingArray(klass, int32_t(sizeof(void*)), int32_t(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElement(array, int32_t(i), GetOrCreateScriptingWrapper(found[i]));
    return array;
}

// The mouse dispatch casts into 2D physics only where the module is there.
bool Physics2D_Get_IsInstalled() { return GetPhysics2DModule() != nullptr; }

// --- Rigidbody.
void Rigidbody_Get_Velocity(ScriptingObjectPtr self, Vector3f* out) { *out = SelfBody(self).GetVelocity(); }
void Rigidbody_Set_Velocity(ScriptingObjectPtr self, const Vector3f* value) { SelfBody(self).SetVelocity(*value); }
// The value is read from the actor, not from the component, so a body without an actor reports 0.
// The angular drag below works the same way.
float Rigidbody_Get_Drag(ScriptingObjectPtr self)
{
    PhysicsKit::Actor* actor = ActorOf(self);
    return actor ? actor->getLinearDamping() : 0.0f;
}
void Rigidbody_Set_Drag(ScriptingObjectPtr self, float value) { SelfBody(self).SetDrag(value); }
float Rigidbody_Get_AngularDrag(ScriptingObjectPtr self)
{
    PhysicsKit::Actor* actor = ActorOf(self);
    return actor ? actor->getAngularDamping() : 0.0f;
}
void Rigidbody_Set_AngularDrag(ScriptingObjectPtr self, float value) { SelfBody(self).SetAngularDrag(value); }
void Rigidbody_Set_UseGravity(ScriptingObjectPtr self, bool value) { SelfBody(self).SetUseGravity(value); }
bool Rigidbody_Get_IsKinematic(ScriptingObjectPtr self)
{
    PhysicsKit::Actor* actor = ActorOf(self);
    // A body without an actor reports false.
    return actor && actor->readBodyFlag(PhysicsKit::kKinematic);
}
void Rigidbody_Set_IsKinematic(ScriptingObjectPtr self, bool value) { SelfBody(self).SetIsKinematic(value); }
void Rigidbody_Set_FreezeRotation(ScriptingObjectPtr self, bool value) { SelfBody(self).SetFreezeRotation(value); }
// The value is handed on as a plain integer, with no range check at this level.
void Rigidbody_Set_Constraints(ScriptingObjectPtr self, int32_t value) { SelfBody(self).SetConstraints(value); }
void Rigidbody_AddForce(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
{
    // The mode is passed on as a plain integer and is not checked here; the other force and torque
    // calls below treat it the same way.
    SelfBody(self).AddForce(*force, mode);
}
void Rigidbody_AddTorque(ScriptingObjectPtr self, const Vector3f* torque, int32_t mode)
{
    SelfBody(self).AddTorque(*torque, mode);
}
void Rigidbody_AddRelativeTorque(ScriptingObjectPtr self, const Vector3f* torque, int32_t mode)
{
    SelfBody(self).AddRelativeTorque(*torque, mode);
}
void Rigidbody_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f* force, const Vector3f* position,
                                  int32_t mode)
{
    SelfBody(self).AddForceAtPosition(*force, *position, mode);
}
void Rigidbody_AddExplosionForce(ScriptingObjectPtr self, float force, const Vector3f* position, float radius,
                                 float upwardsModifier, int32_t mode)
{
    SelfBody(self).AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}
void Rigidbody_Get_CenterOfMass(ScriptingObjectPtr self, Vector3f* out)
{
    PhysicsKit::Actor* actor = ActorOf(self);
    // The component-wise copy is needed because the physics library has its own vector type. The
    // position is in the actor's local space, not the world's.
    const PhysicsKit::Vec3 v = actor ? actor->getCMassLocalPosition() : PhysicsKit::Vec3{};
    *out = Vector3f(v.x, v.y, v.z);
}
void Rigidbody_Set_DetectCollisions(ScriptingObjectPtr self, bool value) { SelfBody(self).SetDetectCollisions(value); }
void Rigidbody_MovePosition(ScriptingObjectPtr self, const Vector3f* position)
{
    SelfBody(self).MovePosition(*position);
}
void Rigidbody_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    SelfBody(self).MoveRotation(*rotation);
}

// --- Collider.
ScriptingObjectPtr Collider_Get_AttachedRigidbody(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfCollider(self).GetRigidbody());
}
void Collider_Get_Bounds(ScriptingObjectPtr self, AABB* out) { *out = SelfCollider(self).GetBounds(); }

ScriptingObjectPtr MeshCollider_Get_SharedMesh(ScriptingObjectPtr self)
{
    // Resolved as a MeshCollider and not through SelfCollider, whose result has the base type. The
    // shared mesh comes back as a reference object, which has to be dereferenced to get the mesh
    // that the wrapper stands for.
    return GetOrCreateScriptingWrapper(ScriptingWrapperToStrict<MeshCollider>(self)->GetSharedMesh().Dereference());
}

// --- The managed Collision.
// A field's offset counts from the object's start; -1 marks a field the class
// lacks, whose store is skipped.
int32_t FieldOffset(ScriptingClass* klass, const char* name)
{
    ScriptingField* field = GetScriptingClassFieldByName(klass, name);
    return field ? GetScriptingFieldOffset(field) : -1;
}

// The managed Collision's and ContactPoint's field offsets, looked up on the
// first conversion and again only when the classes change. A value type's
// fields sit at its offsets minus the object header inside an array element.
struct CollisionLayout
{
    // The two classes are the cache's key: the offsets below are valid only for this pair.
    ScriptingClass* collisionClass = nullptr;
    ScriptingClass* contactClass = nullptr;
    // The first four offsets belong to the collision class, a normal object, and are written with
    // Store.
    int32_t relativeVelocity = -1;
    int32_t rigidbody = -1;
    int32_t collider = -1;
    int32_t contacts = -1;
    // These four belong to the contact class, whose values lie inside an array, and must be
    // written with StoreInElement. Using Store for them would miss by the size of the object
    // header.
    int32_t point = -1;
    int32_t normal = -1;
    int32_t thisCollider = -1;
    int32_t otherCollider = -1;
};

// Returns the one shared layout, refilled in place when either class differs from the last call. A
// reference kept from an earlier call would then show the new offsets, and nothing here guards
// against use from several threads.
const CollisionLayout& GetCollisionLayout(ScriptingClass* collisionClass, ScriptingClass* contactClass)
{
    static CollisionLayout s_Layout;
    // The stored classes start as null and the caller passes only non-null ones, so the first call
    // always fills the layout.
    if (s_Layout.collisionClass != collisionClass || s_Layout.contactClass != contactClass)
    {
        s_Layout.collisionClass = collisionClass;
        s_Layout.contactClass = contactClass;
        s_Layout.relativeVelocity = FieldOffset(collisionClass, "m_RelativeVelocity");
        s_Layout.rigidbody = FieldOffset(collisionClass, "m_Rigidbody");
        s_Layout.collider = FieldOffset(collisionClass, "m_Collider");
        s_Layout.contacts = FieldOffset(collisionClass, "m_Contacts");
        s_Layout.point = FieldOffset(contactClass, "m_Point");
        s_Layout.normal = FieldOffset(contactClass, "m_Normal");
        s_Layout.thisCollider = FieldOffset(contactClass, "m_ThisCollider");
        s_Layout.otherCollider = FieldOffset(contactClass, "m_OtherCollider");
    }
    return s_Layout;
}

// Writes the value's bytes at an offset from the object's start. T is deduced from the argument
// and decides how many bytes are written, so the argument must have exactly the managed field's
// size and layout.
template<class T>
void Store(ScriptingObjectPtr object, int32_t offset, const T& value)
{
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}
template<class T>
void StoreInElement(void* element, int32_t offset, const T& value)
{
    // The offset counts an object header that array elements do not have, so the header's size is
    // taken off. With a 16-byte header, for instance, a field at offset 16 lands at byte 0 of the
    // element and one at offset 28 at byte 12.
    if (offset >= 0)
        std::memcpy(static_cast<char*>(element) + offset - int32_t(sizeof(System::Object)), &value, sizeof(T));
}

// Builds the managed Collision in three steps: the object and its own fields, then the contact
// array, then the link between them. The result is null when there is no scripting manager, when
// either class is missing or when the object cannot be created.
System::Object* ConvertCollision(const CollisionRecord& record)
{
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager)
        return nullptr;
    ScriptingClass* collisionClass = manager->GetCommonClasses().collision;
    ScriptingClass* contactClass = manager->GetCommonClasses().contactPoint;
    // Checked before anything is created, so a missing contact class does not leave a half-filled
    // Collision behind.
    if (!collisionClass || !contactClass)
        return nullptr;
    const CollisionLayout& layout = GetCollisionLayout(collisionClass, contactClass);
    const CollisionView view = MakeCollisionView(record);
    ScriptingObjectPtr collision = CreateScriptingObject(collisionClass);
    if (!collision)
        return nullptr;
    Store(collision, layout.relativeVelocity, view.relativeVelocity);
    // T is deduced as the wrapper's type here, so a managed reference is stored and not the native
    // component's address.
    Store(collision, layout.rigidbody, GetOrCreateScriptingWrapper(view.rigidbody));
    Store(collision, layout.collider, GetOrCreateScriptingWrapper(view.collider));
    // The size is asked of the managed class, because the contacts are written field by field and
    // not copied as whole native structs.
    const int32_t elementSize = GetScriptingClassValueSize(contactClass);
    // A collision without contacts still gets an array, of length zero.
    ScriptingArrayPtr contacts = CreateScriptingArray(contactClass, elementSize, int32_t(view.contacts.size()));
    for (size_t i = 0; i < view.contacts.size(); ++i)
    {
        void* element = GetScriptingArrayElementAddress(contacts, int32_t(i), elementSize);
        const CollisionView::Contact& contact = view.contacts[i];
        // Each field goes to its own looked-up offset, so the managed ContactPoint need not order
        // its fields as the native contact does.
        StoreInElement(element, layout.point, contact.point);
        StoreInElement(element, layout.normal, contact.normal);
        StoreInElement(element, layout.thisCollider, GetOrCreateScriptingWrapper(contact.thisCollider));
        StoreInElement(element, layout.otherCollider, GetOrCreateScriptingWrapper(contact.otherCollider));
    }
    // The array is linked in once its elements are filled; until then only the local variable
    // refers to it.
    Store(collision, layout.contacts, contacts);
    return collision;
}

// --- Joints and the character controller.
Kelto::Joint& SelfJoint(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Kelto::Joint>(self); }
SpringJoint& SelfSpring(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<SpringJoint>(self); }
CharacterController& SelfController(ScriptingObjectPtr self)
{
    return *ScriptingWrapperToStrict<CharacterController>(self);
}

ScriptingObjectPtr Joint_Get_ConnectedBody(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfJoint(self).GetConnectedBody());
}
void Joint_Set_ConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    // The joint itself must exist, hence the strict conversion. The body is an optional argument
    // and so goes through the plain conversion, whose null result is handled.
    Kelto::Joint& joint = SelfJoint(self);
    // A destroyed body connects nothing, as null does.
    Rigidbody* connected = ScriptingWrapperTo<Rigidbody>(body);
    // The joint is given the body's instance ID and not a pointer, with 0 standing for no body.
    joint.SetConnectedBody(connected ? connected->GetInstanceID() : 0);
}
void Joint_Set_Anchor(ScriptingObjectPtr self, const Vector3f* value) { SelfJoint(self).SetAnchor(*value); }
void SpringJoint_Set_Spring(ScriptingObjectPtr self, float value) { SelfSpring(self).SetSpring(value); }
void SpringJoint_Set_Damper(ScriptingObjectPtr self, float value) { SelfSpring(self).SetDamper(value); }
void SpringJoint_Set_MaxDistance(ScriptingObjectPtr self, float value) { SelfSpring(self).SetMaxDistance(value); }

int32_t CharacterController_Move(ScriptingObjectPtr self, const Vector3f* motion)
{
    // The result reaches the script as a plain integer.
    return int32_t(SelfController(self).Move(*motion));
}
bool CharacterController_SimpleMove(ScriptingObjectPtr self, const Vector3f* speed)
{
    return SelfController(self).SimpleMove(*speed);
}
bool CharacterController_Get_IsGrounded(ScriptingObjectPtr self) { return SelfController(self).IsGrounded(); }
void CharacterController_Get_Velocity(ScriptingObjectPtr self, Vector3f* out) { *out = SelfController(self).GetVelocity(); }

// The managed ControllerColliderHit of one touched shape: the controller's
// and the collider's wrappers, the point, normal and move, push 0.
System::Object* ConvertControllerHit(const ControllerHitRecord& record)
{
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* hitClass = manager ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    // Without the class there is nothing to build, so the result is null, as it is when creating
    // the object fails.
    if (!hitClass)
        return nullptr;
    struct Layout
    {
        ScriptingClass* hitClass = nullptr;
        // The order of these members matters: the braced list below fills them by position, and
        // since all are int32_t the compiler would not notice two that were swapped. They have no
        // initial values of their own because they are read only after that list has filled them.
        int32_t controller, collider, point, normal, moveDirection, moveLength, push;
    };
    static Layout s_Layout;
    // The offsets are looked up again only when the class changes. The stored class starts as null
    // while hitClass is non-null here, so the first hit always fills the layout.
    if (s_Layout.hitClass != hitClass)
        s_Layout = Layout{hitClass,
                          FieldOffset(hitClass, "m_Controller"),
                          FieldOffset(hitClass, "m_Collider"),
                          FieldOffset(hitClass, "m_Point"),
                          FieldOffset(hitClass, "m_Normal"),
                          FieldOffset(hitClass, "m_MoveDirection"),
                          FieldOffset(hitClass, "m_MoveLength"),
                          FieldOffset(hitClass, "m_Push")};
    ScriptingObjectPtr hit = CreateScriptingObject(hitClass);
    if (!hit)
        return nullptr;
    // Store skips an offset of -1, so a managed class that lacks one of these fields still gets
    // the others.
    Store(hit, s_Layout.controller, GetOrCreateScriptingWrapper(record.controller));
    Store(hit, s_Layout.collider, GetOrCreateScriptingWrapper(record.collider));
    Store(hit, s_Layout.point, record.point);
    Store(hit, s_Layout.normal, record.normal);
    Store(hit, s_Layout.moveDirection, record.moveDirection);
    Store(hit, s_Layout.moveLength, record.moveLength);
    // The cast fixes the type, and with it the size of the write: exactly four bytes.
    Store(hit, s_Layout.push, int32_t(0));
    return hit;
}
} // namespace

// Binds each managed name to its function. The names containing "INTERNAL_" belong to functions
// that pass a vector, rotation, bounds or hit record by pointer; the plain names take and return
// only objects and simple values. A function's parameters must agree with the managed declaration
// of the same name, so change both together.
void RegisterPhysicsInternalCalls()
{
    RegisterInternalCall("KeltoEngine.Physics::INTERNAL_get_gravity", &Physics_Get_Gravity);
    RegisterInternalCall("KeltoEngine.Physics::INTERNAL_set_gravity", &Physics_Set_Gravity);
    RegisterInternalCall("KeltoEngine.Physics::IgnoreCollision", &Physics_IgnoreCollision);
    RegisterInternalCall("KeltoEngine.Physics::INTERNAL_CALL_Internal_Raycast", &Physics_Raycast);
    RegisterInternalCall("KeltoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", &Physics_RaycastTest);
    RegisterInternalCall("KeltoEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_RaycastAll);
    RegisterInternalCall("KeltoEngine.Physics::INTERNAL_CALL_OverlapSphere", &Physics_OverlapSphere);
    RegisterInternalCall("KeltoEngine.Physics2D::get_isInstalled", &Physics2D_Get_IsInstalled);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_get_velocity", &Rigidbody_Get_Velocity);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_set_velocity", &Rigidbody_Set_Velocity);
    RegisterInternalCall("KeltoEngine.Rigidbody::get_drag", &Rigidbody_Get_Drag);
    RegisterInternalCall("KeltoEngine.Rigidbody::set_drag", &Rigidbody_Set_Drag);
    RegisterInternalCall("KeltoEngine.Rigidbody::get_angularDrag", &Rigidbody_Get_AngularDrag);
    RegisterInternalCall("KeltoEngine.Rigidbody::set_angularDrag", &Rigidbody_Set_AngularDrag);
    RegisterInternalCall("KeltoEngine.Rigidbody::set_useGravity", &Rigidbody_Set_UseGravity);
    RegisterInternalCall("KeltoEngine.Rigidbody::get_isKinematic", &Rigidbody_Get_IsKinematic);
    RegisterInternalCall("KeltoEngine.Rigidbody::set_isKinematic", &Rigidbody_Set_IsKinematic);
    RegisterInternalCall("KeltoEngine.Rigidbody::set_freezeRotation", &Rigidbody_Set_FreezeRotation);
    RegisterInternalCall("KeltoEngine.Rigidbody::set_constraints", &Rigidbody_Set_Constraints);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_CALL_AddForce", &Rigidbody_AddForce);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_CALL_AddTorque", &Rigidbody_AddTorque);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", &Rigidbody_AddRelativeTorque);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", &Rigidbody_AddForceAtPosition);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", &Rigidbody_AddExplosionForce);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_get_centerOfMass", &Rigidbody_Get_CenterOfMass);
    RegisterInternalCall("KeltoEngine.Rigidbody::set_detectCollisions", &Rigidbody_Set_DetectCollisions);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_CALL_MovePosition", &Rigidbody_MovePosition);
    RegisterInternalCall("KeltoEngine.Rigidbody::INTERNAL_CALL_MoveRotation", &Rigidbody_MoveRotation);
    RegisterInternalCall("KeltoEngine.Collider::get_attachedRigidbody", &Collider_Get_AttachedRigidbody);
    RegisterInternalCall("KeltoEngine.Collider::INTERNAL_get_bounds", &Collider_Get_Bounds);
    RegisterInternalCall("KeltoEngine.MeshCollider::get_sharedMesh", &MeshCollider_Get_SharedMesh);
    RegisterInternalCall("KeltoEngine.Joint::get_connectedBody", &Joint_Get_ConnectedBody);
    RegisterInternalCall("KeltoEngine.Joint::set_connectedBody", &Joint_Set_ConnectedBody);
    RegisterInternalCall("KeltoEngine.Joint::INTERNAL_set_anchor", &Joint_Set_Anchor);
    RegisterInternalCall("KeltoEngine.SpringJoint::set_spring", &SpringJoint_Set_Spring);
    RegisterInternalCall("KeltoEngine.SpringJoint::set_damper", &SpringJoint_Set_Damper);
    RegisterInternalCall("KeltoEngine.SpringJoint::set_maxDistance", &SpringJoint_Set_MaxDistance);
    RegisterInternalCall("KeltoEngine.CharacterController::INTERNAL_CALL_Move", &CharacterController_Move);
    RegisterInternalCall("KeltoEngine.CharacterController::INTERNAL_CALL_SimpleMove", &CharacterController_SimpleMove);
    RegisterInternalCall("KeltoEngine.CharacterController::get_isGrounded", &CharacterController_Get_IsGrounded);
    RegisterInternalCall("KeltoEngine.CharacterController::INTERNAL_get_velocity", &CharacterController_Get_Velocity);
    // The converters are handed over as function pointers because they are local to this source
    // and cannot be called by name from the physics code.
    SetCollisionScriptConverter(&ConvertCollision);
    SetControllerHitScriptConverter(&ConvertControllerHit);
}
