#pragma once
// The classes of Game/SceneControls, one line each in SceneControlsClasses.cpp.

namespace Game
{
void RegisterSceneControlsClasses();
} // namespace Game
