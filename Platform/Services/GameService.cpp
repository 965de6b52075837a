/*
 * Plays an online game service from configured players and a local store. Each request is queued
 * as a task for a single worker thread, so callbacks arrive there one at a time, in the order of
 * the requests. A task works out its answer under the state's mutex and calls back after letting
 * go of it. Requests that change the store edit a copy, save it, and take it over if the save
 * worked. Tests can make chosen requests fail, hold the queue and wait until it is empty.
 */
#include "Platform/Services/GameService.h"

#include "Platform/Services/GameServiceStore.h"

#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>

namespace Services
{
// Tasks hold a plain pointer to this state. That works because the destructor waits for the worker
// to finish before the state is freed.
struct GameServiceState
{
    GameServiceConfig config;
    // Guards everything below and the service's records.
    mutable std::mutex mutex;
    // Wakes the worker when there may be a task to take or it should quit; idle wakes the callers
    // of WaitUntilIdle().
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool held = false;
    // True while a task is out of the queue but not finished, so that an empty queue alone doesn't
    // pass for idle.
    bool running = false;
    bool quit = false;
    bool authenticated = false;
    GameStoreContents store;
    Thread worker;

    int64_t Now() const { return config.now ? config.now() : static_cast<int64_t>(std::time(nullptr)); }
    bool Fails(uint32_t failure) const { return (config.failures & failure) != 0; }
    // The caller must hold the mutex while it uses the result, which points into config. The local
    // player can't be found by the first check until authentication has succeeded.
    const GamePlayer* FindPlayer(const std::string& id) const
    {
        if (authenticated && id == config.localPlayer.id)
            return &config.localPlayer;
        for (const GamePlayer& player : config.players)
        {
            if (player.id == id)
                return &player;
        }
        return nullptr;
    }
    bool IsFriend(const std::string& id) const
    {
        const GamePlayer* player = FindPlayer(id);
        // An unknown player is no friend.
        return player && player->isFriend;
    }
};

namespace
{
const char kNotAuthenticated[] = "The local player is not authenticated.";

void* GameServiceWorkerMain(void* userData)
{
    auto* state = static_cast<GameServiceState*>(userData);
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;)
    {
        // Held tasks don't wake the worker, but quitting does.
        state->wake.wait(lock, [state] { return state->quit || (!state->held && !state->tasks.empty()); });
        // Quitting takes effect once the queue is empty, so tasks still waiting at destruction run
        // and their callbacks are called.
        if (state->tasks.empty() || state->held)
        {
            if (state->quit)
                break;
            continue;
        }
        std::function<void()> task = std::move(state->tasks.front());
        state->tasks.pop_front();
        state->running = true;
        // The tasks lock this mutex themselves, and it can't be locked twice by one thread.
        lock.unlock();
        task();
        lock.lock();
        // Cleared before idle is signalled, as the waiters check it.
        state->running = false;
        if (state->tasks.empty())
            state->idle.notify_all();
    }
    return nullptr;
}

void Post(GameServiceState& state, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.tasks.push_back(std::move(task));
    }
    // After the lock is released, so the woken worker doesn't run straight into it.
    state.wake.notify_one();
}

// Best scores of the leaderboard within the query's scopes, highest first;
// ties go to the earlier score.
std::vector<GameScore> RankScores(const GameServiceState& state, const GameLeaderboardQuery& query)
{
    const int64_t now = state.Now();
    // Scope 0 reaches back 86400 s, one day, and scope 1 seven days. Any other value sets no
    // limit.
    const int64_t since = query.timeScope == 0 ? now - 86400 : query.timeScope == 1 ? now - 7 * 86400 : INT64_MIN;
    std::vector<GameScore> ranked;
    for (const GameScore& score : state.store.scores)
    {
        if (score.leaderboardId != query.leaderboardId || score.date < since)
            continue;
        // An empty list means no filter by ID. A filled one narrows the result together with the
        // friends scope, so a score must pass both.
        if (!query.playerIds.empty() &&
            std::find(query.playerIds.begin(), query.playerIds.end(), score.playerId) == query.playerIds.end())
            continue;
        if (query.playerScope == 1 && score.playerId != state.config.localPlayer.id && !state.IsFriend(score.playerId))
            continue;
        ranked.push_back(score);
    }
    // Equal values keep the order they have in the store.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const GameScore& a, const GameScore& b) { return a.value > b.value; });
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        // Ranks count from 1 and aren't shared: values 50, 50 and 40 get ranks 1, 2 and 3.
        ranked[i].rank = static_cast<int32_t>(i + 1);
        ranked[i].formattedValue = std::to_string(ranked[i].value);
    }
    return ranked;
}

// Keeps the better of two scores of one player on one leaderboard.
void StoreBestScore(std::vector<GameScore>& scores, const GameScore& score)
{
    for (GameScore& kept : scores)
    {
        if (kept.leaderboardId == score.leaderboardId && kept.playerId == score.playerId)
        {
            // An equal score doesn't replace the kept one, so the date of the first time it was
            // reached stays.
            if (score.value > kept.value)
                kept = score;
            return;
        }
    }
    scores.push_back(score);
}
} // namespace

