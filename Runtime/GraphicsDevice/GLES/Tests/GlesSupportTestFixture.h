#pragma once
// The fixture of the GLES support tests: a current Mesa context of the API
// asked for, the entry points and capability record a device of that API
// would have made, an active device state, and clean globals after the test.

#include "Platform/Gles/Tests/GlesTestFixture.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES.h"

#include <memory>
#include <string>

class GlesSupportTest : public GlesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A current context with the device's entry points (LoadEntryPointsGLES20
    // or LoadES3EntryPoints) and capabilities as that device sets them
    // (detection's console output swallowed). Null after a skip or failure.
    std::unique_ptr<GlesContext> MakeSupportContext(int api);

    DeviceStateGLES m_State;
};

// A program of both stages that fog can be patched into (GLSL 1.00).
extern const char kFogTestProgram[];

// Compiles both texts (the fragment text gets its precision line) and links
// them on the current context; false with the logs in log.
bool LinkGlslPair(const std::string& vertex, const std::string& fragment, std::string& log);

// Runs the reference compiler on one stage's text (stage "vert" or "frag";
// version "100" for texts without a #version line, else ""); true when it
// accepts it, else false with its output in log.
bool CheckWithGlslang(const std::string& text, const char* stage, const char* version, std::string& log);
bool HasGlslang();
bool IsCiRun();

// Skips the test when the reference compiler is missing (fails under CI).
#define KELTO_REQUIRE_GLSLANG()                                                                     \
    do                                                                                             \
    {                                                                                              \
        if (!HasGlslang())                                                                         \
        {                                                                                          \
            if (IsCiRun())                                                                         \
                FAIL() << "glslangValidator is missing (scripts/install-deps.sh installs it)";     \
            GTEST_SKIP() << "glslangValidator is missing (scripts/install-deps.sh installs it)";   \
        }                                                                                          \
    } while (false)
