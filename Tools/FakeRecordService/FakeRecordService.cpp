/*
 * Answers GET requests from a fixed JSON scenario through one catch-all handler. The handler logs
 * the target, strips the prefix, then tries the scenario's overrides in order (silent, silentOnce,
 * delays, failures, replies) before the built-in paths; apart from a delay, which only postpones,
 * the first match answers. Handlers may run at the same time: they read the scenario without a
 * lock because it does not change after construction, while the log, counters and flags in State
 * are guarded by its mutex. Held requests wait until Release, which the destructor calls before it
 * stops the server.
 */
#include "Tools/FakeRecordService/FakeRecordService.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <set>
#include <stdexcept>

namespace FakeRecord
{
namespace
{
constexpr const char* kPrefix = "/v1/";
constexpr const char* kNone = "none";
} // namespace

struct FakeRecordService::State
{
    nlohmann::json scenario;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> targets;
    // Index of the next "register" request; it keeps counting past the end of the scenario's list.
    size_t nextPlayer = 0;
    std::set<std::string> claimedCodes;
    bool rewardsClaimed = false;
    // Paths whose one held request has already come.
    std::set<std::string> heldOnce;
    // Never set back: after a Release, requests to silent paths get their 503 without waiting.
    bool released = false;
};

FakeRecordService::FakeRecordService(const std::string& scenarioJson)
    : m_State(std::make_unique<State>()), m_Server(std::make_unique<httplib::Server>())
{
    // Parsing without exceptions yields a discarded value on bad syntax. That is no object either,
    // so one check covers both cases.
    m_State->scenario = nlohmann::json::parse(scenarioJson, nullptr, false);
    if (!m_State->scenario.is_object())
        throw std::invalid_argument("a record service scenario is a JSON object");
    // The handler keeps this reference. The State sits on the heap and outlives the server thread,
    // which the destructor joins.
    State& state = *m_State;
    m_Server->Get(".*", [&state](const httplib::Request& request, httplib::Response& response) {
        // Through a const reference [] cannot add a missing member and must not be used on one,
        // hence the contains checks before each lookup.
        const nlohmann::json& scenario = state.scenario;
        std::string path = request.path;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // Logged before any decision, so held, failing and unknown requests count too.
            state.targets.push_back(request.target);
        }
        state.changed.notify_all();
        if (path.rfind(kPrefix, 0) != 0)
        {
            response.status = 404;
            return;
        }
        // "/v1/rewards/list" becomes "rewards/list", the form the scenario uses for its paths.
        path = path.substr(std::char_traits<char>::length(kPrefix));
        if (scenario.contains("silent") && scenario["silent"].is_array())
            for (const auto& silent : scenario["silent"])
                if (silent == path)
                {
                    std::unique_lock<std::mutex> lock(state.mutex);
                    // The wait gives up the mutex, so other requests and the accessors go on
                    // meanwhile.
                    state.changed.wait(lock, [&] { return state.released; });
                    response.status = 503;
                    return;
                }
        if (scenario.contains("silentOnce") && scenario["silentOnce"].is_array())
            for (const auto& silent : scenario["silentOnce"])
                if (silent == path)
                {
                    std::unique_lock<std::mutex> lock(state.mutex);
                    // insert reports false for a path held before; the break leaves the loop and
                    // the request is answered like any other.
                    if (!state.heldOnce.insert(path).second)
                        break;
                    state.changed.wait(lock, [&] { return state.released; });
                    response.status = 503;
                    return;
                }
        // Sleeps without the mutex, so other requests are not delayed. A path that also has a
        // failure or a fixed reply gets it after the delay.
        if (scenario.contains("delays") && scenario["delays"].contains(path))
            std::this_thread::sleep_for(std::chrono::duration<double>(scenario["delays"][path].get<double>()));
        if (scenario.contains("failures") && scenario["failures"].contains(path))
        {
            response.status = scenario["failures"][path].get<int>();
            return;
        }
        auto reply = [&response](const std::string& body) { response.set_content(body, "application/json"); };
        if (scenario.contains("replies") && scenario["replies"].contains(path))
        {
            const nlohmann::json& fixed = scenario["replies"][path];
            // A JSON string is sent as its bare text, without quotes; other values are sent as
            // JSON.
            return reply(fixed.is_string() ? fixed.get<std::string>() : fixed.dump());
        }
        auto list = [&](const char* key) {
            return reply(scenario.contains(key) ? scenario[key].dump() : std::string(kNone));
        };
        if (path == "register")
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            const size_t index = state.nextPlayer++;
            const nlohmann::json players = scenario.value("players", nlohmann::json::array());
            // With players ["a"] the first request gets "a" and the second, at index 1, "player2".
            return reply(index < players.size() ? players[index].get<std::string>()
                                                : "player" + std::to_string(index + 1));
        }
        if (path == "record")
        {
            const std::string id = request.get_param_value("id");
            const nlohmann::json records = scenario.value("records", nlohmann::json::object());
            // The record is wrapped in an array of one, so a found record has the shape of a list.
            return reply(records.contains(id) ? nlohmann::json::array({records[id]}).dump() : std::string(kNone));
        }
        if (path == "ranking")
            return list("ranking");
        if (path == "rewards/list" || path == "rewards/check")
        {
            bool claimed = false;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                claimed = state.rewardsClaimed;
            }
            // An empty list counts as nothing waiting, the same as a missing one or one already
            // claimed.
            const bool waiting = !claimed && scenario.contains("rewards") && !scenario["rewards"].empty();
            if (path == "rewards/check")
                return reply(waiting ? "waiting" : kNone);
            return waiting ? list("rewards") : reply(kNone);
        }
        if (path == "rewards/claim")
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // Claims the whole list at once; it answers "ok" even when no rewards were waiting.
            state.rewardsClaimed = true;
            return reply("ok");
        }
        if (path == "notice")
            return reply(scenario.contains("notice") ? scenario["notice"].get<std::string>() : "no notice");
        if (path == "bonus")
        {
            const std::string code = request.get_param_value("code");
            const nlohmann::json codes = scenario.value("bonusCodes", nlohmann::json::array());
            bool known = false;
            for (const auto& c : codes)
                known = known || c == code;
            std::lock_guard<std::mutex> lock(state.mutex);
            if (!known)
                return reply("unknown");
            // Looking up and marking the code are one step under the mutex, so of two simultaneous
            // requests only one gets "ok".
            return reply(state.claimedCodes.insert(code).second ? "ok" : "claimed");
        }
        static const std::set<std::string> kOthers = {"profile", "report",      "mark",        "reset",
                                                      "delete",  "event/score", "event/finish"};
        if (kOthers.count(path))
            return reply("ok");
        response.status = 404;
    });
    // One request per connection: a stop never waits on an idle keep-alive.
    m_Server->set_keep_alive_max_count(1);
    m_Server->set_read_timeout(5, 0);
    m_Server->set_write_timeout(5, 0);
    // Binding apart from listening makes the port known, and a failure visible, before the thread
    // starts.
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
    if (m_Port <= 0)
        throw std::runtime_error("the record service could not bind a loopback port");
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost: wait for it to run.
    while (!m_Server->is_running())
        std::this_thread::yield();
}

FakeRecordService::~FakeRecordService()
{
    // Must come before the stop: a held handler waits on the released flag alone, so the join
    // would otherwise never return.
    Release();
    m_Server->stop();
    if (m_Thread.joinable())
        m_Thread.join();
}

std::string FakeRecordService::BaseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + kPrefix;
}

std::vector<std::string> FakeRecordService::Targets() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->targets;
}

void FakeRecordService::Release()
{
    {
        // Set under the mutex so that a handler between testing the flag and going to sleep cannot
        // miss the notification.
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->released = true;
    }
    m_State->changed.notify_all();
}

size_t FakeRecordService::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->targets.size();
}
} // namespace FakeRecord
