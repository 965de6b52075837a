#pragma once
// The classes of Game/Battle/Hits, one line each in HitsClasses.cpp.

namespace Game
{
void RegisterHitsClasses();
} // namespace Game
