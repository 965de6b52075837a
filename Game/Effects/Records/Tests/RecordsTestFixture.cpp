/*
 * Sets up a private home directory, the web request hooks and a recording GUI button for each
 * test, and takes them down again. StartService writes the service's address into the home's
 * settings and reloads them, so it has to run before a client that needs the address. Step then
 * moves transfers and frames forward together, while the button hook and the test share two
 * file-level variables.
 */
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"

#include "Game/Core/GameSettings.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/IMGUI/GUIContent.h"

#include "Platform/Net/Tests/LoopbackServer.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/Player/WWWDelayedCallService.h"
#include "Runtime/PlatformServices/iPhoneWWW.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialization/WebStream/WWW.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace RecordsTest
{
namespace
{
std::vector<DrawnButton> s_Buttons;
std::string s_Pressed;

// Stands in for the engine's button call: notes the rectangle and caption, and reports a press
// when the caption is the requested one. With no press requested it returns false even for a
// button with an empty caption.
bool DoButtonCall(const Rectf* rect, System::Object* content, void*)
{
    const std::string caption = static_cast<KeltoEngine::GUIContent*>(content)->get_text()->ToUtf8();
    s_Buttons.push_back({rect->x, rect->y, rect->width, rect->height, caption});
    return !s_Pressed.empty() && caption == s_Pressed;
}
} // namespace

Ref<System::String> S(const std::string& text) { return System::String::New(text); }

void RecordsTest::SetUp()
{
    SceneBehavioursTest::SetUp();
    Aotrun::AddInternalCall(
        "KeltoEngine.GUI::INTERNAL_CALL_DoButton(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)", &DoButtonCall);
    s_Buttons.clear();
    s_Pressed.clear();
    InstallIPhoneWWW();
    InstallWWWDelayedCallService();
    static std::atomic<int> s_Count{0};
    // The process id and the counter keep homes apart between parallel runs and between tests of
    // one run.
    m_Home = ::testing::TempDir() + "kelto-records-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++);
    std::filesystem::remove_all(m_Home);
    std::filesystem::create_directories(m_Home);
    SetPersistentDataPath(m_Home);
    Game::GameState::cctor();
    // Set after the static constructor, so that the constructor cannot overwrite it.
    Game::GameState::Statics().languageIndex = 4;
    Game::GameSettings::cctor();
}

void RecordsTest::TearDown()
{
    // The scene goes first, while the service and the web hooks it may still be using exist.
    SceneBehavioursTest::TearDown();
    m_Service.reset();
    UninstallWWWDelayedCallService();
    SetWWWFactory(nullptr);
    Game::GameState::cctor();
    std::error_code ignored;
    // The overload with an error code does not throw, so a home that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(m_Home, ignored);
}

FakeRecord::FakeRecordService& RecordsTest::StartService(const std::string& scenarioJson)
{
    m_Service = std::make_unique<FakeRecord::FakeRecordService>(scenarioJson);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // settings are loaded again.
    std::ofstream(m_Home + "/settings.json")
        << "{\"records\": {\"serviceAddress\": \"" << m_Service->BaseAddress() << "\"}}";
    Game::GameSettings::cctor();
    return *m_Service;
}

void RecordsTest::Step(std::initializer_list<Ref<KeltoEngine::GameObject>> updated)
{
    NetTest::PumpOnceForTests(0.002);
    Frame(kFrame, updated);
}

bool RecordsTest::StepUntil(const std::function<bool()>& done,
                            std::initializer_list<Ref<KeltoEngine::GameObject>> updated)
{
    // Measured in real time because the transfers run over a real socket, while the frames advance
    // a virtual clock.
    const double deadline = NetTest::RealSecondsNow() + 20.0;
    // Tested before the first step, so a condition that already holds costs no frame.
    while (!done())
    {
        if (NetTest::RealSecondsNow() > deadline)
            return false;
        Step(updated);
    }
    return true;
}

int32_t RecordsTest::CoroutinesOf(const Ref<KeltoEngine::ScriptBehaviour>& behaviour)
{
    return static_cast<::ScriptBehaviour*>(GetCachedPtrFromScriptingObject(behaviour.Get()))->GetCoroutineCount();
}

std::vector<DrawnButton> RecordsTest::TakeButtons()
{
    std::vector<DrawnButton> buttons;
    buttons.swap(s_Buttons);
    return buttons;
}

void RecordsTest::PressNext(const std::string& caption)
{
    // The request lasts for one repaint pass. That pass also records its buttons, so the next
    // TakeButtons includes them.
    s_Pressed = caption;
    GUIEvent(kGUIRepaint);
    s_Pressed.clear();
}
} // namespace RecordsTest
