#pragma once
// The classes of Game/Core, one line each in CoreClasses.cpp.

namespace Game
{
void RegisterCoreClasses();
} // namespace Game
