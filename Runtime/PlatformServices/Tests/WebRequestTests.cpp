// The engine's web requests end to end: CreateWWW, iPhoneWWW, the shell's
// HTTP bridge and libcurl against a loopback server, pumped by the main run
// loop as in the player.
#include "Runtime/PlatformServices/iPhoneWWW.h"

#include "Runtime/PlatformServices/WWWConnection.h"

#include "Runtime/Serialization/Tests/WebStreamTestSupport.h"
#include "Runtime/Serialization/WebStream/Cache.h"
#include "Runtime/Serialization/WebStream/CachingManager.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Platform/Net/Tests/LoopbackServer.h"
#include "Platform/ShellKit/OperationQueue.h"
#include "Platform/ShellKit/RunLoop.h"

#include <condition_variable>
#include <thread>
#include <mutex>

using NetTest::LoopbackServer;

namespace
{
// Holds the one reference a test's request has.
struct Request
{
    // An empty body is passed as a null pointer, which makes the request a GET; any other body
    // makes it a POST.
    explicit Request(const std::string& url, const std::string& body = std::string(), const WWWHeaders& headers = {},
                     bool cached = false)
        : www(CreateWWW(url.c_str(), body.empty() ? nullptr : body.data(), body.size(), headers, cached, 1, 0))
    {
    }
    ~Request()
    {
        if (www)
            www->Release();
    }
    WWW* operator->() const { return www; }
    // Keeps a missing error apart from an empty one, and spares the tests a null string.
    std::string Error() const { return www->GetError() ? www->GetError() : "<null>"; }
    // Built from pointer and size, since the data has no terminator and may hold zero bytes.
    std::string Body() const { return std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()); }
    WWW* www;
};

// Runs main run loop passes (whose timer pumps the transfers) until done
// holds; bounded in real time.
template <class Condition> void RunLoopUntil(Condition done, const char* what)
{
    const double deadline = NetTest::RealSecondsNow() + 20.0;
    while (!done())
    {
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_LT(NetTest::RealSecondsNow(), deadline) << "timed out waiting for " << what;
        ShellKit::RunLoop::Main().RunOnce(0.005);
    }
}

// The URL doubles as the name of what was awaited if time runs out.
void RunUntilDone(const Request& request) { RunLoopUntil([&] { return request->IsDone(); }, request->GetUrl()); }

class WebRequestTest : public WebStreamTest
{
protected:
    void SetUp() override
    {
        WebStreamTest::SetUp();
        // From here on CreateWWW gives an iPhoneWWW, which the static_casts in the tests rely on.
        InstallIPhoneWWW();
    }
    void TearDown() override
    {
        SetWWWFactory(nullptr);
        // The settings are global. Putting the defaults back keeps a lowered limit or an added
        // certificate from reaching the next test.
        GetKeltoWWWSettings() = KeltoWWWSettings();
        // Drop every transfer of a failed test.
        for (int i = 0; i < 10; ++i)
            ShellKit::RunLoop::Main().RunOnce(0);
        WebStreamTest::TearDown();
    }
};
} // namespace

