#pragma once
// GL tests need a context from Mesa's EGL; where EGL cannot make one the
// test is skipped with EGL's reason, except under CI=true, where that fails.

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"

#include <gtest/gtest.h>

#include <memory>

class GlesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A current context of api (2 or 3), or a skipped/failed test (check
    // with HasFatalFailure / IsSkipped after the call).
    std::unique_ptr<GlesContext> MakeCurrentContext(int api, std::shared_ptr<GlesShareGroup> group = nullptr);
};

#define KELTO_REQUIRE_GLES_CONTEXT(context)              \
    do                                                   \
    {                                                    \
        if (::testing::Test::IsSkipped() || !(context))  \
            return;                                      \
    } while (false)
