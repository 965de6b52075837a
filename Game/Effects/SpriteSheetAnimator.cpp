#include "Game/Effects/SpriteSheetAnimator.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SpriteSheetAnimator::ctor()
{
    columns = 4;
    rows = 2;
    useRealtime = true;
    rate = 2.0f;
    lastFrame = -1;
}

// Not built yet: raises, naming itself.
void SpriteSheetAnimator::PlayRealtime(float) { NotBuilt("SpriteSheetAnimator::PlayRealtime"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SpriteSheetAnimator, "Assembly-CSharp", "Game", "SpriteSheetAnimator") {}
