#pragma once
// What the game state hands to the leaderboard service component, shared by
// its leaderboard and achievement aspects. Without a component (no title
// menu has set one yet) a report is dropped, as the service drops one for a
// player not signed in: the values and flags are kept and re-sent later.

#include "Game/Data/GameData.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/State/GameState.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game::StateReports
{
// The accuracy leaderboard of all languages; the language code follows.
inline constexpr const char* kAccuracyAllId = "org.kelto.shooter.leaderboard.accuracy.all";

// Hits x 100 / shots once more than 1000 shots were fired, else 0.
int32_t Accuracy();
// The identifier followed by the current language's code.
Aotrun::Ref<System::String> WithLanguage(Aotrun::Ref<System::String> id);
void Score(int32_t score, Aotrun::Ref<System::String> id);
void Achievement(Aotrun::Ref<System::String> id);

// Section 6 holds the achievement states and the leaderboard values.
inline constexpr int32_t kAchievementSection = 6;

// Modes 0 and 1 keep the full statistics; mode 2 only a few.
inline bool IsMainMode(int32_t mode) { return mode == 0 || mode == 1; }
inline int32_t Flag(int32_t k) { return GameState::Statics().achievementStates[2 * k]; }
inline int32_t Target(int32_t k) { return GameData::Statics().achievementTargets[k]; }
} // namespace Game::StateReports
