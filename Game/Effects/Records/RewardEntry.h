#pragma once
// Game.RewardEntry: a reward helper of the record system; the game state keeps one.
// Declared ahead of its own work with only what the game state uses; its
// own work completes it.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class RewardEntry : public System::Object
{
    KELTO_MANAGED_CLASS(RewardEntry, System::Object)
};
} // namespace Game
