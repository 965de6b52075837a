#pragma once
// The process-wide set-up of the scripting tests (a gtest environment): the
// object model with the test engine classes, the test assemblies and the
// scripting start-up as the player runs it. Also shared fixtures.

#include "Runtime/Scripting/ScriptingManager.h"

#include <gtest/gtest.h>

#include <memory>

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

// A test with a loaded scripting manager over the engine and script test
// assemblies; the loading's log entries for the classes the tests do not
// define are swallowed.
class ScriptingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ScriptingManager> m_Manager;
};
} // namespace ScriptingTest