TEST_F(WebRequestTest, DownloadShowsProgressHeadersAndTheEngineVersion)
{
    // Declared before the server, so they outlive its threads.
    std::string seenVersion;
    // Large enough to arrive in many pieces, with an even half of 300000 bytes to stop at.
    const std::string payload(600000, 'd');
    // The second half waits until the test has seen the first.
    std::mutex mutex;
    std::condition_variable resumed;
    bool resume = false;
    LoopbackServer server;
    server.Routes().Get("/data", [&](const httplib::Request& request, httplib::Response& response) {
        seenVersion = request.get_header_value("X-Kelto-Version");
        response.set_header("X-Answer", "42");
        response.set_content_provider(payload.size(), "application/octet-stream",
                                      [&](size_t offset, size_t, httplib::DataSink& sink) {
                                          // The provider is called again with the offset reached
                                          // so far. The first call, at 0, sends bytes up to
                                          // 300000; the second, at 300000, waits here before it
                                          // sends the rest.
                                          if (offset == payload.size() / 2)
                                          {
                                              std::unique_lock<std::mutex> lock(mutex);
                                              // The condition also covers a resume set before the
                                              // wait began. The ten seconds keep a failed test
                                              // from blocking the server's thread for good.
                                              resumed.wait_for(lock, std::chrono::seconds(10), [&] { return resume; });
                                          }
                                          const size_t end = offset < payload.size() / 2 ? payload.size() / 2
                                                                                         : payload.size();
                                          sink.write(payload.data() + offset, end - offset);
                                          return true;
                                      });
    });
    server.Start();
    Request request(server.Url("/data?x=1"));
    // Transfers advance only in run loop passes, and none has run since the request was made.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->GetProgress(), 0.0f) << "no length known yet";
    EXPECT_EQ(request.Error(), "<null>");
    RunLoopUntil([&] { return request->GetSize() == payload.size() / 2; }, "the first half");
    // 300000 of the announced 600000 bytes.
    EXPECT_FLOAT_EQ(request->GetProgress(), 0.5f);
    EXPECT_FALSE(request->IsDone());
    EXPECT_GE(request->GetTimeLeft(), 0.0);
    {
        // The flag changes under the lock, so the server's thread cannot miss the wake-up between
        // its check and its wait.
        std::lock_guard<std::mutex> lock(mutex);
        resume = true;
    }
    resumed.notify_all();
    RunUntilDone(request);
    EXPECT_EQ(request.Error(), "<null>");
    // Compared inside EXPECT_TRUE so that a failure does not print 600000 characters.
    EXPECT_TRUE(request.Body() == payload);
    EXPECT_EQ(request->GetProgress(), 1.0f);
    EXPECT_EQ(request->GetUploadProgress(), 1.0f) << "a response means the upload is over";
    EXPECT_EQ(request->GetTimeLeft(), 0.0);
    EXPECT_EQ(static_cast<iPhoneWWW*>(request.www)->GetExpectedSize(), payload.size());
    // Header lines are kept as text, each ending in a bare newline.
    EXPECT_NE(static_cast<iPhoneWWW*>(request.www)->GetResponseHeaders().find("X-Answer: 42\n"), std::string::npos);
    // Written on a server thread; it is read only now, after the response that followed the write
    // has arrived.
    EXPECT_EQ(seenVersion, "3.8.2p3");
    EXPECT_EQ(std::string(request->GetUrl()), server.Url("/data?x=1"));
}

// The error is the status number and its text in lower case. No route exists for "/missing", so
// the server answers 404 itself; "/fail" sends a body as well, which must not show up as data.
TEST_F(WebRequestTest, RefusedStatusesEndTheRequestWithTheirText)
{
    LoopbackServer server;
    server.Routes().Get("/fail", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("body of an error", "text/plain");
    });
    server.Start();
    const struct
    {
        const char* path;
        const char* error;
    } kCases[] = {{"/missing", "404: not found"}, {"/fail", "500: internal server error"}};
    for (const auto& testCase : kCases)
    {
        Request request(server.Url(testCase.path));
        RunUntilDone(request);
        EXPECT_EQ(request.Error(), testCase.error);
        EXPECT_EQ(request->GetSize(), 0u) << "the transfer stops before the body";
    }
}

TEST_F(WebRequestTest, PostSendsTheBodyWithItsLength)
{
    LoopbackServer server;
    server.Routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        // Sends back what arrived, so one string shows the length, the custom header and the body
        // together.
        response.set_content(request.get_header_value("Content-Length") + " " + request.get_header_value("X-Mine") +
                                 " " + request.body,
                             "text/plain");
    });
    server.Routes().Post("/moved", [&](const httplib::Request&, httplib::Response& response) {
        // The server is captured by reference because its URL is asked for only when a request
        // arrives, after it has started.
        response.set_redirect(server.Url("/landing"));
    });
    server.Routes().Get("/landing", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("GET length=" + request.get_header_value("Content-Length"), "text/plain");
    });
    server.Start();
    // A caller's own length is replaced, never sent beside the real one.
    Request request(server.Url("/echo"), "a=1&b=2", {{"X-Mine", "yes"}, {"content-length", "99"}});
    RunUntilDone(request);
    EXPECT_EQ(request.Error(), "<null>");
    EXPECT_EQ(request.Body(), "7 yes a=1&b=2");
    EXPECT_EQ(request->GetUploadProgress(), 1.0f);

    // A redirect turns the POST into a GET, which carries no length.
    Request redirected(server.Url("/moved"), "a=1&b=2");
    RunUntilDone(redirected);
    EXPECT_EQ(redirected.Error(), "<null>");
    // The header is absent from the redirected request, for which the server's lookup gives an
    // empty string.
    EXPECT_EQ(redirected.Body(), "GET length=");
}

