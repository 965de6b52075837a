#pragma once
// The record service as tests meet it: a loopback HTTP service (cpp-httplib
// on 127.0.0.1, an ephemeral port, its own thread) answering the record
// client's GET requests from a JSON scenario:
//
//   {"players": ["first id", ...],        ids handed out by "register", in turn
//    "records": {"<id>": {...}},          "record?id=" answers [that object]
//    "ranking": [{...}, ...],             "ranking" answers the list
//    "rewards": [{...}, ...],             "rewards/list" answers the list and
//                                         "rewards/check" "waiting" until a
//                                         "rewards/claim"
//    "bonusCodes": ["CODE", ...],         "bonus?code=": "ok" once, then
//                                         "claimed"; another code "unknown"
//    "notice": "text",                    what "notice" answers ("no notice")
//    "replies": {"<path>": "text"},       a fixed body for a path (JSON other
//                                         than a text is sent as written)
//    "delays": {"<path>": seconds},       answered after that much real time
//    "failures": {"<path>": status},      answered with that HTTP status
//    "silent": ["<path>", ...],           held unanswered until Release or the end
//    "silentOnce": ["<path>", ...]}       the first request only held so
//
// A query without data (an unknown record, no list, no rewards waiting)
// answers "none". Paths are relative to the base address ("notice",
// "rewards/list"); any
// other known path answers "ok", an unknown one 404. Every request target
// is logged raw (path and query as sent). Thread: the accessors lock; the
// service stops (releasing held requests) when destroyed.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib
{
class Server;
}

namespace FakeRecord
{
class FakeRecordService
{
public:
    // Raises std::invalid_argument for a scenario that is no JSON object.
    explicit FakeRecordService(const std::string& scenarioJson = "{}");
    ~FakeRecordService();
    FakeRecordService(const FakeRecordService&) = delete;
    FakeRecordService& operator=(const FakeRecordService&) = delete;

    // "http://127.0.0.1:PORT/v1/": the client's base address.
    std::string BaseAddress() const;
    // The raw targets received so far ("/v1/status", "/v1/record?id=a%20b").
    std::vector<std::string> Targets() const;
    // Answers the held (silent) requests: they get 503.
    void Release();
    // Requests arrived so far (the client's transfers move only while it
    // pumps them, so a test polls this between its frames).
    size_t RequestCount() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    int m_Port = 0;
};
} // namespace FakeRecord
