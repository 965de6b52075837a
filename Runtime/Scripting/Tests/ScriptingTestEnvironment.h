#pragma once
// The process-wide set-up of the scripting tests (a gtest environment): the
// object model with the test engine classes, the test assemblies and the
// scripting start-up as the player runs it. Also shared fixtures.

#include "Runtime/Scripting/AotrunManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptingTest
{
// What a module registration record saw while the scripting start-up ran.
struct StartupObservation
{
    bool moduleRecordRan = false;
    bool runtimeWasInitialized = true;
    bool internalCallWasRegistered = false;
};
const StartupObservation& GetStartupObservation();

// An AotrunManager created from code for one test and destroyed with it.
// With makeCurrent it sits in its manager context slot while it lives.
class TestScriptingManager
{
public:
    explicit TestScriptingManager(bool makeCurrent = true);
    ~TestScriptingManager() { Reset(); }
    TestScriptingManager(const TestScriptingManager&) = delete;
    TestScriptingManager& operator=(const TestScriptingManager&) = delete;

    // Sets the assembly names and runs the load step; the log entries for
    // the engine classes the tests do not define are swallowed.
    void Load(const std::vector<std::string>& assemblyNames);
    AotrunManager* Get() const { return m_Manager; }
    AotrunManager* operator->() const { return m_Manager; }
    AotrunManager& operator*() const { return *m_Manager; }
    // Destroys the manager now.
    void Reset();

private:
    AotrunManager* m_Manager = nullptr;
};

// A test with a loaded scripting manager over the engine and script test
// assemblies.
class ScriptingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Manager.Load({"KeltoEngine.dll", "Assembly-CSharp.dll"}); }

    TestScriptingManager m_Manager;
};
} // namespace ScriptingTest
