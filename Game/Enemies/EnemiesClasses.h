#pragma once
// The classes of Game/Enemies, one line each in EnemiesClasses.cpp.

namespace Game
{
void RegisterEnemiesClasses();
} // namespace Game
