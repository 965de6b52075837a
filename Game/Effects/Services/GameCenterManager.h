#pragma once
// Game.GameCenterManager: the leaderboard and achievement service component, one per run.
// Declared ahead of its own work with only what the game state uses; its
// own work completes it.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class GameCenterManager : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameCenterManager, KeltoEngine::ScriptBehaviour)

public:
    // Reports a score (or an achievement, as 100 percent complete) while
    // the local player is signed in; drops it otherwise.
    KELTO_METHOD(public_virtual, void, ReportScore, (int32_t score, Ref<System::String> leaderboardId));
    KELTO_METHOD(public_virtual, void, ReportAchievement, (Ref<System::String> achievementId));
    // Once per manager: the platform shows a banner for each achievement
    // completed from then on.
    KELTO_METHOD(public_virtual, void, ShowCompletionBanners, ());
};
} // namespace Game
