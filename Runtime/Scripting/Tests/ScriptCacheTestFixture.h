#pragma once
// Shared fixture of the script-asset and script-cache tests: a loaded
// scripting manager that knows the cache test classes, the numbered engine
// messages, and a record of every log entry (text, file, mode, context).

#include "Runtime/Scripting/Tests/ScriptCacheTestClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptCacheTest
{
struct LoggedEntry
{
    std::string message;
    std::string file;
    int mode;
    int instanceID;
};

class ScriptCacheFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The entries logged since SetUp (or the last clear).
    static std::vector<LoggedEntry>& Logged();
    // A plain engine object to tag log entries with; destroyed after the test.
    ::Object& MakeContext();

    ScriptingTest::TestScriptingManager m_Manager;
    std::vector<int32_t> m_Objects;
    bool m_OwnsMessageTable = false;
};
} // namespace ScriptCacheTest
