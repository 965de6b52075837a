#pragma once
// The records of the leaderboard and achievement service (GameService.h).
// Dates are whole seconds since 1970-01-01 UTC.

#include <cstdint>
#include <string>
#include <vector>

namespace Services
{
// What the service can be told to fail, one bit each.
enum GameServiceFailure : uint32_t
{
    kFailNone = 0,
    kFailAuthenticate = 1u << 0,
    kFailFriends = 1u << 1,
    kFailPlayers = 1u << 2,
    kFailPhotos = 1u << 3,
    kFailDescriptions = 1u << 4,
    kFailDescriptionImages = 1u << 5,
    kFailAchievements = 1u << 6,
    kFailReportAchievement = 1u << 7,
    kFailResetAchievements = 1u << 8,
    kFailReportScore = 1u << 9,
    kFailLoadScores = 1u << 10,
};

struct GamePlayer
{
    std::string id;
    std::string alias;
    bool underage = false;
    bool isFriend = false;
    // PNG bytes; empty: the player has no photo.
    std::string photoPng;
};

struct GameAchievementDescription
{
    std::string id;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
    // PNG bytes; empty: no image.
    std::string imagePng;
};

struct GameAchievement
{
    std::string id;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    int64_t lastReportedDate = 0;
};

struct GameScore
{
    std::string leaderboardId;
    int64_t value = 0;
    std::string playerId;
    int64_t date = 0;
    std::string formattedValue;
    int32_t rank = 0;
};

struct GameLeaderboardQuery
{
    std::string leaderboardId;
    // Non-empty: only these players' scores.
    std::vector<std::string> playerIds;
    // 0 today, 1 this week, 2 all time.
    int32_t timeScope = 2;
    // 0 all players, 1 friends (and the local player).
    int32_t playerScope = 0;
    // The first rank (from 1) and the number of ranks returned.
    int32_t rangeStart = 1;
    int32_t rangeLength = 10;
};

struct GameLeaderboardResult
{
    std::vector<GameScore> scores;
    bool hasLocalPlayerScore = false;
    GameScore localPlayerScore;
    // The number of scores within the scopes.
    uint32_t maxRange = 0;
    std::string title;
};

struct GameServiceConfig
{
    // False: the system has no such service.
    bool supported = true;
    // False: authentication is refused.
    bool acceptAuthentication = true;
    GamePlayer localPlayer;
    // Other players the service knows; isFriend marks the friends.
    std::vector<GamePlayer> players;
    std::vector<GameAchievementDescription> descriptions;
    // Leaderboard ID and title.
    std::vector<std::pair<std::string, std::string>> leaderboardTitles;
    // Scores of other players the service starts with.
    std::vector<GameScore> seedScores;
    // GameServiceFailure bits.
    uint32_t failures = kFailNone;
    // Where the achievements and scores are kept; empty: nowhere.
    std::string storageFolder;
    // The current date; null: the system clock.
    int64_t (*now)() = nullptr;
};
} // namespace Services
