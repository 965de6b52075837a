#pragma once
// Game.RecordEntry: a record book of the record system; the game state keeps ten.
// Declared ahead of its own work with only what the game state uses; its
// own work completes it.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class RecordEntry : public System::Object
{
    KELTO_MANAGED_CLASS(RecordEntry, System::Object)
};
} // namespace Game
