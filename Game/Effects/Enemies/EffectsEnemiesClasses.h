#pragma once
// The classes of Game/Effects/Enemies, one line each in
// EffectsEnemiesClasses.cpp.

namespace Game
{
void RegisterEffectsEnemiesClasses();
} // namespace Game
