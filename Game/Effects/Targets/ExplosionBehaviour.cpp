/*
 * Breaks its hierarchy into loose pieces and pushes nearby bodies, all in one pass in Start. The
 * setters only store values, so whoever spawns the object must call them before Start runs.
 * Freeing comes before the overlap search because that search accepts only parentless objects,
 * which the pieces have become by then.
 */
#include "Game/Effects/Targets/ExplosionBehaviour.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Rigidbody;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

void ExplosionBehaviour::ctor()
{
    radius = 5.0f;
    force = 50;
    upwardsModifier = -2.0f;
    forceMode = 2;
}

void ExplosionBehaviour::SetRadius(float value) { radius = value; }

void ExplosionBehaviour::SetPushVelocity(Vector3 value) { pushVelocity = value; }

void ExplosionBehaviour::Start()
{
    // Taken whole before anything moves: freeing a piece changes the tree.
    Ref<Array<KeltoEngine::Component>> pieces = FindComponentsInChildren(TypeObjectOf<Transform>());
    for (int32_t i = 0; i < pieces->get_Length(); ++i)
    {
        Ref<Transform> piece = Cast<Transform>(pieces[i]);
        // A transform already at the scene root has nothing to be freed from, and gets no
        // pushVelocity either.
        if (!piece->get_parent())
            continue;
        piece->set_parent(nullptr);
        if (pushVelocity != Vector3(0, 0, 0))
            if (Ref<Rigidbody> body = piece->GetComponent<Rigidbody>())
                body->AddForce(pushVelocity, static_cast<KeltoEngine::ForceMode>(forceMode));
    }
    const Vector3 centre = get_transform()->get_position();
    Ref<Array<KeltoEngine::Collider>> found = KeltoEngine::Physics::OverlapSphere(centre, radius, layerMask.get_value());
    for (int32_t i = 0; i < found->get_Length(); ++i)
    {
        Ref<KeltoEngine::Collider> collider = found[i];
        // Colliders on child objects are passed over; only a body on the same root object as the
        // collider found is pushed.
        if (collider->get_transform()->get_parent())
            continue;
        if (Ref<Rigidbody> body = collider->GetComponent<Rigidbody>())
            body->AddExplosionForce(static_cast<float>(force), centre, radius, upwardsModifier);
    }
    // The pieces no longer hang below this object, so they outlive it.
    Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ExplosionBehaviour, "Assembly-CSharp", "Game", "ExplosionBehaviour") {}
