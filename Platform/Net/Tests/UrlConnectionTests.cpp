#include "Platform/Net/UrlConnection.h"

#include "Platform/Net/Tests/LoopbackServer.h"

#include "Runtime/Core/Files/DataPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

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
