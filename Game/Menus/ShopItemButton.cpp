/*
 * Applies a signed amount to the current profile's currency, computing in 64 bits and clamping
 * before the result is stored.
 */
#include "Game/Menus/ShopItemButton.h"

#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <limits>

namespace Game
{
void ShopItemButton::ChangeCurrency(int32_t amount)
{
    Ref<PlayerProfile> profile = GameState::GetPlayerProfile();
    // A wrapped sum would turn a large balance negative: saturate instead.
    const int64_t sum = int64_t(profile->currency) + amount;
    // With 2147483000 held, adding 1000 makes 2147484000, which is stored as 2147483647.
    const int64_t low = std::numeric_limits<int32_t>::min();
    const int64_t high = std::numeric_limits<int32_t>::max();
    profile->currency = static_cast<int32_t>(sum < low ? low : sum > high ? high : sum);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ShopItemButton, "Assembly-CSharp", "Game", "ShopItemButton") {}
