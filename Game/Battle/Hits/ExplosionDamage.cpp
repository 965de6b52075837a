#include "Game/Battle/Hits/ExplosionDamage.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ExplosionDamage::ctor()
{
    lifetime = 5;
    force = 200;
    radius = 3.5f;
    damage = 100.0f;
    applyEffects = true;
}

// Not built yet: each raises, naming itself.
void ExplosionDamage::SetDamage(float) { NotBuilt("ExplosionDamage::SetDamage"); }
void ExplosionDamage::SetRadius(float) { NotBuilt("ExplosionDamage::SetRadius"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ExplosionDamage, "Assembly-CSharp", "Game", "ExplosionDamage") {}
