#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"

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
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Rigidbody, "KeltoEngine", "KeltoEngine", "Rigidbody") {}
KELTO_REGISTER_CLASS(KeltoEngine::Collider, "KeltoEngine", "KeltoEngine", "Collider") {}
KELTO_REGISTER_CLASS(KeltoEngine::BoxCollider, "KeltoEngine", "KeltoEngine", "BoxCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::SphereCollider, "KeltoEngine", "KeltoEngine", "SphereCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::CapsuleCollider, "KeltoEngine", "KeltoEngine", "CapsuleCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::RaycastCollider, "KeltoEngine", "KeltoEngine", "RaycastCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::PhysicMaterial, "KeltoEngine", "KeltoEngine", "PhysicMaterial") {}
KELTO_REGISTER_CLASS(KeltoEngine::ContactPoint, "KeltoEngine", "KeltoEngine", "ContactPoint") {}
KELTO_REGISTER_CLASS(KeltoEngine::Collision, "KeltoEngine", "KeltoEngine", "Collision") {}
