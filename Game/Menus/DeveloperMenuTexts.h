#pragma once
// Texts the developer menus share: the skin style their groups are drawn in
// and the caption of their message windows' close button (the options menu
// and the bottom bar menu agree on both).

namespace Game
{
inline constexpr const char* kBarStyleName = "box";
inline constexpr const char* kCloseCaption = "Close";
} // namespace Game
