/*
 * Trades the object for a clone of its prefab when a hit arrives through OnHit, which just calls
 * Swap. The setters only store values, so they must run before Swap to reach the clone.
 */
#include "Game/Effects/Targets/DebrisSwap.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

void DebrisSwap::ctor()
{
    damage = 100.0f;
    radius = 3.5f;
    spawnReplacement = true;
}

void DebrisSwap::OnHit() { Swap(); }

void DebrisSwap::SetDamage(float value) { damage = value; }

void DebrisSwap::SetRadius(float value) { radius = value; }

void DebrisSwap::Swap()
{
    if (spawnReplacement)
    {
        Ref<KeltoEngine::Transform> own = get_transform();
        Ref<GameObject> clone = As<GameObject>(Instantiate(replacementPrefab, own->get_position(), own->get_rotation()));
        if (clone)
        {
            Ref<ExplosionDamage> explosion =
                As<ExplosionDamage>(clone->GetComponent(System::String::New(ExplosionDamage::kClassName)));
            // A clone without ExplosionDamage is still a valid replacement and still counts as
            // debris.
            if (explosion)
            {
                explosion->SetDamage(damage);
                explosion->SetRadius(radius);
            }
            DebrisCapList::Add(clone);
        }
    }
    // Runs whether or not a clone was made, so the object goes even when the prefab yields none.
    Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::DebrisSwap, "Assembly-CSharp", "Game", "DebrisSwap") {}
