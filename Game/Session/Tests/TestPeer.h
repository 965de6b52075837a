#pragma once
// A loopback game-server stand-in for the client's tests, in plain C++ on
// POSIX sockets: it listens on an ephemeral port of 127.0.0.1, accepts one
// connection at a time, sends bytes and reads exact counts. Every wait has a
// generous bound and fails the test clearly instead of hanging.

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace SessionTest
{
constexpr auto kWaitBound = std::chrono::seconds(30);

// Waits until done() holds, checking again each time the thread has given
// the CPU back; false (and a failure naming what) once the bound passed.
inline bool WaitUntil(const std::function<bool()>& done, const char* what)
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "gave up waiting for " << what;
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

class TestPeer
{
public:
    explicit TestPeer(int backlog = 8)
    {
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        EXPECT_EQ(bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << errno;
        EXPECT_EQ(listen(m_Listener, backlog), 0) << errno;
        socklen_t length = sizeof(address);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~TestPeer()
    {
        CloseConnection();
        if (m_Listener >= 0)
            close(m_Listener);
    }
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    int Port() const { return m_Port; }
    int Listener() const { return m_Listener; }

    // Takes the next connection in the queue (the client's connect has
    // already completed: the system accepts on the listener's behalf).
    bool Accept()
    {
        CloseConnection();
        pollfd entry{m_Listener, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(kWaitBound).count())) != 1)
        {
            ADD_FAILURE() << "no connection to accept";
            return false;
        }
        m_Connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int on = 1;
        setsockopt(m_Connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        return m_Connection >= 0;
    }

    bool Send(const std::vector<uint8_t>& bytes) const { return SendOn(m_Connection, bytes); }

    static bool SendOn(int connection, const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            const ssize_t put = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            sent += static_cast<size_t>(put);
        }
        return true;
    }

    // Exactly count bytes, or fewer when the client closed or the bound passed.
    std::vector<uint8_t> Read(size_t count) const
    {
        std::vector<uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            pollfd entry{m_Connection, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0)
                continue;
            uint8_t part[65536];
            const ssize_t got = recv(m_Connection, part, std::min(sizeof(part), count - bytes.size()), 0);
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), part, part + got);
        }
        return bytes;
    }

    // Whether anything at all arrives before the client's end closes.
    bool ReceivesNothingUntilClosed() const
    {
        uint8_t byte = 0;
        pollfd entry{m_Connection, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(kWaitBound).count())) != 1)
            return false;
        return recv(m_Connection, &byte, 1, 0) == 0;
    }

    // Ends the peer's side: the client sees the end after the bytes sent.
    void ShutdownSend() const { shutdown(m_Connection, SHUT_WR); }

    void CloseConnection()
    {
        if (m_Connection >= 0)
            close(m_Connection);
        m_Connection = -1;
    }

    int Connection() const { return m_Connection; }

private:
    int m_Listener = -1;
    int m_Connection = -1;
    int m_Port = 0;
};

// A port nothing listens on: bound, then closed.
inline int ClosedPort()
{
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}
} // namespace SessionTest
