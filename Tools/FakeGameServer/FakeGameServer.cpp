/*
 * Runs one server thread that accepts connections in turn and plays a parsed scenario to each.
 * ParseScenario turns the JSON into a Scenario, the Server constructor opens the listener and
 * starts Run, and Run hands each connection to Serve. Serve reads frames through ReadFrame,
 * compares the request with the bytes Request builds, then sends what Reply and HandOverPayload
 * build, altered by the chosen fault. The scenario and the scrambler are set before the thread
 * starts and only read afterwards; the problem list and the finished count are shared with callers
 * under m_Lock.
 */
#include "Tools/FakeGameServer/FakeGameServer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace FakeGameServer
{
namespace
{
constexpr auto kBound = std::chrono::seconds(30);
// The gateway and login requests share id 384, so Serve tells them apart by the scenario's role. A
// reply goes out under the id of its request.
constexpr uint16_t kGatewayId = 384, kLoginId = 384, kHandOverId = 388, kGameId = 512;

bool SendAll(int connection, const uint8_t* bytes, size_t count)
{
    size_t sent = 0;
    while (sent < count)
    {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; without it SIGPIPE would end the process by
        // default.
        const ssize_t put = send(connection, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        sent += static_cast<size_t>(put);
    }
    return true;
}

bool SendAll(int connection, const Bytes& bytes) { return SendAll(connection, bytes.data(), bytes.size()); }

Bytes FromHex(const std::string& hex)
{
    // Two digits make one byte: "0a0b" gives 0x0a, 0x0b. An odd digit left over would otherwise be
    // read as a byte of its own.
    if (hex.size() % 2 != 0)
        throw std::runtime_error("payload hex of odd length");
    Bytes bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::u16string TextOf(const nlohmann::json& object, const char* key)
{
    // A missing member gives empty text; one that is not a string raises a JSON type error, which
    // ParseScenario converts.
    return object.contains(key) ? FromUtf8(object.at(key).get<std::string>()) : std::u16string();
}
} // namespace

Scenario ParseScenario(const std::string& json)
{
    Scenario s;
    try
    {
        // A root that is valid JSON but no object fails at the first value() call below, with a
        // type error.
        const nlohmann::json root = nlohmann::json::parse(json);
        s.role = root.value("role", std::string("gateway"));
        if (s.role != "gateway" && s.role != "login" && s.role != "game")
            throw std::runtime_error("unknown role " + s.role);
        // The member's presence turns keying on, not its content.
        s.keyed = root.contains("key");
        s.key = TextOf(root, "key");
        s.ping = root.value("ping", false);
        s.fault = root.value("fault", std::string());
        if (root.contains("expect"))
        {
            const nlohmann::json& e = root.at("expect");
            s.loginName = TextOf(e, "loginName");
            s.loginKey = TextOf(e, "loginKey");
            s.platformCode = e.value("platformCode", 1);
            s.ticket = e.value("ticket", 0);
            s.accountId = e.value("accountId", 0u);
        }
        if (root.contains("reply"))
        {
            const nlohmann::json& r = root.at("reply");
            s.result = r.value("result", 0);
            s.replyTicket = r.value("ticket", 0);
            s.replyAccountId = r.value("accountId", 0u);
            s.message = TextOf(r, "message");
            for (const nlohmann::json& e : r.value("entries", nlohmann::json::array()))
                s.entries.push_back({e.value("status", uint8_t(0)), e.value("id", uint16_t(0)), TextOf(e, "host"),
                                     TextOf(e, "name"), e.value("port", uint16_t(0))});
        }
        if (root.contains("handOver"))
        {
            const nlohmann::json& h = root.at("handOver");
            s.handOver = true;
            s.handOverResult = h.value("result", 1);
            s.handOverTicket = h.value("ticket", 0);
            s.handOverHost = TextOf(h, "host");
            s.handOverPort = h.value("port", uint16_t(0));
            s.handOverLast = h.value("last", false);
        }
        // Type 2 marks these as data frames, the type Serve also gives the reply.
        for (const nlohmann::json& m : root.value("messages", nlohmann::json::array()))
            s.messages.push_back({2, m.value("id", uint16_t(0)), FromHex(m.value("payload", std::string()))});
    }
    catch (const nlohmann::json::exception& error)
    {
        // Covers syntax and type errors of the JSON library. The unknown role raised above is no
        // JSON exception and passes through unchanged.
        throw std::runtime_error(std::string("scenario: ") + error.what());
    }
    return s;
}

// The address keeps port 0, so bind picks a free port and getsockname reads it back. The socket
// already listens when the constructor returns, so a client may connect at once and wait in the
// queue until Run accepts it.
Server::Server(Scenario scenario) : m_Scenario(std::move(scenario))
{
    if (m_Scenario.keyed)
        m_Scrambler = Scrambler(m_Scenario.key);
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 8) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        // The destructor does not run for a constructor that throws, so the socket is closed here.
        if (m_Listener >= 0)
            close(m_Listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_Port = ntohs(address.sin_port);
    // Started last, because Run uses the listener and the scrambler set above.
    m_Thread = std::thread([this] { Run(); });
}

Server::~Server() { Stop(); }

void Server::Stop()
{
    // The thread is joined before the listener is closed, since Run still polls that descriptor.
    // Setting it to -1 lets the destructor call Stop again after an explicit Stop.
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listener >= 0)
        close(m_Listener);
    m_Listener = -1;
}

std::vector<std::string> Server::Problems() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Problems;
}

int Server::Finished() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Finished;
}

