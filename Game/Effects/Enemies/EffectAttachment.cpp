#include "Game/Effects/Enemies/EffectAttachment.h"

#include "Game/Core/NotBuilt.h"
#include "Game/Enemies/CharacterAnimator.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void EffectAttachment::ctor()
{
    health = 100.0f;
    attack = 100;
    flashDuration = 0.02f;
    flashColour = KeltoEngine::Color(1, 0, 0, 1);
    damageThreshold = 500.0f;
    deathExtraTime = 0.5f;
    deathFadeTime = 0.3f;
}

// Not built yet: raises, naming itself.
void EffectAttachment::SetWasHit(bool) { NotBuilt("EffectAttachment::SetWasHit"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::EffectAttachment, "Assembly-CSharp", "Game", "EffectAttachment") {}