TEST_F(WebRequestTest, CancelEndsAnIdleRequestAsAborted)
{
    LoopbackServer server;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    server.Routes().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        // Holds back the answer so that the request is still waiting when it is cancelled; the
        // time limit bounds the wait if the test never gets to release it.
        released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        response.set_content("late", "text/plain");
    });
    server.Start();
    {
        Request request(server.Url("/slow"));
        // Cancelling earlier could hit a request that had not yet been sent.
        RunLoopUntil([&] { return server.RequestCount() == 1; }, "the request to arrive");
        // Idle passes must not end a request that is merely waiting for its answer.
        for (int i = 0; i < 5; ++i)
            ShellKit::RunLoop::Main().RunOnce(0.001);
        EXPECT_FALSE(request->IsDone());
        request->Cancel();
        // Cancel takes effect within the call: no run loop pass lies between the two lines.
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request.Error(), kWWWAbortedError);
        // An aborted request counts as complete, although no data came.
        EXPECT_EQ(request->GetProgress(), 1.0f);
    }
    {
        // Wakes the handler, which would otherwise sit out its ten seconds.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
}

// An announced length past 4 GiB keeps all its bits, and only a bounded
// buffer is reserved for it up front.
// The shell's limits reach every request: a body over the size limit, and a
// transfer past the deadline, end the request with the reason.
TEST_F(WebRequestTest, ABodyOverTheLimitOrATransferPastTheDeadlineFails)
{
    LoopbackServer server;
    server.Routes().Get("/body", [](const httplib::Request&, httplib::Response& response) {
        // set_content announces the length, so the client can refuse the body from the headers
        // alone.
        response.set_content(std::string(5000, 'b'), "application/octet-stream");
    });
    server.Routes().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            // At most 200 bytes, one each 50 ms: far past the deadline.
            if (offset >= 200 || !sink.write("s", 1))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return true;
        });
    });
    server.Start();
    // Read before the test changes it: 1 << 30 bytes is 1 GiB.
    EXPECT_EQ(GetKeltoWWWSettings().maxResponseBytes, uint64_t(1) << 30) << "the default";
    GetKeltoWWWSettings().maxResponseBytes = 1000;
    {
        Request request(server.Url("/body"));
        RunUntilDone(request);
        // The text names both numbers, the 5000 announced and the limit of 1000, so a failure
        // explains itself.
        EXPECT_EQ(request.Error(), std::string(Net::kResponseTooLargeError) +
                                       ": announced 5000 bytes, more than the limit of 1000");
    }
    // Covers the transfer as a whole. A byte each 50 ms keeps the connection busy, for up to 10
    // seconds in all, so a limit on idle time would not end it. The 200 bytes stay under the size
    // limit of 1000, which still applies.
    GetKeltoWWWSettings().transferDeadline = 0.3;
    {
        Request request(server.Url("/slow"));
        RunUntilDone(request);
        EXPECT_NE(request.Error().find("timed out"), std::string::npos) << request.Error();
    }
}

TEST_F(WebRequestTest, LengthsPast4GiBAreKeptWhole)
{
    // Past the default size limit too: lifted for this request.
    GetKeltoWWWSettings().maxResponseBytes = 0;
    // 5 TiB and 1000 bytes. The low 32 bits alone are 1000, exactly the size of the head sent
    // below, so a length cut to 32 bits would make the transfer look finished after the head.
    constexpr uint64_t kAnnounced = (5ull << 40) + 1000;
    const std::string head(1000, 'h');
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    LoopbackServer server;
    server.Routes().Get("/huge", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kAnnounced, "application/octet-stream",
                                      [&](size_t offset, size_t, httplib::DataSink& sink) {
                                          // Only the first call sends data; the next one waits
                                          // until the test is over and then gives up the transfer.
                                          if (offset == 0)
                                              return sink.write(head.data(), head.size());
                                          std::unique_lock<std::mutex> lock(mutex);
                                          released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
                                          return false;
                                      });
    });
    server.Start();
    {
        Request request(server.Url("/huge"));
        RunLoopUntil([&] { return request->GetSize() == head.size(); }, "the first bytes");
        EXPECT_EQ(static_cast<iPhoneWWW*>(request.www)->GetExpectedSize(), kAnnounced);
        // 1000 / 5497558139880, about 1.8e-10: small, but not zero. The division is done in double
        // and narrowed afterwards.
        EXPECT_FLOAT_EQ(request->GetProgress(), static_cast<float>(1000.0 / static_cast<double>(kAnnounced)));
        // The rest of the announced bytes never comes, so cancelling is the only way to end this
        // request quickly.
        request->Cancel();
        EXPECT_EQ(request.Error(), kWWWAbortedError);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
}

