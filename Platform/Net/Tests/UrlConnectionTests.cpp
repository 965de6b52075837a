#include "Platform/Net/UrlConnection.h"

#include "Platform/Net/Tests/LoopbackServer.h"

#include "Runtime/Core/Files/DataPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <set>
#include <thread>

using Net::UrlConnection;
using NetTest::LoopbackServer;
using NetTest::PumpUntil;

namespace
{
struct RecordingDelegate : Net::UrlConnectionDelegate
{
    std::vector<Net::UrlResponse> responses;
    std::string body;
    int chunks = 0;
    std::string failure;
    bool finished = false;
    std::vector<std::pair<int64_t, int64_t>> uploads;
    int challenges = 0;
    std::string user, password;
    Net::ChallengeDisposition answer = Net::ChallengeDisposition::kDefaultHandling;
    bool cancelOnFirstData = false;

    bool Ended() const { return finished || !failure.empty(); }

    void DidReceiveResponse(UrlConnection&, const Net::UrlResponse& response) override
    {
        responses.push_back(response);
    }
    void DidReceiveData(UrlConnection& connection, const uint8_t* data, size_t size) override
    {
        body.append(reinterpret_cast<const char*>(data), size);
        ++chunks;
        if (cancelOnFirstData)
            connection.Cancel();
    }
    void DidFail(UrlConnection&, const std::string& description) override { failure = description; }
    void DidFinishLoading(UrlConnection&) override { finished = true; }
    void DidSendBodyData(UrlConnection&, int64_t written, int64_t expected) override
    {
        uploads.emplace_back(written, expected);
    }
    Net::ChallengeDisposition WillSendRequestForAuthenticationChallenge(UrlConnection&, const Net::AuthChallenge&,
                                                                        std::string& userOut,
                                                                        std::string& passwordOut) override
    {
        ++challenges;
        userOut = user;
        passwordOut = password;
        return challenges == 1 ? answer : Net::ChallengeDisposition::kCancel;
    }
};

std::string HeaderValue(const Net::HeaderList& headers, const std::string& name)
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return header.second;
    return "<none>";
}

struct Transfer
{
    RecordingDelegate delegate;
    UrlConnection* connection = nullptr;

    explicit Transfer(const Net::UrlRequest& request) { connection = UrlConnection::Start(request, &delegate); }
    ~Transfer() { connection->Release(); }
    void Run()
    {
        ASSERT_TRUE(PumpUntil([&] { return delegate.Ended(); })) << "no end for " << connection->GetUrl();
    }
};

Net::UrlRequest Get(const std::string& url)
{
    Net::UrlRequest request;
    request.url = url;
    return request;
}
} // namespace

TEST(UrlConnection, StreamsALargeBodyWithItsLengthAndHeaders)
{
    LoopbackServer server;
    const std::string payload(300000, 'k');
    server.Routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Answer", "42");
        response.set_content(payload, "application/octet-stream");
    });
    server.Start();
    Transfer transfer(Get(server.Url("/big")));
    transfer.Run();
    const RecordingDelegate& seen = transfer.delegate;
    EXPECT_TRUE(seen.finished) << seen.failure;
    ASSERT_EQ(seen.responses.size(), 1u);
    EXPECT_TRUE(seen.responses[0].isHttp);
    EXPECT_EQ(seen.responses[0].status, 200);
    EXPECT_EQ(seen.responses[0].expectedLength, 300000);
    EXPECT_EQ(HeaderValue(seen.responses[0].headers, "X-Answer"), "42");
    EXPECT_EQ(seen.body, payload);
    EXPECT_GT(seen.chunks, 1) << "the body arrives as it comes";
}

TEST(UrlConnection, DeliversErrorStatusesAsResponses)
{
    LoopbackServer server;
    server.Start(); // no routes: every path is 404
    Transfer transfer(Get(server.Url("/missing?x=1")));
    transfer.Run();
    ASSERT_EQ(transfer.delegate.responses.size(), 1u);
    EXPECT_EQ(transfer.delegate.responses[0].status, 404);
    EXPECT_TRUE(transfer.delegate.finished);
}

