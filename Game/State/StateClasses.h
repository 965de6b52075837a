#pragma once
// The classes of Game/State, one line each in StateClasses.cpp.

namespace Game
{
void RegisterStateClasses();
} // namespace Game