// URL credentials answer one Basic challenge, and only from a TLS server: a
// challenge that comes after a redirect to plain HTTP is refused too.
TEST_F(WebRequestTest, UrlCredentialsAnswerOneChallengeOverHttpsOnly)
{
    // Atomic because handlers on the threads of both servers add to it while the test reads and
    // resets it.
    std::atomic<int> withCredentials{0};
    // Shared by both servers, so the only difference between them is the transport. It counts
    // requests that carry credentials and challenges those without the right ones.
    const auto secret = [&](const httplib::Request& request, httplib::Response& response) {
        const std::string authorization = request.get_header_value("Authorization");
        withCredentials += !authorization.empty();
        if (authorization == "Basic dXNlcjpwYXNz") // user:pass
            response.set_content("granted " + request.get_param_value("q"), "text/plain");
        else
        {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"vault\"");
        }
    };
    LoopbackServer tls(true);
    tls.Routes().Get("/secret", secret);
    LoopbackServer plain;
    plain.Routes().Get("/secret", secret);
    plain.Start();
    tls.Routes().Get("/moved", [&](const httplib::Request& request, httplib::Response& response) {
        // Counts credentials sent before anyone asked for them; the expected count for this route
        // is 0.
        withCredentials += request.has_header("Authorization");
        response.set_redirect(plain.Url("/secret?q=7"));
    });
    tls.Start();
    // The test server's certificate is not one the system knows, so without this the TLS cases
    // would fail before any challenge.
    GetKeltoWWWSettings().trustedServerCertificates = LoopbackServer::CertificatePem();
    // The %s is filled with each case's password below, so a case's URL may hold no other percent
    // sign.
    const std::string tlsBase = "https://user:%s@127.0.0.1:" + std::to_string(tls.Port());
    const std::string plainBase = "http://user:%s@127.0.0.1:" + std::to_string(plain.Port());
    // The last three numbers trace the exchange. A correct password over TLS takes two requests, a
    // bare one that gets the 401 and one with credentials. A wrong password takes the same two,
    // and the second 401 ends it. Over plain HTTP the single bare request is challenged and never
    // answered. The redirect costs one request on each server, none with credentials.
    const struct
    {
        std::string url;
        const char* password;
        const char* error;
        const char* body;
        int tlsRequests;
        int plainRequests;
        int credentialed;
    } kCases[] = {
        {tlsBase + "/secret?q=7", "pass", "<null>", "granted 7", 2, 0, 1},
        {tlsBase + "/secret?q=7", "wrong", Net::kAuthenticationCancelledError, "", 2, 0, 1},
        {plainBase + "/secret?q=7", "pass", Net::kAuthenticationCancelledError, "", 0, 1, 0},
        {tlsBase + "/moved", "pass", Net::kAuthenticationCancelledError, "", 1, 1, 0},
    };
    for (const auto& testCase : kCases)
    {
        // The servers count over their whole life, so each case compares against the count before
        // it.
        const int tlsBefore = tls.RequestCount();
        const int plainBefore = plain.RequestCount();
        withCredentials = 0;
        char url[256];
        std::snprintf(url, sizeof(url), testCase.url.c_str(), testCase.password);
        Request request(url);
        RunUntilDone(request);
        SCOPED_TRACE(url);
        EXPECT_EQ(request.Error(), testCase.error);
        EXPECT_EQ(request.Body(), testCase.body);
        EXPECT_EQ(tls.RequestCount() - tlsBefore, testCase.tlsRequests);
        EXPECT_EQ(plain.RequestCount() - plainBefore, testCase.plainRequests);
        EXPECT_EQ(withCredentials.load(), testCase.credentialed);
        EXPECT_EQ(std::string(request->GetUrl()).find("user"), std::string::npos) << "credentials leave the URL";
    }
}

TEST_F(WebRequestTest, RequestsOutsideTheAllowedUrlsFail)
{
    // No server is needed: the URL's scheme alone decides the outcome, and the request still ends
    // through the normal path with an error.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x"})
    {
        Request request(url);
        RunUntilDone(request);
        EXPECT_EQ(request.Error(), Net::kUnsupportedUrlError) << url;
    }
    // The line break inside the value would start a second header, X-B, if it were sent as it is.
    // The request ends with the header error instead of a failed connection.
    Request injected("http://127.0.0.1:1/x", "", {{"X-A", "1\r\nX-B: 2"}});
    RunUntilDone(injected);
    EXPECT_EQ(injected.Error(), Net::kInvalidHeaderError);
}

