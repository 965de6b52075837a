/*
 * Gives a ragdoll its one push when it starts, switches its face texture and removes it after
 * lifetime seconds. Start reads mode, point and faceObject once, so whoever creates the object
 * must set them before then.
 */
#include "Game/Effects/Enemies/RagdollImpact.h"

#include "Game/Effects/Enemies/EnemyEffectTexts.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Rigidbody;
using KeltoEngine::Vector3;

void RagdollImpact::ctor()
{
    force = 10.0f;
    radius = 3.5f;
    lifetime = 5;
}

void RagdollImpact::Start()
{
    Destroy(get_gameObject(), static_cast<float>(lifetime));
    if (mode > 0)
    {
        // Each rigid body in the hierarchy gets the full force; a mode above 2 pushes none.
        Ref<Array<KeltoEngine::Component>> bodies = FindComponentsInChildren(TypeObjectOf<Rigidbody>());
        for (int32_t i = 0; i < bodies->get_Length(); ++i)
        {
            Ref<Rigidbody> body = Cast<Rigidbody>(bodies[i]);
            if (mode == 1)
                body->AddExplosionForce(force, point, radius, kUpwardsModifier);
            else if (mode == 2)
                body->AddForceAtPosition(Vector3(0, force / 2, -force), point);
        }
    }
    // Offset 0.5 shows the second half of the texture.
    if (faceObject)
        faceObject->GetComponent<KeltoEngine::Renderer>()->get_material()->SetTextureOffset(
            System::String::New(EnemyEffectTexts::kMainTexture), KeltoEngine::Vector2(0.5f, 0));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RagdollImpact, "Assembly-CSharp", "Game", "RagdollImpact") {}