bool Server::WaitFinished(int count) const
{
    std::unique_lock<std::mutex> hold(m_Lock);
    // The predicate is tested before waiting, so connections that finished earlier count too. The
    // result is false when the bound passes first.
    return m_Changed.wait_for(hold, kBound, [&] { return m_Finished >= count; });
}

void Server::Problem(const std::string& text)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // The list grows over the server's whole life; it is not cleared between connections.
    m_Problems.push_back(text);
}

void Server::Run()
{
    while (!m_Stop)
    {
        pollfd entry{m_Listener, POLLIN, 0};
        // Short polls only so that Stop is seen; nothing here waits on time.
        if (poll(&entry, 1, 20) != 1)
            continue;
        const int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const int on = 1;
        // Without this, small writes could be held back and merged, and the "fragment" fault sends
        // single bytes.
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        Serve(connection);
        close(connection);
        {
            // Counted after Serve has returned, on its early returns too, so whoever sees the new
            // count also finds all problems of that connection recorded.
            std::lock_guard<std::mutex> hold(m_Lock);
            ++m_Finished;
        }
        m_Changed.notify_all();
    }
}

bool Server::ReadFrame(int connection, FrameParser& parser, Frame& frame)
{
    // The bound applies to each call, not to the whole connection. Frames already buffered are
    // handed out before the socket is read again, so several that arrived together come out one
    // per call. False means a stop, the bound, a closed link or a parser error without a frame.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!m_Stop && std::chrono::steady_clock::now() < deadline)
    {
        std::string error;
        if (parser.Next(frame, error))
        {
            // The parser can report an error and still deliver a frame; the problem is noted and
            // the frame used.
            if (!error.empty())
                Problem(error);
            return true;
        }
        if (!error.empty())
        {
            Problem(error);
            return false;
        }
        pollfd entry{connection, POLLIN, 0};
        if (poll(&entry, 1, 20) != 1)
            continue;
        uint8_t part[65536];
        const ssize_t got = recv(connection, part, sizeof(part), 0);
        if (got <= 0)
            return false;
        parser.Feed(part, static_cast<size_t>(got));
    }
    return false;
}

