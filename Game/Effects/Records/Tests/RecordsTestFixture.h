#pragma once
// The record system in-process: the scene behaviours' engine (virtual
// clock, delayed calls, the GUI pass) with the platform's web requests on
// libcurl, run against the fake record service on a loopback port. The
// service's address reaches the client through the home's settings file;
// the language index is 4. GUI buttons are recorded instead of drawn, and
// the one whose caption the test names reports a press.

#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Tools/FakeRecordService/FakeRecordService.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RecordsTest
{
using namespace Aotrun;

struct DrawnButton
{
    float x, y, width, height;
    std::string caption;
};

class RecordsTest : public SceneBehavioursTest::SceneBehavioursTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the fake service on scenarioJson and points the client at it.
    FakeRecord::FakeRecordService& StartService(const std::string& scenarioJson = "{}");
    FakeRecord::FakeRecordService& Service() { return *m_Service; }

    // One frame of kFrame with the web transfers pumped first.
    void Step(std::initializer_list<Ref<KeltoEngine::GameObject>> updated = {});
    // Steps until done() holds; false after 20 s of real time.
    bool StepUntil(const std::function<bool()>& done, std::initializer_list<Ref<KeltoEngine::GameObject>> updated = {});
    // Running coroutines of a script component.
    static int32_t CoroutinesOf(const Ref<KeltoEngine::ScriptBehaviour>& behaviour);

    // The buttons drawn since the last call.
    static std::vector<DrawnButton> TakeButtons();
    // The next GUI pass reports a press of the button with that caption.
    static void PressNext(const std::string& caption);

private:
    std::unique_ptr<FakeRecord::FakeRecordService> m_Service;
    std::string m_Home;
};

Ref<System::String> S(const std::string& text);
} // namespace RecordsTest
