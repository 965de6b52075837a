#pragma once
// The classes of Game/Effects/Enemies, one line each in EnemyEffectsClasses.cpp.

namespace Game
{
void RegisterEnemyEffectsClasses();
} // namespace Game
