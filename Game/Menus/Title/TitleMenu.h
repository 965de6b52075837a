#pragma once
// Game.TitleMenu: the title scene's menu, owner of its pop-up panels.
// Declared ahead of the title menu's own work: only the owner side of the
// panel protocol the panels call, each raising the runtime's
// NotImplementedException until the menu is built.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class TitleMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TitleMenu, KeltoEngine::ScriptBehaviour)

public:
    // 0: the move, open and select sound; 1: the close and quit sound.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    // True while one of its pop-up panels is open (its own input idle).
    KELTO_METHOD(public_virtual, void, SetPanelOpen, (bool open));
    KELTO_METHOD(public_virtual, void, AuthenticatePlayer, ());
    KELTO_METHOD(public_virtual, void, ShowLeaderboard, ());
    KELTO_METHOD(public_virtual, void, ShowAchievements, ());
};
} // namespace Game
