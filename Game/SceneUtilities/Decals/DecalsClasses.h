#pragma once
// The classes of Game/SceneUtilities/Decals, one line each in
// DecalsClasses.cpp.

namespace Game
{
void RegisterDecalsClasses();
} // namespace Game
