#pragma once
// The classes of Game/Battle/Player, one line each in PlayerClasses.cpp.

namespace Game
{
void RegisterPlayerClasses();
} // namespace Game
