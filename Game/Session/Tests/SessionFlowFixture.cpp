/*
 * Replaces the engine's level loading with a recorder and its real-time clock with a value the
 * test sets, then gives each test a known starting point. The replacements are registered once per
 * suite, while SetUp clears the records and rebuilds the static settings and session state.
 * TearDown closes the chain's three links before the base class cleans up.
 */
#include "Game/Session/Tests/SessionFlowFixture.h"

#include "Game/Core/GameSettings.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LoginLink.h"

#include "Platform/Aotrun/Aotrun.h"

namespace SessionFlowTest
{
namespace
{
float s_Clock = 0.0f;

System::Object* RecordLoad(System::String* name, int32_t index, bool, bool)
{
    // A load without a name is recorded by its index, so index 3 appears as "#3".
    Loads().push_back(name ? name->ToUtf8() : "#" + std::to_string(index));
    return nullptr;
}

float Clock() { return s_Clock; }
} // namespace

std::vector<std::string>& Loads()
{
    static std::vector<std::string> s_Loads;
    return s_Loads;
}

void SetClock(float seconds) { s_Clock = seconds; }

void InstallStandIns()
{
    Aotrun::AddInternalCall(
        "KeltoEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
        &RecordLoad);
    Aotrun::AddInternalCall("KeltoEngine.Time::get_realtimeSinceStartup()", &Clock);
}

void SessionFlowTestBase::SetUp()
{
    LinkTest::LinkTestBase::SetUp();
    PrefsTest::Reset();
    DataIOTest::SetDebugBuild(true);
    DataIOTest::LoggedLines().clear();
    DataIOTest::LoggedLevels().clear();
    Loads().clear();
    SetClock(0.0f);
    Game::GameSettings::cctor();
    Game::AppSession::cctor();
    // This must follow the static constructor call above, which could otherwise overwrite it.
    State() = 0;
}

void SessionFlowTestBase::TearDown()
{
    if (Aotrun::Ref<Game::LinkChain> chain = Chain())
    {
        chain->gatewayLink->Close();
        chain->loginLink->Close();
        chain->gameLink->Close();
    }
    DataIOTest::SetDebugBuild(false);
    LinkTest::LinkTestBase::TearDown();
}

Aotrun::Ref<Game::AppSession> SessionFlowTestBase::StartedSession()
{
    Aotrun::Ref<Game::AppSession> session = Aotrun::New<Game::AppSession>();
    EXPECT_TRUE(session->Request(System::String::New("player"), System::String::New("pass")));
    Chain()->chainState = 8;
    return session;
}
} // namespace SessionFlowTest