// The expected payload, compared whole with the client's. The gateway form is 36 + 36 + 4 = 76
// bytes, the login and game form 4 + 4 + 36 = 44. Bytes that no field writes stay zero and must
// match as well.
Bytes Server::Request() const
{
    const Scenario& s = m_Scenario;
    if (s.role == "gateway")
    {
        Bytes bytes(76);
        PutText(bytes, 0, s.loginName, 36);
        PutText(bytes, 36, s.loginKey, 36);
        PutWord(bytes, 72, static_cast<uint32_t>(s.platformCode), 4);
        return bytes;
    }
    Bytes bytes(44);
    PutWord(bytes, 0, static_cast<uint32_t>(s.ticket), 4);
    PutWord(bytes, 4, s.accountId, 4);
    PutText(bytes, 8, s.loginName, 36);
    return bytes;
}

Bytes Server::Reply() const
{
    const Scenario& s = m_Scenario;
    if (s.role == "gateway")
    {
        // The fixed part is 12 bytes of numbers, 68 of message and 1 of entry count, 81 in all. An
        // entry takes 1 + 2 + 32 + 2 + 32 = 69 bytes, so the second starts at 150 and two entries
        // make 219. The count byte can express at most 255 entries.
        Bytes bytes(81 + 69 * s.entries.size());
        PutWord(bytes, 0, static_cast<uint32_t>(s.result), 4);
        PutWord(bytes, 4, static_cast<uint32_t>(s.replyTicket), 4);
        PutWord(bytes, 8, s.replyAccountId, 4);
        PutText(bytes, 12, s.message, 68);
        bytes[80] = static_cast<uint8_t>(s.entries.size());
        for (size_t i = 0; i < s.entries.size(); ++i)
        {
            const size_t at = 81 + 69 * i;
            bytes[at] = s.entries[i].status;
            PutWord(bytes, at + 1, s.entries[i].id, 2);
            PutText(bytes, at + 3, s.entries[i].host, 32);
            PutWord(bytes, at + 35, s.entries[i].port, 2);
            PutText(bytes, at + 37, s.entries[i].name, 32);
        }
        return bytes;
    }
    // Only the result is filled in; the other 148 bytes of a login reply stay zero.
    Bytes bytes(s.role == "login" ? 152 : 4);
    PutWord(bytes, 0, static_cast<uint32_t>(s.result), 4);
    return bytes;
}

Bytes Server::HandOverPayload() const
{
    // 4 + 4 + 32 + 2 bytes: result, ticket, host and port.
    Bytes bytes(42);
    PutWord(bytes, 0, static_cast<uint32_t>(m_Scenario.handOverResult), 4);
    PutWord(bytes, 4, static_cast<uint32_t>(m_Scenario.handOverTicket), 4);
    PutText(bytes, 8, m_Scenario.handOverHost, 32);
    PutWord(bytes, 40, m_Scenario.handOverPort, 2);
    return bytes;
}

