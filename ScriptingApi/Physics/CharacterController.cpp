// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Physics/CharacterController.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
// Moves through the engine's controller and casts its int32_t answer straight to CollisionFlags.
// The values are bits and can combine: a move that touches a wall and the floor gives Sides +
// Below = 1 + 4 = 5, so test one flag with a mask, not with equality.
CollisionFlags CharacterController::Move(Vector3 motion)
{
    // The function type and the signature string are paired by hand. The lookup goes by the string
    // alone, so the compiler can't notice a parameter changed in one and not in the other; change
    // both together.
    return CollisionFlags(KELTO_ICALL(int32_t(*)(System::Object*, const Vector3f*),
                                      "KeltoEngine.CharacterController::INTERNAL_CALL_Move("
                                      "KeltoEngine.CharacterController,KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&motion)));
}
bool CharacterController::SimpleMove(Vector3 speed)
{
    return KELTO_ICALL(bool (*)(System::Object*, const Vector3f*),
                       "KeltoEngine.CharacterController::INTERNAL_CALL_SimpleMove("
                       "KeltoEngine.CharacterController,KeltoEngine.Vector3&)")(this, AsEngine<Vector3f>(&speed));
}
// A bool comes back as a plain return value, so this getter needs neither an out pointer nor an
// INTERNAL_ name, as get_velocity does.
bool CharacterController::get_isGrounded()
{
    return KELTO_ICALL(BoolGetter, "KeltoEngine.CharacterController::get_isGrounded()")(this);
}
Vector3 CharacterController::get_velocity()
{
    Vector3 result;
    // The engine writes the vector through the pointer, so the local has to exist before the call
    // and is returned after it.
    KELTO_ICALL(void (*)(System::Object*, Vector3f*),
                "KeltoEngine.CharacterController::INTERNAL_get_velocity(KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&result));
    return result;
}

Ref<CharacterController> ControllerColliderHit::get_controller() { return m_Controller; }
Ref<Collider> ControllerColliderHit::get_collider() { return m_Collider; }
// This and the next two getters ask the collider that was hit, not m_Controller, so they describe
// the other object. They are looked up at each call rather than stored with the hit, and need
// m_Collider to be set.
Ref<Rigidbody> ControllerColliderHit::get_rigidbody() { return m_Collider->get_attachedRigidbody(); }
Ref<GameObject> ControllerColliderHit::get_gameObject() { return m_Collider->get_gameObject(); }
Ref<Transform> ControllerColliderHit::get_transform() { return m_Collider->get_transform(); }
Vector3 ControllerColliderHit::get_point() { return m_Point; }
Vector3 ControllerColliderHit::get_normal() { return m_Normal; }
Vector3 ControllerColliderHit::get_moveDirection() { return m_MoveDirection; }
float ControllerColliderHit::get_moveLength() { return m_MoveLength; }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::CharacterController, "KeltoEngine", "KeltoEngine", "CharacterController") {}
KELTO_REGISTER_CLASS(KeltoEngine::ControllerColliderHit, "KeltoEngine", "KeltoEngine", "ControllerColliderHit") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::CollisionFlags, "KeltoEngine", "KeltoEngine", "CollisionFlags") {}
