/*
 * Runs the download base class against a download held in memory. Deliver adds bytes and a
 * finished flag to a MemoryWWW and then passes them on through FeedWebStream, so a test decides
 * how the data is split and when it ends. Waiting is tested through a fake delayed-call service
 * with a single slot, whose Frame runs the stored poll and whose Drop ends it. Both fakes keep
 * static state, so the waiting test zeroes its counters first and uninstalls the service at its
 * end.
 */
#include "Runtime/Serialization/Tests/WebStreamTestSupport.h"

#include "Runtime/Serialization/WebStream/WWW.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace
{
// A download whose bytes the test delivers.
class MemoryWWW : public WWW
{
public:
    MemoryWWW(const char* url, bool cached = false, int32_t version = 0, uint32_t crc = 0)
        : WWW(url, cached, version, crc)
    {
    }
    // Counts deletions, which is how the waiting test tells that the last reference has gone.
    ~MemoryWWW() override { ++s_Destroyed; }

    // Appends the bytes and sets the finished state in one locked step, then feeds the web stream.
    // A null pointer with count 0 adds nothing and serves to end a download. The lock is given up
    // before FeedWebStream because m_Mutex is not recursive: a LockPartialData on this thread
    // while it was held would deadlock.
    void Deliver(const uint8_t* bytes, size_t count, bool finished)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
            m_Finished = finished;
        }
        FeedWebStream(finished);
    }

    const uint8_t* GetData() override { return m_Bytes.data(); }
    // The pointer holds only until the next Deliver, since a growing vector may move its bytes; a
    // reader on another thread needs LockPartialData around its use.
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    double GetTimeLeft() override { return 0; }
    void LockPartialData() override { m_Mutex.lock(); }
    void UnlockPartialData() override { m_Mutex.unlock(); }
    void Cancel() override {}
    float GetProgress() override { return m_Finished ? 1.0f : 0.5f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_Url.c_str(); }
    bool IsTransferDone() override { return m_Finished; }
    // The transfer itself needs no waiting, because its bytes come from the test's own calls. Only
    // a recognised web stream is waited for; without one this returns at once.
    void BlockUntilDone() override
    {
        if (GetWebStream())
            GetWebStream()->WaitAndUpdate();
    }
    int GetType() override { return 1; }
    bool IsDownloadingDone() override { return m_Finished; }

    static int s_Destroyed;

private:
    std::mutex m_Mutex;
    std::vector<uint8_t> m_Bytes;
    bool m_Finished = false;
};
int MemoryWWW::s_Destroyed = 0;

// Stands in for the delayed-call manager: one poll, run by Frame().
struct FakeDelayedCalls
{
    static WWWPollFunction poll;
    static void* userData;
    static WWWCleanupFunction cleanup;
    static Object* object;
    static void Call(Object* o, WWWPollFunction p, void* u, WWWCleanupFunction c)
    {
        object = o;
        poll = p;
        userData = u;
        cleanup = c;
    }
    // The ASSERT leaves just this function on a mismatch, so a wrong userData fails the test and
    // keeps the slot filled.
    static void Cancel(Object*, WWWPollFunction, void* u)
    {
        ASSERT_EQ(u, userData);
        Drop();
    }
    static void Frame()
    {
        if (poll)
            poll(object, userData);
    }
    // As when the call is cancelled or its object destroyed.
    static void Drop()
    {
        // Both values are copied and the slot is emptied before the cleanup runs, so a cleanup
        // that comes back into Drop finds nothing to run a second time.
        WWWCleanupFunction c = cleanup;
        void* u = userData;
        poll = nullptr;
        cleanup = nullptr;
        userData = nullptr;
        if (c)
            c(u);
    }
};
WWWPollFunction FakeDelayedCalls::poll = nullptr;
void* FakeDelayedCalls::userData = nullptr;
WWWCleanupFunction FakeDelayedCalls::cleanup = nullptr;
Object* FakeDelayedCalls::object = nullptr;
const WWWDelayedCallService kFakeService = {&FakeDelayedCalls::Call, &FakeDelayedCalls::Cancel};
} // namespace

class WWWTest : public WebStreamTest
{
};

TEST_F(WWWTest, WebRequestsCarryTheEngineVersionHeader)
{
    const WWWHeaders given = {{"X-Kelto-Version", "old"}, {"Accept", "*/*"}};
    EXPECT_EQ(PrepareWWWHeaders("http://a/b", given).at("X-Kelto-Version"), "3.8.2p3");
    EXPECT_EQ(PrepareWWWHeaders("https://a/b", {}).at("X-Kelto-Version"), "3.8.2p3");
    EXPECT_EQ(PrepareWWWHeaders("http://a/b", given).at("Accept"), "*/*");
    EXPECT_EQ(PrepareWWWHeaders("file:///data/x", {}).count("X-Kelto-Version"), 0u);
    EXPECT_EQ(PrepareWWWHeaders("htt", {}).count("X-Kelto-Version"), 0u);
    EXPECT_EQ(CreateWWW("http://a/b", nullptr, 0, {}, false, 0, 0), nullptr) << "no platform here";
}

TEST_F(WWWTest, PlainDownloadNeverGetsAWebStream)
{
    MemoryWWW* www = new MemoryWWW("http://a/page.html");
    // The page holds the text KeltoWeb, but not at its start, so matching it anywhere in the data
    // would wrongly make a web stream.
    const std::string page = "<html>KeltoWeb</html>";
    www->Deliver(reinterpret_cast<const uint8_t*>(page.data()), page.size(), false);
    www->Deliver(nullptr, 0, true);
    EXPECT_EQ(www->GetWebStream(), nullptr);
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr);
    www->Release();
}

