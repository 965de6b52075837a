#pragma once
// Scene names the menu scripts load by name: the title scene, which is also
// the scene that follows the start-up screens and the one the chapter
// select screen's extra button opens (on its menu page), and the pre-battle
// scene that shows the chosen stage before its battle; the link menu's
// fourth entry opens the record board in the language-4 edition.

namespace Game
{
inline constexpr const char kTitleSceneName[] = "Title";
inline constexpr const char kAfterSplashSceneName[] = "Title";
inline constexpr const char kExtraMenuSceneName[] = "Title";
inline constexpr const char kPreBattleSceneName[] = "PreBattle";
inline constexpr const char kLinkMenuAlternativeSceneName[] = "RecordBoard";
} // namespace Game
