// Response headers joined by name on large heads: a loopback server answers
// with 7,000 or 28,000 distinct header names (the largest head curl takes is
// 300 KiB), the first 100 names repeated, and a request through
// UrlConnection::SendSynchronousRequest reads it (connection, head, joining).
// Joining walks the head once, so the time per header must not grow with
// their number; the comparison sets the large head's time per header
// against the small one's (comparing each header with every earlier one made
// the large head take most of a minute).
#include "Platform/Net/UrlConnection.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace
{
constexpr int kRepeated = 100;

// Answers every connection with the head it was made with, until stopped.
class HeadServer
{
public:
    explicit HeadServer(int distinct)
    {
        m_Response = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < distinct; ++i)
            m_Response += std::to_string(10000 + i) + ": a\r\n";
        for (int i = 0; i < kRepeated; ++i)
            m_Response += std::to_string(10000 + i) + ": b\r\n";
        m_Response += "Content-Length: 2\r\nConnection: close\r\n\r\nok";
        m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_Socket, 16);
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~HeadServer()
    {
        m_Stop = true;
        ::shutdown(m_Socket, SHUT_RDWR);
        ::close(m_Socket);
        m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/headers"; }

private:
    void Serve()
    {
        while (!m_Stop)
        {
            const int client = ::accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                continue;
            // The request's head, then the answer.
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            for (size_t sent = 0; sent < m_Response.size();)
            {
                const ssize_t n = ::send(client, m_Response.data() + sent, m_Response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::close(client);
        }
    }

    std::string m_Response;
    int m_Socket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

void BM_JoinHeaders(benchmark::State& state)
{
    const int distinct = int(state.range(0));
    HeadServer server(distinct);
    Net::UrlRequest request;
    request.url = server.Url();
    Net::UrlResponse response;
    std::vector<uint8_t> data;
    std::string error;
    for (auto _ : state)
    {
        if (!Net::UrlConnection::SendSynchronousRequest(request, response, data, error) ||
            response.headers.size() < size_t(distinct))
        {
            state.SkipWithError(("the request failed: " + error).c_str());
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (distinct + kRepeated));
}
} // namespace

BENCHMARK(BM_JoinHeaders)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_header_join", "response headers joined by name on large heads");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.RunBenchmarks();
    const BenchmarkReport::Result* large = report.Find("BM_JoinHeaders/28000");
    const BenchmarkReport::Result* small = report.Find("BM_JoinHeaders/7000");
    if (large && small && large->itemsPerSecond > 0 && small->itemsPerSecond > 0)
    {
        for (const auto& [name, result] : {std::make_pair("BM_JoinHeaders/28000", large), std::make_pair("BM_JoinHeaders/7000", small)})
        {
            BenchmarkReport::Result perHeader = *result;
            perHeader.nanoseconds = 1e9 / result->itemsPerSecond;
            report.AddResult(std::string(name) + " per header", perHeader);
        }
        report.AddComparison("28,000 vs 7,000 headers, per header", "BM_JoinHeaders/28000 per header",
                             "BM_JoinHeaders/7000 per header", 1.5);
    }
    report.AddNote("Rows \"per header\": nanoseconds per header line (from the median rate). A ratio near 1 means "
                   "linear time: 4 times the headers cost the same per header; the connection's own cost weighs "
                   "on the small head more. One loopback connection per request, real time.");
    return report.Finish();
}
