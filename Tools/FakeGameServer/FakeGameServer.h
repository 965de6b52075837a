#pragma once
// A loopback stand-in for one of the game's servers (gateway, login or game
// server), in plain C++ on POSIX sockets: it listens on an ephemeral port of
// 127.0.0.1 and plays a JSON scenario to each connection it accepts:
//   {"role": "gateway" | "login" | "game",
//    "key": "...",                 frames keyed from the first one (absent: plain)
//    "ping": true,                 control 0 first; the client must answer 1
//    "expect": {"loginName", "loginKey", "platformCode", "ticket", "accountId"},
//    "reply": {"result", "ticket", "accountId", "message",
//              "entries": [{"status", "id", "host", "port", "name"}]},
//    "handOver": {"result", "ticket", "host", "port",    login role only;
//                 "last": true},        after the messages (default: before)
//    "messages": [{"id": 385, "payload": "0a0b..."}],   sent after the reply
//    "fault": "fragment" | "coalesce" | "badChecksum" | "shortLength" |
//             "burst" | "silence" | "closeMidFrame" | "control5"}
// It checks every byte of the client's request against "expect" (the
// request's id, size and fields) and of its link control; what did not
// match is listed by Problems(). Control 4 from the client ends the
// connection. Every wait is bounded; Stop (or the destructor) joins the
// server's thread and closes every descriptor.

#include "Tools/FakeGameServer/FakeFraming.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace FakeGameServer
{
struct Entry
{
    uint8_t status = 0;
    uint16_t id = 0;
    std::u16string host, name;
    uint16_t port = 0;
};

struct Scenario
{
    std::string role = "gateway";
    bool keyed = false;
    std::u16string key;
    bool ping = false;
    std::u16string loginName, loginKey;
    int32_t platformCode = 1;
    int32_t ticket = 0;
    uint32_t accountId = 0;
    int32_t result = 0;
    int32_t replyTicket = 0;
    uint32_t replyAccountId = 0;
    std::u16string message;
    std::vector<Entry> entries;
    bool handOver = false;
    int32_t handOverResult = 1, handOverTicket = 0;
    std::u16string handOverHost;
    uint16_t handOverPort = 0;
    bool handOverLast = false;
    std::vector<Frame> messages;
    std::string fault;
};

// Raises std::runtime_error on text that is not such a scenario.
Scenario ParseScenario(const std::string& json);

class Server
{
public:
    explicit Server(Scenario scenario);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const { return m_Port; }
    std::vector<std::string> Problems() const;
    // Connections whose scenario ran to its end (the client closed, or the
    // fault ended it); waits up to the bound for count of them.
    bool WaitFinished(int count) const;
    int Finished() const;
    void Stop();

private:
    void Run();
    void Serve(int connection);
    bool ReadFrame(int connection, FrameParser& parser, Frame& frame);
    void Problem(const std::string& text);
    Bytes Request() const;
    Bytes Reply() const;
    Bytes HandOverPayload() const;

    Scenario m_Scenario;
    Scrambler m_Scrambler;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    std::vector<std::string> m_Problems;
    int m_Finished = 0;
    std::thread m_Thread;
};
} // namespace FakeGameServer