TEST(UrlConnection, PostsTheBodyAndReportsUploadProgress)
{
    LoopbackServer server;
    server.Routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("Content-Length") + "|" + request.get_header_value("X-Mine") +
                                 "|" + request.body,
                             "text/plain");
    });
    server.Start();
    Net::UrlRequest request = Get(server.Url("/echo"));
    request.method = "POST";
    request.headers = {{"X-Mine", "yes"}, {"Content-Type", "application/octet-stream"}};
    const std::string body(70000, 'p');
    request.body.assign(body.begin(), body.end());
    Transfer transfer(request);
    transfer.Run();
    EXPECT_EQ(transfer.delegate.failure, "");
    ASSERT_EQ(transfer.delegate.responses.size(), 1u);
    EXPECT_EQ(transfer.delegate.responses[0].status, 200);
    EXPECT_TRUE(transfer.delegate.body == "70000|yes|" + body) << transfer.delegate.body.substr(0, 40);
    ASSERT_FALSE(transfer.delegate.uploads.empty());
    EXPECT_EQ(transfer.delegate.uploads.back(), std::make_pair(int64_t(70000), int64_t(70000)));
}

TEST(UrlConnection, AnswersABasicChallengeOnceThenCancels)
{
    LoopbackServer server;
    server.Routes().Get("/secret", [](const httplib::Request& request, httplib::Response& response) {
        // "user:pass" in base 64.
        if (request.get_header_value("Authorization") == "Basic dXNlcjpwYXNz")
            response.set_content("granted", "text/plain");
        else
        {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"vault\"");
            response.set_content("denied", "text/plain");
        }
    });
    server.Start();
    const struct
    {
        const char* password;
        Net::ChallengeDisposition answer;
        int challenges;
        const char* body;
        const char* failure;
        int status;
    } kCases[] = {
        {"pass", Net::ChallengeDisposition::kUseCredential, 1, "granted", "", 200},
        {"wrong", Net::ChallengeDisposition::kUseCredential, 2, "", Net::kAuthenticationCancelledError, 0},
        {"pass", Net::ChallengeDisposition::kCancel, 1, "", Net::kAuthenticationCancelledError, 0},
        {"pass", Net::ChallengeDisposition::kDefaultHandling, 1, "denied", "", 401},
    };
    for (const auto& testCase : kCases)
    {
        Transfer transfer(Get(server.Url("/secret")));
        transfer.delegate.user = "user";
        transfer.delegate.password = testCase.password;
        transfer.delegate.answer = testCase.answer;
        transfer.Run();
        SCOPED_TRACE(testCase.password);
        EXPECT_EQ(transfer.delegate.challenges, testCase.challenges);
        EXPECT_EQ(transfer.delegate.body, testCase.body);
        EXPECT_EQ(transfer.delegate.failure, testCase.failure);
        if (testCase.status)
        {
            ASSERT_EQ(transfer.delegate.responses.size(), 1u);
            EXPECT_EQ(transfer.delegate.responses[0].status, testCase.status);
        }
        else
            EXPECT_TRUE(transfer.delegate.responses.empty());
    }
}

TEST(UrlConnection, CancelInsideADataMessageEndsEverything)
{
    LoopbackServer server;
    server.Routes().Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(400000, 'c'), "application/octet-stream");
    });
    server.Start();
    Transfer transfer(Get(server.Url("/big")));
    transfer.delegate.cancelOnFirstData = true;
    ASSERT_TRUE(PumpUntil([&] { return transfer.delegate.chunks > 0; }));
    EXPECT_FALSE(transfer.connection->IsRunning());
    for (int i = 0; i < 20; ++i)
        UrlConnection::Pump(0.001);
    EXPECT_EQ(transfer.delegate.chunks, 1);
    EXPECT_FALSE(transfer.delegate.Ended()) << "no message after a cancel";
}

// A body larger than the request's limit fails the request, whether its
// length is announced (nothing is delivered then) or it simply keeps coming
// (at most the limit is delivered); a body of exactly the limit is taken.
TEST(UrlConnection, RefusesABodyOverItsLimitAnnouncedOrArriving)
{
    constexpr uint64_t kLimit = 100000;
    constexpr uint64_t kTenGiB = uint64_t(10) << 30;
    const std::string chunk(16384, 'b');
    LoopbackServer server;
    server.Routes().Get("/announced", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kTenGiB, "application/octet-stream",
                                      [&](size_t offset, size_t, httplib::DataSink& sink) {
                                          // A few chunks, then the server gives up: the client
                                          // must not have waited for them.
                                          return offset < 4 * chunk.size() && sink.write(chunk.data(), chunk.size());
                                      });
    });
    server.Routes().Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= 64 * chunk.size())
            {
                sink.done();
                return true;
            }
            return sink.write(chunk.data(), chunk.size());
        });
    });
    server.Routes().Get("/exact", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kLimit, 'e'), "application/octet-stream");
    });
    server.Start();
    const struct
    {
        const char* path;
        const char* failure; // "" for success
        uint64_t delivered;  // at most
    } kCases[] = {
        {"/announced", "announced 10737418240 bytes, more than the limit of 100000", 0},
        {"/chunked", "more than the limit of 100000 bytes arrived", kLimit},
        {"/exact", "", kLimit},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        Net::UrlRequest request = Get(server.Url(c.path));
        request.maxBodyBytes = kLimit;
        Transfer transfer(request);
        transfer.Run();
        const RecordingDelegate& seen = transfer.delegate;
        if (*c.failure)
        {
            EXPECT_EQ(seen.failure, std::string(Net::kResponseTooLargeError) + ": " + c.failure);
            EXPECT_LE(seen.body.size(), c.delivered);
            if (c.delivered == 0)
            {
                EXPECT_TRUE(seen.responses.empty()) << "no response is delivered for an announced excess";
            }
        }
        else
        {
            EXPECT_TRUE(seen.finished) << seen.failure;
            EXPECT_EQ(seen.body.size(), c.delivered);
        }
    }
}

