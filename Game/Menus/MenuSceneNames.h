#pragma once
// Scene names the menu scripts load by name: the title scene, which is also
// the scene that follows the start-up screens.

namespace Game
{
inline constexpr const char kTitleSceneName[] = "Title";
inline constexpr const char kAfterSplashSceneName[] = "Title";
} // namespace Game
