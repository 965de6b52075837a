#pragma once
// Game.ShopItemButton: one entry of the shop screen. Declared here only for
// the game-wide currency change its static owns; the entry itself is built
// with the shop screen.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class ShopItemButton : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ShopItemButton, KeltoEngine::ScriptBehaviour)

public:
    // Adds amount (negative to pay) to the profile's balance, saturating at
    // the int32 limits; no log, no save (callers save section 4). A missing
    // profile raises NullReferenceException.
    KELTO_METHOD(public_static, void, ChangeCurrency, (int32_t amount));
};
} // namespace Game
