#pragma once
// A loopback HTTP(S) server for web-request tests: cpp-httplib on 127.0.0.1
// with an ephemeral port, served from its own thread. It answers at most
// kMaxRequests requests (the rest get 503) and stops when destroyed; socket
// time-outs are short, so a test never hangs on it. The TLS form uses a
// self-signed certificate for 127.0.0.1 made once per process.

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace NetTest
{
class LoopbackServer
{
public:
    static constexpr int kMaxRequests = 200;

    explicit LoopbackServer(bool tls = false);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Register handlers before Start.
    httplib::Server& Routes() { return *m_Server; }
    void Start();
    // "http://127.0.0.1:PORT" + path (https for the TLS form).
    std::string Url(const std::string& path) const;
    int Port() const { return m_Port; }
    int RequestCount() const { return m_Requests.load(); }

    // The PEM text of the TLS form's certificate (its own trust anchor).
    static const std::string& CertificatePem();

private:
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    std::atomic<int> m_Requests{0};
    int m_Port = 0;
    bool m_Tls;
};

// Pumps the web transfers (Net::UrlConnection::Pump) until done() is true or
// seconds of real time pass; false on time-out.
template <class Condition> bool PumpUntil(Condition done, double seconds = 20.0);
bool PumpOnceForTests(double maxWait);
double RealSecondsNow();

template <class Condition> bool PumpUntil(Condition done, double seconds)
{
    const double deadline = RealSecondsNow() + seconds;
    while (!done())
    {
        if (RealSecondsNow() > deadline)
            return false;
        PumpOnceForTests(0.01);
    }
    return true;
}
} // namespace NetTest
