#pragma once
// The classes of Game/Effects/Targets, one line each in TargetsClasses.cpp.

namespace Game
{
void RegisterTargetsClasses();
} // namespace Game
