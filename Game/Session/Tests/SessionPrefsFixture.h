#pragma once
// The session data tests' fixture: an empty in-memory preference store for
// each test, a development build with the logged lines recorded.

#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/Session/Tests/PrefsTestStore.h"

#include <gtest/gtest.h>

class SessionPrefsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PrefsTest::Install(); }
    void SetUp() override
    {
        PrefsTest::Reset();
        DataIOTest::SetDebugBuild(true);
        DataIOTest::LoggedLines().clear();
        DataIOTest::LoggedLevels().clear();
    }
    void TearDown() override { DataIOTest::SetDebugBuild(false); }
};
