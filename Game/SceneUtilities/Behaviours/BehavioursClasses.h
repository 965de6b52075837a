#pragma once
// The classes of Game/SceneUtilities/Behaviours, one line each in
// BehavioursClasses.cpp.

namespace Game
{
void RegisterSceneBehavioursClasses();
} // namespace Game