TEST_F(WWWTest, WebStreamIsRecognisedFromAHeaderInPiecesAndHandedEveryByte)
{
    const std::vector<WebStreamWriterFile> files = FixtureFiles({3000, 150000});
    WebStreamWriterLayout layout;
    const std::vector<uint8_t> bytes = FixtureWebStream(files, true, &layout);
    MemoryWWW* www = new MemoryWWW("http://a/b.kelto", false, 0, ComputeWebStreamFilesCrc(files));
    www->SetThreadPriority(kBelowNormalPriority);
    // The check before each byte covers every prefix from 0 to headerSize - 1 bytes; the byte that
    // completes the header must make the stream appear.
    for (size_t i = 0; i < layout.headerSize; ++i)
    {
        EXPECT_EQ(www->GetWebStream(), nullptr) << i;
        www->Deliver(&bytes[i], 1, false);
    }
    EXPECT_NE(www->GetWebStream(), nullptr);
    FeedInRandomPieces(std::vector<uint8_t>(bytes.begin() + layout.headerSize, bytes.end()), 3, 30000,
                       [&](const uint8_t* p, size_t n) { www->Deliver(p, n, false); });
    www->Deliver(nullptr, 0, true);
    ASSERT_NE(www->GetWebStream(), nullptr);
    EXPECT_FALSE(www->IsCached());
    www->BlockUntilDone();
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_EQ(www->GetWebStreamCompleteSize(), bytes.size());
    EXPECT_EQ(www->GetWebStream()->GetFileStream()->GetEntryCount(), 2u);
    www->Release();
}

TEST_F(WWWTest, ErrorTextNamesTheUrlAndOwnErrorsComeFirst)
{
    const std::vector<uint8_t> bytes = FixtureWebStream(FixtureFiles({100}), false);
    MemoryWWW* www = new MemoryWWW("http://a/b.kelto");
    // Finished although three bytes are missing, so the length error comes from the web stream and
    // GetError adds the URL to it.
    www->Deliver(bytes.data(), bytes.size() - 3, true);
    www->BlockUntilDone();
    EXPECT_TRUE(www->IsDone());
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_STREQ(www->GetError(), "Bad file length. URL: http://a/b.kelto");
    MemoryWWW* other = new MemoryWWW("http://a/c.kelto");
    other->SetError("Could not resolve host");
    www->SetError("");
    EXPECT_STREQ(other->GetError(), "Could not resolve host");
    www->Release();
    other->Release();
}

TEST_F(WWWTest, WaitingCallsBackOnceDoneAndReleasesTheDownload)
{
    SetWWWDelayedCallService(&kFakeService);
    static int s_Calls;
    static int s_Cleanups;
    // Function statics keep their values if the test is repeated in one process, so they are
    // zeroed here. Being static, s_Cleanups needs no capture, and the lambda still converts to a
    // plain function pointer.
    s_Calls = s_Cleanups = 0;
    auto callback = [](Object*, void* data) { ++*static_cast<int*>(data); };
    auto cleanup = [](void*) { ++s_Cleanups; };
    MemoryWWW::s_Destroyed = 0;

    MemoryWWW* www = new MemoryWWW("http://a/page.html");
    ASSERT_TRUE(WaitForWWW(*www, callback, nullptr, &s_Calls, cleanup));
    www->Release(); // the wait holds it now
    // The download is unfinished, so this poll must neither call back nor end the wait.
    FakeDelayedCalls::Frame();
    EXPECT_EQ(s_Calls, 0);
    const uint8_t byte = '<';
    www->Deliver(&byte, 1, true);
    FakeDelayedCalls::Frame();
    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(s_Cleanups, 1);
    EXPECT_EQ(MemoryWWW::s_Destroyed, 1);
    // The wait has ended, so a further frame must not call back again.
    FakeDelayedCalls::Frame();
    EXPECT_EQ(s_Calls, 1);

    // The object goes first: no callback, but the download and clean-up are released.
    MemoryWWW* pending = new MemoryWWW("http://a/slow.html");
    ASSERT_TRUE(WaitForWWW(*pending, callback, nullptr, &s_Calls, cleanup));
    pending->Release();
    FakeDelayedCalls::Drop();
    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(s_Cleanups, 2);
    EXPECT_EQ(MemoryWWW::s_Destroyed, 2);
    SetWWWDelayedCallService(nullptr);
}

TEST(WWWTimeLeft, EstimatesFromTheRateSoFar)
{
    // 100 bytes in 2 s is 50 bytes per second, so the remaining 200 take 4 s.
    EXPECT_DOUBLE_EQ(EstimateTimeLeft(100, 300, 10.0, 12.0), 4.0);
    EXPECT_DOUBLE_EQ(EstimateTimeLeft(100, 50, 10.0, 12.0), 0.0);
    // With 0.1 s as the elapsed time the rate is 1000 bytes per second, and the 100 bytes left
    // take 0.1 s.
    EXPECT_DOUBLE_EQ(EstimateTimeLeft(100, 200, 10.0, 10.0), 0.1) << "elapsed is at least 0.1 s";
    // Without any bytes the rate is 0, so 200 / 0 is infinite; with nothing left either, 0 / 0 is
    // NaN.
    EXPECT_TRUE(std::isinf(EstimateTimeLeft(0, 200, 10.0, 12.0)));
    EXPECT_TRUE(std::isnan(EstimateTimeLeft(0, 0, 10.0, 12.0)));
}
