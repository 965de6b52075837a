#pragma once
// A leaderboard service component that notes what the game state reports,
// in order ("score <id> <value>", "achievement <id>", "banners"), and the
// state store fixture with one in gameCenterManager and language 0.

#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/State/Tests/StateStoreFixture.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace StateTest
{
class ReportRecorder : public Game::GameCenterManager
{
    KELTO_MANAGED_CLASS(ReportRecorder, Game::GameCenterManager)

public:
    KELTO_METHOD(public_override, void, ReportScore, (int32_t score, Aotrun::Ref<System::String> leaderboardId));
    KELTO_METHOD(public_override, void, ReportAchievement, (Aotrun::Ref<System::String> achievementId));
    KELTO_METHOD(public_override, void, ShowCompletionBanners, ());
};

class ReportingStateTest : public StateStoreTest
{
protected:
    void SetUp() override;
    // Every field at its default again, a new recorder, nothing reported.
    static void Restart();

    static std::vector<std::string>& Reports();
    // Achievement reports raise InvalidOperationException while set.
    static void SetReportsFail(bool fail);
    // What a report of leaderboard `board` (of the all-languages accuracy
    // leaderboard) or achievement k looks like in the current language.
    static std::string Score(int32_t board, int32_t value);
    static std::string AllAccuracy(int32_t value);
    static std::string Achievement(int32_t k);
    // Stage records {open, rating, best score} of a chapter, one per entry.
    static void SetStages(int32_t mode, int32_t chapter, std::initializer_list<std::pair<int32_t, int32_t>> ratingScores);
    static int32_t& Flag(int32_t k);
    static int32_t& Progress(int32_t k);
    static int32_t Target(int32_t k);
};
} // namespace StateTest
