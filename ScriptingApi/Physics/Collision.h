#pragma once
// The managed records collision messages carry, and the engine classes they
// name. The engine fills a Collision for each "OnCollisionEnter",
// "OnCollisionExit" or "OnCollisionStay" whose script method takes one: the
// other side's body and collider, the other's velocity minus the
// receiver's, and the contact points with this collider first and the
// normal as the receiver's side sees it.
//
// Thread: main thread only.

#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Rigidbody.h"

namespace KeltoEngine
{
class GameObject;
class Transform;

struct ContactPoint
{
    KELTO_VALUE_STRUCT(ContactPoint)
    KELTO_FIELD(private, Vector3, m_Point);
    KELTO_FIELD(private, Vector3, m_Normal);
    KELTO_FIELD(private, Ref<Collider>, m_ThisCollider);
    KELTO_FIELD(private, Ref<Collider>, m_OtherCollider);

    KELTO_METHOD(public, Vector3, get_point, ());
    KELTO_METHOD(public, Vector3, get_normal, ());
    KELTO_METHOD(public, Ref<Collider>, get_thisCollider, ());
    KELTO_METHOD(public, Ref<Collider>, get_otherCollider, ());
};

class Collision : public System::Object
{
    KELTO_MANAGED_CLASS(Collision, System::Object)

    KELTO_FIELD(private, Vector3, m_RelativeVelocity);
    KELTO_FIELD(private, Ref<Rigidbody>, m_Rigidbody);
    KELTO_FIELD(private, Ref<Collider>, m_Collider);
    KELTO_FIELD(private, Ref<Aotrun::Array<ContactPoint>>, m_Contacts);

    KELTO_METHOD(public, Vector3, get_relativeVelocity, ());
    KELTO_METHOD(public, Ref<Rigidbody>, get_rigidbody, ());
    KELTO_METHOD(public, Ref<Collider>, get_collider, ());
    KELTO_METHOD(public, Ref<Aotrun::Array<ContactPoint>>, get_contacts, ());
    // The other body's when there is one, else the other collider's; with
    // neither, NullReferenceException.
    KELTO_METHOD(public, Ref<Transform>, get_transform, ());
    KELTO_METHOD(public, Ref<GameObject>, get_gameObject, ());
};
} // namespace KeltoEngine
