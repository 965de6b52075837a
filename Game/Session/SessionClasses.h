#pragma once
// The classes of Game/Session, one line each in SessionClasses.cpp.

namespace Game
{
void RegisterSessionClasses();
} // namespace Game
