/*
 * Gives a new limits object its four whole-number bounds, with the minimum below the maximum on
 * both axes.
 */
#include "Game/Menus/PlayAreaLimits.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void PlayAreaLimits::ctor()
{
    xMin = -50;
    zMin = -40;
    xMax = 50;
    zMax = 40;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PlayAreaLimits, "Assembly-CSharp", "Game", "PlayAreaLimits") {}
