/*
 * Swaps a hit prop for a replacement clone and hands the prop to the respawn queue. OnHit leads
 * straight to Hide, which can also be called directly with the same result.
 */
#include "Game/Battle/Hits/HideAndRespawn.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void HideAndRespawn::ctor()
{
    respawnDelay = 3;
    explosionDamage = 100;
    explosionRadius = 3.5f;
    spawnReplacement = true;
}

void HideAndRespawn::SetExplosionDamage(float value) { explosionDamage = value; }

void HideAndRespawn::SetExplosionRadius(float value) { explosionRadius = value; }

void HideAndRespawn::Hide()
{
    if (spawnReplacement)
    {
        Ref<Transform> own = get_transform();
        Ref<GameObject> clone = Instantiate(replacementPrefab, own->get_position(), own->get_rotation());
        if (Ref<ExplosionDamage> explosion =
                Cast<ExplosionDamage>(clone->GetComponent(System::String::New(ExplosionDamage::kClassName))))
        {
            // The clone's Start has not run yet, so these values are in place before the blast
            // reads them. A replacement without the component is still registered as debris.
            explosion->SetDamage(explosionDamage);
            explosion->SetRadius(explosionRadius);
        }
        // Registering moves the clone under the debris holder and may destroy older debris to make
        // room.
        DebrisCapList::Add(clone);
    }
    RespawnQueue::Add(get_gameObject(), respawnDelay);
    GameplayUtil::DestroyChildren(get_transform());
    // An inactive object gets no updates of its own, so its return is left to the queue entry made
    // above.
    get_gameObject()->SetActive(false);
}

void HideAndRespawn::OnHit() { Hide(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::HideAndRespawn, "Assembly-CSharp", "Game", "HideAndRespawn") {}