// A bundle streamed from the server goes through the web stream into the
// asset cache.
TEST_F(WebRequestTest, StreamedBundleLoadsThroughTheWebStreamAndTheCache)
{
    // A small file, one far larger and one of a few bytes, so the stream has files of very
    // different sizes to take apart.
    const std::vector<WebStreamWriterFile> files = FixtureFiles({3000, 400000, 7});
    const std::vector<uint8_t> bytes = FixtureWebStream(files, true);
    LoopbackServer server;
    server.Routes().Get("/bundle.kelto3d", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
    });
    server.Start();
    // The last argument asks for the cached route; the other tests leave it false and read plain
    // data.
    Request request(server.Url("/bundle.kelto3d"), "", {}, true);
    RunLoopUntil(
        [&] {
            // The streams are advanced by hand between the run loop's passes, as the download
            // feeds them.
            WebStream::UpdateAll();
            return request->IsDone();
        },
        "the bundle");
    // An ASSERT, because the lines below use the stream.
    ASSERT_NE(request->GetWebStream(), nullptr);
    // The end of the download need not be the end of unpacking, so the stream is finished before
    // the files are compared.
    request->GetWebStream()->WaitAndUpdate();
    EXPECT_EQ(request.Error(), "<null>");
    EXPECT_TRUE(request->GetWebStream()->IsReady());
    EXPECT_TRUE(request->IsCached()) << "the stream writes into the asset cache";
    // The 1 is the same number Request passes to CreateWWW; with the URL it names the cache entry
    // this download wrote.
    const std::string folder = GetCachingManager().GetCurrentCache()->GetPath(
        Cache::GetEntryFolderName(server.Url("/bundle.kelto3d").c_str(), 1), false);
    for (const WebStreamWriterFile& file : files)
        EXPECT_TRUE(ReadWholeFile(folder + "/" + file.name) == file.bytes) << folder << "/" << file.name;
}

// The synchronous send wrapped in an operation: each request ends on the
// queue's thread, one after another, with its response, data and error; the
// main thread's own transfers are not touched.
TEST_F(WebRequestTest, CustomSendRunsEachRequestOnTheQueueInOrder)
{
    LoopbackServer server;
    server.Routes().Get("/alpha", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("alpha", "text/plain");
    });
    server.Start();
    struct Answer
    {
        std::thread::id thread;
        int status;
        std::string data;
        std::string error;
    };
    std::mutex mutex;
    std::vector<Answer> answers;
    // Runs on the queue's thread, hence the lock. It captures the mutex and the answers by
    // reference, and both are declared before the queue, so they outlive it.
    const auto record = [&](const Net::UrlResponse& response, const std::vector<uint8_t>& data,
                            const std::string& error) {
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back({std::this_thread::get_id(), response.status, std::string(data.begin(), data.end()), error});
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    {
        ShellKit::OperationQueue queue;
        for (const char* path : {"/alpha", "/missing"})
        {
            Net::UrlRequest request;
            request.url = server.Url(path);
            request.timeout = 10;
            KeltoCustomSendAsynchronousRequest(request, queue, record);
        }
        // Queued behind the other two. A URL that is refused outright reports through the same
        // callback and keeps its place in the order.
        Net::UrlRequest refused;
        refused.url = "ftp://127.0.0.1/file";
        KeltoCustomSendAsynchronousRequest(refused, queue, record);
        // No operation is left to write after this, so the answers can be read below without the
        // lock.
        queue.WaitUntilAllOperationsAreFinished();
        // The sends do their own waiting on the queue's thread and leave no transfer for the main
        // run loop to pump.
        EXPECT_EQ(Net::UrlConnection::RunningCount(), 0u) << "the main thread's transfers are its own";
    }
    // An ASSERT, because the answers are read by index below.
    ASSERT_EQ(answers.size(), 3u);
    for (const Answer& answer : answers)
        EXPECT_NE(answer.thread, mainThread);
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(answers[0].data, "alpha");
    EXPECT_EQ(answers[0].error, "");
    // iPhoneWWW turns the same status into the error "404: not found"; this lower layer reports
    // the status and leaves the error empty.
    EXPECT_EQ(answers[1].status, 404) << "a refused status is a response, not an error";
    EXPECT_EQ(answers[1].error, "");
    EXPECT_EQ(answers[2].error, Net::kUnsupportedUrlError);
}