// The deadline bounds the whole transfer: a server that keeps the transfer
// alive with a byte now and then (never idle long enough for the idle
// limit) is cut off.
TEST(UrlConnection, ATransferEndsAtItsDeadlineHoweverItProgresses)
{
    std::atomic<bool> clientGone{false};
    LoopbackServer server;
    server.Routes().Get("/trickle", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            // Bounded: at most 600 bytes, one each 50 ms (30 s).
            if (offset >= 600 || !sink.write("t", 1))
            {
                clientGone = true;
                sink.done();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return true;
        });
    });
    server.Start();
    Net::UrlRequest request = Get(server.Url("/trickle"));
    request.timeout = 10;
    request.deadline = 0.5;
    Transfer transfer(request);
    transfer.Run();
    EXPECT_FALSE(transfer.delegate.finished);
    EXPECT_NE(transfer.delegate.failure.find("timed out"), std::string::npos) << transfer.delegate.failure;
    EXPECT_LT(transfer.delegate.body.size(), 600u);
}

// As many response headers as curl takes in a head (300 KiB): each name
// once, its values joined under its first spelling. (Joining by name used to
// compare each header with every earlier one, which held the pumping thread
// for most of a minute; the speed is the benchmark's to measure.)
TEST(UrlConnection, TensOfThousandsOfHeadersArriveJoinedByName)
{
    constexpr int kDistinct = 28000;
    constexpr int kRepeated = 100;
    LoopbackServer server;
    server.Routes().Get("/headers", [&](const httplib::Request&, httplib::Response& response) {
        for (int i = 0; i < kDistinct; ++i)
            response.set_header(std::to_string(10000 + i), "a");
        for (int i = 0; i < kRepeated; ++i)
            response.set_header(std::to_string(10000 + i), "b");
        response.set_content("ok", "text/plain");
    });
    server.Start();
    Transfer transfer(Get(server.Url("/headers")));
    const double deadline = NetTest::RealSecondsNow() + 120;
    while (!transfer.delegate.Ended() && NetTest::RealSecondsNow() < deadline)
        UrlConnection::Pump(0.01);
    ASSERT_TRUE(transfer.delegate.finished) << transfer.delegate.failure;
    ASSERT_EQ(transfer.delegate.responses.size(), 1u);
    std::set<std::string> names;
    for (const auto& header : transfer.delegate.responses[0].headers)
    {
        if (header.first.empty() || !std::isdigit(static_cast<unsigned char>(header.first[0])))
            continue;
        EXPECT_TRUE(names.insert(header.first).second) << header.first << " twice";
        EXPECT_EQ(header.second, std::stoi(header.first) < 10000 + kRepeated ? "a, b" : "a") << header.first;
    }
    EXPECT_EQ(names.size(), size_t(kDistinct));
}