void Server::Serve(int connection)
{
    const Scenario& s = m_Scenario;
    FrameParser parser(m_Scrambler);
    if (s.ping && !SendAll(connection, EncodeFrame(m_Scrambler, 1, 0, {})))
        return Problem("ping not sent");
    const uint16_t requestId = s.role == "game" ? kGameId : s.role == "login" ? kLoginId : kGatewayId;
    // Without a ping the answer counts as given. With one, the answer and the request may come in
    // either order.
    bool ponged = !s.ping, requested = false;
    Frame frame;
    while (!(ponged && requested))
    {
        if (!ReadFrame(connection, parser, frame))
            return Problem("the connection ended before the request");
        if (frame.type == 1 && frame.id == 1 && frame.payload.empty())
            ponged = true;
        else if (frame.type == 2 && frame.id == requestId)
        {
            requested = true;
            // A mismatch is only recorded; the reply still follows, so the client can play the
            // scenario on.
            if (frame.payload != Request())
                Problem("request bytes differ from the expected ones");
        }
        else
            Problem("unexpected frame type " + std::to_string(frame.type) + " id " + std::to_string(frame.id));
    }

    const uint16_t replyId = requestId;
    Bytes reply = EncodeFrame(m_Scrambler, 2, replyId, Reply());
    Bytes rest;
    // Empty without a hand-over, so the inserts below then add nothing. Otherwise it goes before
    // or after the messages, as handOverLast says.
    const Bytes hand = s.handOver ? EncodeFrame(m_Scrambler, 2, kHandOverId, HandOverPayload()) : Bytes();
    if (!s.handOverLast)
        rest.insert(rest.end(), hand.begin(), hand.end());
    for (const Frame& message : s.messages)
    {
        const Bytes bytes = EncodeFrame(m_Scrambler, message.type, message.id, message.payload);
        rest.insert(rest.end(), bytes.begin(), bytes.end());
    }
    if (s.handOverLast)
        rest.insert(rest.end(), hand.begin(), hand.end());

    if (s.fault == "silence")
    {
        // Nothing more: wait for the client to go.
    }
    else if (s.fault == "control5")
    {
        // Sent in place of the reply; the messages and the hand-over are left out too.
        SendAll(connection, EncodeFrame(m_Scrambler, 1, 5, {}));
    }
    else if (s.fault == "closeMidFrame")
    {
        // A game reply of 8 + 4 = 12 bytes is cut after 6, inside the header. Returning makes Run
        // close the connection.
        SendAll(connection, reply.data(), reply.size() / 2);
        return;
    }
    else if (s.fault == "shortLength")
    {
        // Built and masked by hand, as EncodeFrame takes no length. Id 384 gives the kind word 2 |
        // 6144 = 6146, and the length 7 is below the 8 bytes of a header. An intact reply follows.
        Bytes bad(8);
        PutWord(bad, 0, static_cast<uint32_t>(2 | (replyId << 4)), 2);
        PutWord(bad, 2, 7, 2);
        m_Scrambler.Mask(bad.data(), bad.size());
        SendAll(connection, bad);
        SendAll(connection, reply);
    }
    else if (s.fault == "fragment")
    {
        reply.insert(reply.end(), rest.begin(), rest.end());
        for (uint8_t byte : reply)
            if (!SendAll(connection, &byte, 1))
                break;
    }
    else
    {
        Bytes all;
        if (s.fault == "badChecksum")
        {
            // The same reply with a wrong checksum first: the client skips it.
            const uint16_t good = Checksum(Reply().data(), Reply().size());
            // The XOR with a nonzero constant always changes the value. As an unsigned 16-bit
            // number it can never be -1, which would ask for the true checksum.
            all = EncodeFrame(m_Scrambler, 2, replyId, Reply(), static_cast<uint16_t>(good ^ 0x5A5A));
        }
        else if (s.fault == "burst")
        {
            // Over 100 KB of data frames of an id no link takes, before the reply.
            for (int i = 0; i < 3; ++i)
            {
                // Each frame is 40008 bytes, which still fits the 16-bit length word; three make
                // 120024.
                const Bytes big = EncodeFrame(m_Scrambler, 2, 0x181, Bytes(40000, static_cast<uint8_t>(i)));
                all.insert(all.end(), big.begin(), big.end());
            }
        }
        all.insert(all.end(), reply.begin(), reply.end());
        all.insert(all.end(), rest.begin(), rest.end());
        // These faults go out in one SendAll. No fault, or a name not known here, ends in two: the
        // reply, then the rest, which sends nothing when empty.
        if (s.fault == "coalesce" || s.fault == "badChecksum" || s.fault == "burst")
            SendAll(connection, all);
        else
        {
            SendAll(connection, reply);
            SendAll(connection, rest);
        }
    }

    // Until the client ends the link (control 4 or its close); control 1
    // answers to nothing more.
    while (ReadFrame(connection, parser, frame))
        if (frame.type == 1 && frame.id == 4)
            return;
}
} // namespace FakeGameServer
