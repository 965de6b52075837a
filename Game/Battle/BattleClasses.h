#pragma once
// The classes of Game/Battle, one line each in BattleClasses.cpp.

namespace Game
{
void RegisterBattleClasses();
} // namespace Game
