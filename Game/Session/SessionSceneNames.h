#pragma once
// The scenes the session loads as it advances: the login scene when the
// gateway accepts, the game scene when the game server accepts. Both are
// scenes of the content's manifest.

namespace Game
{
inline constexpr const char kLoginSceneName[] = "Login";
inline constexpr const char kOnlineSceneName[] = "Online";
} // namespace Game