GameService::GameService(GameServiceConfig config) : m_State(std::make_unique<GameServiceState>())
{
    m_State->config = std::move(config);
    m_State->store = LoadGameStore(m_State->config.storageFolder);
    // Seeds compete with the stored scores, so a better stored score survives a restart. They
    // reach the disk with the next successful save, not here.
    for (const GameScore& seed : m_State->config.seedScores)
        StoreBestScore(m_State->store.scores, seed);
    m_State->worker.SetName("KeltoGameService");
    // Last, because the worker uses the state at once and nothing above takes the mutex.
    m_State->worker.Run(&GameServiceWorkerMain, m_State.get());
}

GameService::~GameService()
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // A held queue would keep the worker from emptying it, and the wait below would not end.
        m_State->held = false;
        m_State->quit = true;
    }
    m_State->wake.notify_all();
    m_State->worker.WaitForExit();
}

bool GameService::IsSupported() const { return m_State->config.supported; }

bool GameService::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->authenticated;
}

GamePlayer GameService::GetLocalPlayer() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // A copy, so the caller needs no lock. Before authentication it is a default player.
    return m_State->authenticated ? m_State->config.localPlayer : GamePlayer();
}

void GameService::Authenticate(AuthenticateCallback done)
{
    GameServiceState* state = m_State.get();
    // The pattern of all the requests: the arguments are captured by value, since the caller's may
    // be gone when the worker gets to the task.
    Post(*state, [state, done = std::move(done)] {
        bool authenticated = false;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // Nothing sets this back to false, so a repeated call after a success answers true
            // even if it is told to fail.
            if (state->config.supported && state->config.acceptAuthentication && !state->Fails(kFailAuthenticate))
                state->authenticated = true;
            authenticated = state->authenticated;
        }
        // Called without the mutex, so the callback may use the service again.
        done(authenticated);
    });
}

void GameService::LoadPhoto(const std::string& playerId, ImageCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, playerId, done = std::move(done)] {
        std::string png;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            const GamePlayer* player = state->FindPlayer(playerId);
            // An unknown player, a forced failure and a player without a photo all end in the same
            // error.
            if (player && !state->Fails(kFailPhotos))
                png = player->photoPng;
        }
        done(png, png.empty() ? "The player has no photo." : "");
    });
}

void GameService::LoadFriends(IdsCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, done = std::move(done)] {
        std::vector<std::string> ids;
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->authenticated)
                error = kNotAuthenticated;
            else if (state->Fails(kFailFriends))
                error = "The friend list could not be loaded.";
            else
            {
                // The local player is kept apart in the config and isn't looked at here.
                for (const GamePlayer& player : state->config.players)
                {
                    if (player.isFriend)
                        ids.push_back(player.id);
                }
            }
        }
        done(ids, error);
    });
}

void GameService::LoadPlayers(const std::vector<std::string>& ids, PlayersCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, ids, done = std::move(done)] {
        std::vector<GamePlayer> players;
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->Fails(kFailPlayers))
                error = "The players could not be loaded.";
            else
            {
                // The result follows the order of the IDs and leaves out unknown ones. It is an
                // error only if none is found, which includes an empty list.
                for (const std::string& id : ids)
                {
                    if (const GamePlayer* player = state->FindPlayer(id))
                        players.push_back(*player);
                }
                if (players.empty())
                    error = "No such players.";
            }
        }
        done(players, error);
    });
}

void GameService::LoadAchievementDescriptions(DescriptionsCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, done = std::move(done)] {
        std::vector<GameAchievementDescription> descriptions;
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // No authentication is needed for descriptions, unlike for the player's own
            // achievements.
            if (state->Fails(kFailDescriptions))
                error = "The achievement descriptions could not be loaded.";
            else
                descriptions = state->config.descriptions;
        }
        done(descriptions, error);
    });
}

void GameService::LoadDescriptionImage(const std::string& achievementId, ImageCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, achievementId, done = std::move(done)] {
        std::string png;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            for (const GameAchievementDescription& description : state->config.descriptions)
            {
                // A forced failure looks to the caller like an achievement without an image.
                if (description.id == achievementId && !state->Fails(kFailDescriptionImages))
                    png = description.imagePng;
            }
        }
        done(png, png.empty() ? "The achievement has no image." : "");
    });
}

void GameService::LoadAchievements(AchievementsCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, done = std::move(done)] {
        std::vector<GameAchievement> achievements;
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->authenticated)
                error = kNotAuthenticated;
            else if (state->Fails(kFailAchievements))
                error = "The achievements could not be loaded.";
            else
                achievements = state->store.achievements;
        }
        done(achievements, error);
    });
}

