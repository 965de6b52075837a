#pragma once
// The session flow tests' fixture: a new link chain and settings for each
// test, an in-memory preference store, a development build with its lines
// recorded, the scenes the session asks to load, and a real-time clock the
// test sets. The links need no server until a test opens one.

#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/Session/AppSession.h"
#include "Game/Session/LinkChain.h"
#include "Game/Session/Tests/LinkFixture.h"
#include "Game/Session/Tests/PrefsTestStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace SessionFlowTest
{
std::vector<std::string>& Loads();
void SetClock(float seconds);
void InstallStandIns();

class SessionFlowTestBase : public LinkTest::LinkTestBase
{
protected:
    static void SetUpTestSuite()
    {
        PrefsTest::Install();
        InstallStandIns();
    }
    void SetUp() override;
    void TearDown() override;

    static Aotrun::Ref<Game::LinkChain> Chain() { return Game::AppSession::Statics().chain; }
    static int32_t& State() { return Game::AppSession::Statics().state; }

    // A session whose chain does nothing of its own (ended) and whose links
    // are idle: the test sets the links' codes and inboxes itself.
    Aotrun::Ref<Game::AppSession> StartedSession();

    static size_t LoggedWith(const std::string& part)
    {
        const std::vector<std::string>& lines = DataIOTest::LoggedLines();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

    static void QueueOn(const Aotrun::Ref<Game::ServerLink>& link, uint16_t id, const std::vector<uint8_t>& payload)
    {
        Queue(link, id, payload);
    }
};
} // namespace SessionFlowTest
