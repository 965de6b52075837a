#pragma once
// The system's leaderboard and achievement service, as an in-process fake:
// a local player who authenticates, friends and other players with photos,
// achievement descriptions with images, the player's achievements, and
// leaderboards of scores. Requests return at once; their completions run
// later, in request order, on the service's one worker thread, never on the
// caller's. What the service answers (the players, failures of each kind) is
// set by its configuration, so every path of a caller can run without a
// network.
//
// The local player's achievements and every reported score are kept in one
// file in the storage folder ("GameService.txt"), written to a temporary file
// and renamed after each change, and read back when a service starts: they
// survive a restart. A file that cannot be read is set aside as
// "GameService.txt.corrupt" with an error, and the service starts empty.
//
// Thread: requests and queries from any thread; completions on the worker.

#include "Platform/Services/GameServiceTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Services
{
struct GameServiceState;

class GameService
{
public:
    // An empty error text means success; a failure carries a description.
    using DoneCallback = std::function<void(const std::string& error)>;
    using AuthenticateCallback = std::function<void(bool authenticated)>;
    using ImageCallback = std::function<void(const std::string& png, const std::string& error)>;
    using IdsCallback = std::function<void(const std::vector<std::string>& ids, const std::string& error)>;
    using PlayersCallback = std::function<void(const std::vector<GamePlayer>& players, const std::string& error)>;
    using DescriptionsCallback =
        std::function<void(const std::vector<GameAchievementDescription>& descriptions, const std::string& error)>;
    using AchievementsCallback =
        std::function<void(const std::vector<GameAchievement>& achievements, const std::string& error)>;
    using ScoresCallback = std::function<void(const GameLeaderboardResult& result, const std::string& error)>;

    explicit GameService(GameServiceConfig config);
    // Runs the completions still queued, then stops the worker.
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    bool IsSupported() const;
    bool IsAuthenticated() const;
    // The local player (id, alias, underage flag); empty texts until the
    // player is authenticated.
    GamePlayer GetLocalPlayer() const;

    // Unsupported: completes with false. A refused authentication (the
    // configuration, or kFailAuthenticate) completes with false.
    void Authenticate(AuthenticateCallback done);
    // The photo of a known player; an unknown player, one without a photo, or
    // kFailPhotos: an error.
    void LoadPhoto(const std::string& playerId, ImageCallback done);
    // The local player's friends' IDs; an error while not authenticated.
    void LoadFriends(IdsCallback done);
    // The known players among ids, in the order asked (unknown IDs are left
    // out); an error when none is known.
    void LoadPlayers(const std::vector<std::string>& ids, PlayersCallback done);
    void LoadAchievementDescriptions(DescriptionsCallback done);
    void LoadDescriptionImage(const std::string& achievementId, ImageCallback done);
    // The local player's achievements, in the order first reported.
    void LoadAchievements(AchievementsCallback done);
    // Stores the achievement's percentage (and its completion at 100 or more)
    // with the report's date; a report below the stored percentage keeps the
    // stored one, as the system's service does.
    void ReportAchievement(const std::string& achievementId, double percent, DoneCallback done);
    // Every achievement of the local player back to 0.
    void ResetAchievements(DoneCallback done);
    // The local player's score on the leaderboard; the best one is kept.
    void ReportScore(const std::string& leaderboardId, int64_t value, DoneCallback done);
    // Ranks the leaderboard's best scores (highest first) within the query's
    // scopes and returns the query's range of them.
    void LoadScores(const GameLeaderboardQuery& query, ScoresCallback done);

    // Tests: failures switched on and off while the service runs
    // (GameServiceFailure bits).
    void SetFailures(uint32_t failures);
    // Tests: while held, queued completions wait; releasing runs them.
    void SetHeld(bool held);
    // Tests: whether the queue ran empty (not held, nothing running) within
    // the bound.
    bool WaitUntilIdle(double timeoutSeconds);

private:
    std::unique_ptr<GameServiceState> m_State;
};
} // namespace Services