void GameService::ReportAchievement(const std::string& achievementId, double percent, DoneCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, achievementId, percent, done = std::move(done)] {
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->authenticated)
                error = kNotAuthenticated;
            else if (state->Fails(kFailReportAchievement))
                error = "The achievement could not be reported.";
            else if (!IsStorableGameId(achievementId) || !(percent >= 0.0))
                error = "The achievement report is invalid.";
            else
            {
                // Changes are made to a copy and taken over after a successful save, so a failed
                // one leaves memory as it was before the report.
                GameStoreContents changed = state->store;
                auto kept = std::find_if(changed.achievements.begin(), changed.achievements.end(),
                                         [&](const GameAchievement& a) { return a.id == achievementId; });
                if (kept == changed.achievements.end())
                {
                    GameAchievement added;
                    added.id = achievementId;
                    // The hidden flag is taken from the description at the first report and
                    // stored. Later reports don't look it up again.
                    for (const GameAchievementDescription& description : state->config.descriptions)
                    {
                        if (description.id == achievementId)
                            added.hidden = description.hidden;
                    }
                    kept = changed.achievements.insert(changed.achievements.end(), added);
                }
                // Progress never goes back: reporting 30 after 50 keeps 50. There is no upper
                // limit, so 150 is kept as it is and counts as completed.
                kept->percentComplete = std::max(kept->percentComplete, percent);
                kept->completed = kept->percentComplete >= 100.0;
                kept->lastReportedDate = state->Now();
                if (SaveGameStore(state->config.storageFolder, changed))
                    state->store = std::move(changed);
                else
                    error = "The achievement could not be stored.";
            }
        }
        done(error);
    });
}

void GameService::ResetAchievements(DoneCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, done = std::move(done)] {
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->authenticated)
                error = kNotAuthenticated;
            else if (state->Fails(kFailResetAchievements))
                error = "The achievements could not be reset.";
            else
            {
                GameStoreContents changed = state->store;
                changed.achievements.clear();
                if (SaveGameStore(state->config.storageFolder, changed))
                    state->store = std::move(changed);
                else
                    error = "The achievements could not be stored.";
            }
        }
        done(error);
    });
}

void GameService::ReportScore(const std::string& leaderboardId, int64_t value, DoneCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, leaderboardId, value, done = std::move(done)] {
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->authenticated)
                error = kNotAuthenticated;
            else if (state->Fails(kFailReportScore))
                error = "The score could not be reported.";
            else if (!IsStorableGameId(leaderboardId))
                error = "The leaderboard ID is invalid.";
            else
            {
                GameScore score;
                score.leaderboardId = leaderboardId;
                score.playerId = state->config.localPlayer.id;
                score.value = value;
                score.date = state->Now();
                GameStoreContents changed = state->store;
                // A score below the kept one changes nothing, yet the store is saved and the
                // caller hears of success.
                StoreBestScore(changed.scores, score);
                if (SaveGameStore(state->config.storageFolder, changed))
                    state->store = std::move(changed);
                else
                    error = "The score could not be stored.";
            }
        }
        done(error);
    });
}

void GameService::LoadScores(const GameLeaderboardQuery& query, ScoresCallback done)
{
    GameServiceState* state = m_State.get();
    Post(*state, [state, query, done = std::move(done)] {
        GameLeaderboardResult result;
        std::string error;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->authenticated)
                error = kNotAuthenticated;
            else if (state->Fails(kFailLoadScores))
                error = "The scores could not be loaded.";
            else
            {
                const std::vector<GameScore> ranked = RankScores(*state, query);
                // Counts the scores that match the query before the range is cut out.
                result.maxRange = static_cast<uint32_t>(ranked.size());
                // The range start counts from 1, and anything lower is taken as 1. A start of 11
                // with a length of 10 gives indexes 10 to 19, and a negative length gives none.
                const int64_t first = std::max<int64_t>(query.rangeStart, 1) - 1;
                const int64_t last = first + std::max<int64_t>(query.rangeLength, 0);
                for (int64_t i = first; i < last && i < static_cast<int64_t>(ranked.size()); ++i)
                    result.scores.push_back(ranked[static_cast<size_t>(i)]);
                // Searches the whole ranking, so the local player's score is found even when it
                // lies outside the requested range.
                for (const GameScore& score : ranked)
                {
                    if (score.playerId == state->config.localPlayer.id)
                    {
                        result.hasLocalPlayerScore = true;
                        result.localPlayerScore = score;
                    }
                }
                for (const auto& [id, title] : state->config.leaderboardTitles)
                {
                    if (id == query.leaderboardId)
                        result.title = title;
                }
            }
        }
        done(result, error);
    });
}

void GameService::SetFailures(uint32_t failures)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Tasks read this when they run, so it also applies to requests that are queued but not
    // started.
    m_State->config.failures = failures;
}

void GameService::SetHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // Holding stops the worker from taking further tasks. One that is already running still
        // finishes and calls back.
        m_State->held = held;
    }
    m_State->wake.notify_all();
    // Letting go of an empty queue makes the service idle without any task finishing, so the
    // waiters have to be told from here.
    m_State->idle.notify_all();
}

bool GameService::WaitUntilIdle(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(m_State->mutex);
    // False when the time runs out. A held service never counts as idle, even with an empty queue,
    // and neither does one waited on from inside a callback, since running is still true there.
    return m_State->idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] {
        return !m_State->held && !m_State->running && m_State->tasks.empty();
    });
}
} // namespace Services