// Only http, https and the player's own files are reachable, and headers go
// out only when they cannot smuggle further header lines.
TEST(UrlConnection, RefusesForeignSchemesForeignFilesAndInjectedHeaders)
{
    char folder[] = "/tmp/kelto-url-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string data = std::string(folder) + "/Data";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    std::ofstream(data + "/level0") << "inside";
    std::ofstream(std::string(folder) + "/outside") << "secret";
    ASSERT_EQ(symlink((std::string(folder) + "/outside").c_str(), (data + "/link").c_str()), 0);
    SetDataFolder(data);

    const struct
    {
        std::string url;
        Net::HeaderList headers;
        const char* failure;
        const char* body;
    } kCases[] = {
        {"file://" + data + "/level0", {}, "", "inside"},
        {"file://" + std::string(folder) + "/outside", {}, Net::kUnsupportedUrlError, ""},
        {"file://" + data + "/../outside", {}, Net::kUnsupportedUrlError, ""},
        {"file://" + data + "/%2e%2e/outside", {}, Net::kUnsupportedUrlError, ""},
        {"file://" + data + "/link", {}, Net::kUnsupportedUrlError, ""}, // a way out of the folder
        {"file:///etc/passwd", {}, Net::kUnsupportedUrlError, ""},
        {"ftp://127.0.0.1/x", {}, Net::kUnsupportedUrlError, ""},
        {"gopher://127.0.0.1/x", {}, Net::kUnsupportedUrlError, ""},
        {"http://127.0.0.1:1/x", {{"X-A", "1\r\nX-Injected: 2"}}, Net::kInvalidHeaderError, ""},
        {"http://127.0.0.1:1/x", {{"X-A\nB", "1"}}, Net::kInvalidHeaderError, ""},
        {"http://127.0.0.1:1/x", {{"X-A: B", "1"}}, Net::kInvalidHeaderError, ""},
    };
    for (const auto& testCase : kCases)
    {
        Net::UrlRequest request = Get(testCase.url);
        request.headers = testCase.headers;
        Transfer transfer(request);
        transfer.Run();
        SCOPED_TRACE(testCase.url);
        EXPECT_EQ(transfer.delegate.failure, testCase.failure);
        EXPECT_EQ(transfer.delegate.body, testCase.body);
        if (!*testCase.failure)
        {
            ASSERT_EQ(transfer.delegate.responses.size(), 1u);
            EXPECT_FALSE(transfer.delegate.responses[0].isHttp) << "a file has no status";
        }
    }
    SetDataFolder("");
    std::remove((data + "/level0").c_str());
    std::remove((data + "/link").c_str());
    std::remove((std::string(folder) + "/outside").c_str());
    rmdir(data.c_str());
    rmdir(folder);
}

// The file is checked and read through one descriptor: swapping the checked
// name for a link out of the folder before the transfer runs reads nothing
// from outside.
TEST(UrlConnection, AFileSwappedForALinkAfterTheCheckIsNotRead)
{
    char folder[] = "/tmp/kelto-url-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string data = std::string(folder) + "/Data";
    const std::string outside = std::string(folder) + "/outside";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    std::ofstream(data + "/level0") << "inside";
    std::ofstream(outside) << "secret";
    SetDataFolder(data);
    {
        Transfer transfer(Get("file://" + data + "/level0"));
        ASSERT_EQ(std::remove((data + "/level0").c_str()), 0);
        ASSERT_EQ(symlink(outside.c_str(), (data + "/level0").c_str()), 0);
        transfer.Run();
        EXPECT_EQ(transfer.delegate.failure, "");
        EXPECT_EQ(transfer.delegate.body, "inside");
    }
    SetDataFolder("");
    std::remove((data + "/level0").c_str());
    std::remove(outside.c_str());
    rmdir(data.c_str());
    rmdir(folder);
}

TEST(UrlConnection, VerifiesServerCertificatesAgainstTheTrustedOnes)
{
    LoopbackServer server(true);
    server.Routes().Get("/tls", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("private", "text/plain");
    });
    server.Start();
    Transfer untrusted(Get(server.Url("/tls")));
    untrusted.Run();
    EXPECT_FALSE(untrusted.delegate.failure.empty()) << "a self-signed server is refused";
    EXPECT_TRUE(untrusted.delegate.body.empty());

    Net::UrlRequest request = Get(server.Url("/tls"));
    request.trustedCertificatesPem = LoopbackServer::CertificatePem();
    Transfer trusted(request);
    trusted.Run();
    EXPECT_EQ(trusted.delegate.failure, "");
    EXPECT_EQ(trusted.delegate.body, "private");
}

TEST(UrlConnection, SplitsUserInformationAndKeepsTheRest)
{
    const struct
    {
        const char* url;
        const char* stripped;
        const char* user;
        const char* password;
    } kCases[] = {
        {"https://me:p%40ss@host:8443/a/b?q=1&r=2#frag", "https://host:8443/a/b?q=1&r=2#frag", "me", "p@ss"},
        {"http://host/a?q=1", "http://host/a?q=1", "", ""},
        {"not a url", "not a url", "", ""},
    };
    for (const auto& testCase : kCases)
    {
        std::string user = "x", password = "y";
        EXPECT_EQ(UrlConnection::SplitUserInfo(testCase.url, user, password), testCase.stripped);
        EXPECT_EQ(user, testCase.user);
        EXPECT_EQ(password, testCase.password);
    }
    EXPECT_EQ(UrlConnection::SchemeOf("HTTPS://x/"), "https");
}
