/*
 * Reads back the records that the engine fills for collision messages. The getters return stored
 * fields and make no internal calls, except that a Collision's transform and game object are
 * fetched through its body or collider.
 */
#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

namespace KeltoEngine
{
Vector3 ContactPoint::get_point() { return m_Point; }
Vector3 ContactPoint::get_normal() { return m_Normal; }
Ref<Collider> ContactPoint::get_thisCollider() { return m_ThisCollider; }
Ref<Collider> ContactPoint::get_otherCollider() { return m_OtherCollider; }

Vector3 Collision::get_relativeVelocity() { return m_RelativeVelocity; }
Ref<Rigidbody> Collision::get_rigidbody() { return m_Rigidbody; }
Ref<Collider> Collision::get_collider() { return m_Collider; }
Ref<Aotrun::Array<ContactPoint>> Collision::get_contacts() { return m_Contacts; }
Ref<Transform> Collision::get_transform()
{
    // The body comes first: when a child collider of a larger body is hit, the answer is the
    // body's transform, not the child's. get_gameObject chooses in the same order, so both name
    // the same object.
    return m_Rigidbody ? m_Rigidbody->get_transform() : m_Collider->get_transform();
}
Ref<GameObject> Collision::get_gameObject()
{
    return m_Rigidbody ? m_Rigidbody->get_gameObject() : m_Collider->get_gameObject();
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::ContactPoint, "KeltoEngine", "KeltoEngine", "ContactPoint") {}
KELTO_REGISTER_CLASS(KeltoEngine::Collision, "KeltoEngine", "KeltoEngine", "Collision") {}
