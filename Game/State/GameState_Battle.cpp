// GameState's operations for the battle: the current stage as a position,
// and the battle records kept in the profile for the combat code.
#include "Game/State/GameState.h"

#include "Game/State/PlayerProfile.h"

namespace Game
{
KeltoEngine::Vector2 GameState::GetCurrentStage()
{
    const StaticFields& s = Statics();
    return KeltoEngine::Vector2(static_cast<float>(s.chapterByMode[s.currentMode]), static_cast<float>(s.currentStage));
}

void GameState::RaiseBattleRecordB(int32_t n)
{
    Ref<PlayerProfile> profile = Statics().profile;
    if (n > profile->battleRecordB)
        profile->battleRecordB = n;
}

void GameState::CountBattleCounterD()
{
    Ref<PlayerProfile> profile = Statics().profile;
    profile->battleCounterD = profile->battleCounterD + 1;
}
} // namespace Game
