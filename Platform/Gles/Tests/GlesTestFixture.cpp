#include "GlesTestFixture.h"

#include "Platform/ShellKit/Tests/PinLibraries.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
bool IsCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}
} // namespace

void GlesTest::SetUp()
{
    // Software rendering on every machine: results do not depend on a GPU.
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Mesa hands out program binaries only while its shader cache works:
    // keep that cache where any machine can write.
    if (!std::getenv("MESA_SHADER_CACHE_DIR"))
        ::setenv("MESA_SHADER_CACHE_DIR", ("/tmp/kelto-mesa-shader-cache-" + std::to_string(::getuid())).c_str(), 1);
    PinRuntimeLoadedLibraries();
    std::string reason;
    if (!IsGlesAvailable(&reason))
    {
        if (IsCi())
            FAIL() << "EGL cannot make a GL ES context under CI: " << reason;
        else
            GTEST_SKIP() << "EGL cannot make a GL ES context: " << reason;
    }
}

void GlesTest::TearDown()
{
    StopGlesRecording();
    ClearGlesCalls();
    SetGlesMode(GlesMode::Real);
    ResetGlesNoOpScript();
    SetGlesGpuProfile(GlesGpuProfile());
    GlesContext::SetCurrent(nullptr);
}

std::unique_ptr<GlesContext> GlesTest::MakeCurrentContext(int api, std::shared_ptr<GlesShareGroup> group)
{
    if (IsSkipped() || HasFatalFailure())
        return nullptr;
    std::unique_ptr<GlesContext> context = GlesContext::Create(api, std::move(group));
    if (!context)
    {
        ADD_FAILURE() << "GL ES " << api << " context: " << GetGlesContextError();
        return nullptr;
    }
    EXPECT_TRUE(GlesContext::SetCurrent(context.get())) << GetGlesContextError();
    return context;
}
