#pragma once
// The classes of Game/Effects (its subfolders list their own), one line
// each in EffectsClasses.cpp.

namespace Game
{
void RegisterEffectsClasses();
} // namespace Game
