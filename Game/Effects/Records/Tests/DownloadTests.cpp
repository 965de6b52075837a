// The client's download and its wait against a plain loopback HTTP server:
// what one download leaves (an empty body, a failed request), and the
// wait's ends: a limit of 0, a download already over, and stopped time
// holding the wait until the held download ends.
#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"

#include "Platform/Net/Tests/LoopbackServer.h"
#include "ScriptingApi/Core/Time.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace RecordsTest;
using Game::AdEventController;

namespace
{
class DownloadTest : public RecordsTest::RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::RecordsTest::SetUp();
        m_Server.Routes().Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "text/plain"); });
        m_Server.Routes().Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("[1]", "text/plain"); });
        m_Server.Routes().Get("/broken", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
        m_Server.Routes().Get("/held", [this](const httplib::Request&, httplib::Response& r) {
            m_Arrived = true;
            // Bounded so that a failing test still ends the server.
            for (int i = 0; i < 2000 && !m_Release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            r.set_content("late", "text/plain");
        });
        m_Server.Start();
        m_Object = NewObject("RecordService", {}, {});
        m_Client = m_Object->AddComponent<AdEventController>();
        Step(); // its start
    }
    void TearDown() override
    {
        m_Release = true;
        Time().Manager()->SetTimeScale(1);
        RecordsTest::RecordsTest::TearDown();
    }
    void Download(const char* path) { m_Client->StartCoroutine(m_Client->Download(S(m_Server.Url(path)))); }
    void Finish() { ASSERT_TRUE(StepUntil([&] { return m_Client->done; })) << "the download never finished"; }

    NetTest::LoopbackServer m_Server;
    std::atomic<bool> m_Arrived{false}, m_Release{false};
    Ref<KeltoEngine::GameObject> m_Object;
    Ref<AdEventController> m_Client;
};

TEST_F(DownloadTest, ADownloadLeavesItsTextOrItsFailure)
{
    const struct
    {
        const char* path;
        bool failed;
        const char* text;
    } cases[] = {{"/text", false, "[1]"}, {"/empty", false, ""}, {"/broken", true, ""}, {"/text", false, "[1]"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        Download(c.path);
        EXPECT_FALSE(m_Client->done) << "a new download clears the flags";
        EXPECT_EQ(m_Client->responseText->ToUtf8(), "") << "and the text";
        Finish();
        EXPECT_EQ(m_Client->failed, c.failed);
        EXPECT_EQ(m_Client->responseText->ToUtf8(), c.text);
    }
    EXPECT_EQ(m_Server.RequestCount(), 4) << "one attempt each, a failure not retried";
}

TEST_F(DownloadTest, TheWaitEndsAtItsLimitOrWhenTheDownloadIsOver)
{
    Download("/held");
    ASSERT_TRUE(StepUntil([&] { return m_Arrived.load(); })) << "the request never arrived";

    EXPECT_FALSE(m_Client->WaitForDownload(0)->MoveNext()) << "a limit of 0 ends in its first step";

    // Stopped time: frames pass without the wait's time, so even a tiny
    // limit holds until the download ends.
    Time().Manager()->SetTimeScale(0);
    Step(); // a frame of stopped time
    ASSERT_EQ(KeltoEngine::Time::get_deltaTime(), 0.0f);
    Ref<System::Collections::IEnumerator> stopped = m_Client->WaitForDownload(0.001f);
    for (int frame = 0; frame < 100; ++frame)
    {
        ASSERT_TRUE(stopped->MoveNext()) << "frame " << frame;
        Step();
    }
    m_Release = true;
    Finish();
    EXPECT_FALSE(stopped->MoveNext()) << "the finished download ends it";
    EXPECT_EQ(m_Client->responseText->ToUtf8(), "late");

    EXPECT_FALSE(m_Client->WaitForDownload(100)->MoveNext()) << "a wait begun after the download ends at once";
}
} // namespace
