/*
 * Runs the GL context hooks against real GL ES contexts while the fake shell stands in for the
 * application. The fixture hands the shell two contexts as opaque handles and installs a
 * makeCurrent hook that turns a handle back into a context and binds it. A test can therefore
 * compare the context that is really bound, the order of the shell calls and the window rectangles
 * sent through the device services.
 */
#include "Runtime/IPhone/GLContextHooks.h"

#include "Runtime/IPhone/Tests/FakeShell.h"

#include "Platform/Gles/GlesContext.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include "Runtime/Core/Geometry/RectInt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using IPhoneTest::Shell;

std::vector<RectInt> s_HookWindowRects;

// Only reinterprets the raw pointer. Ownership stays with the unique_ptr, which has to outlive
// every use of the handle.
KeltoGLContext Handle(const std::unique_ptr<GlesContext>& context)
{
    return reinterpret_cast<KeltoGLContext>(context.get());
}

// Real EGL contexts: the shell's main context and the main display's, in one
// share group. Skipped where EGL cannot make one, failed under CI=true.
class GLContextHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IPhoneTest::ResetShell();
        s_HookWindowRects.clear();
        std::string reason;
        // FAIL and GTEST_SKIP both return from SetUp, and GoogleTest then leaves out the test body
        // but still runs TearDown, which therefore has to cope with empty members.
        if (!IsGlesAvailable(&reason))
        {
            const char* ci = std::getenv("CI");
            if (ci && std::strcmp(ci, "true") == 0)
                FAIL() << "EGL cannot make a GL ES context: " << reason;
            GTEST_SKIP() << "EGL cannot make a GL ES context: " << reason;
        }
        m_Main = GlesContext::Create(3);
        ASSERT_TRUE(m_Main) << GetGlesContextError();
        m_Display = GlesContext::Create(3, m_Main->GetShareGroup());
        ASSERT_TRUE(m_Display) << GetGlesContextError();
        Shell().mainContext = Handle(m_Main);
        Shell().displayContext = Handle(m_Display);
        Shell().makeCurrent = [](KeltoGLContext context) {
            GlesContext::SetCurrent(reinterpret_cast<GlesContext*>(context));
        };
        GfxDeviceServices services;
        services.setWindowRect = [](const RectInt& rect) { s_HookWindowRects.push_back(rect); };
        m_Services = std::make_unique<ScopedGfxDeviceServices>(services);
    }

    void TearDown() override
    {
        // Unbound here because the fixture's members are destroyed after TearDown, and a context
        // should not be current when it goes.
        GlesContext::SetCurrent(nullptr);
        IPhoneTest::ResetShell();
        m_Services.reset();
    }

    std::unique_ptr<GlesContext> m_Main;
    std::unique_ptr<GlesContext> m_Display;
    std::unique_ptr<ScopedGfxDeviceServices> m_Services;
};

TEST_F(GLContextHooksTest, DeviceCreationMakesTheDisplaySurfacesContextCurrentAndSizesTheWindow)
{
    EXPECT_TRUE(InitGLContext(2));
    EXPECT_EQ(GlesContext::GetCurrent(), m_Display.get());
    EXPECT_EQ(Shell().log,
              (std::vector<std::string>{"KeltoInitMainDisplayRendering", "KeltoMainDisplayEAGLContext"}));
    ASSERT_EQ(s_HookWindowRects.size(), 1u);
    EXPECT_EQ(s_HookWindowRects[0].x, 0);
    EXPECT_EQ(s_HookWindowRects[0].width, 640);
    EXPECT_EQ(s_HookWindowRects[0].height, 1136);
    EXPECT_TRUE(IsGLContextValid());
    // Starts as true so that the false expected below proves the hook wrote to it.
    bool recreate = true;
    EXPECT_TRUE(HandleInvalidGLContext(recreate));
    EXPECT_FALSE(recreate);
}

TEST_F(GLContextHooksTest, TheDisplayContextIsAskedForASecondTimeWhenTheFirstAnswerIsNull)
{
    Shell().displayContextNullAnswers = 1;
    EXPECT_TRUE(InitGLContext(2));
    EXPECT_EQ(GlesContext::GetCurrent(), m_Display.get());
    EXPECT_EQ(Shell().log, (std::vector<std::string>{"KeltoInitMainDisplayRendering", "KeltoMainDisplayEAGLContext",
                                                     "KeltoMainDisplayEAGLContext"}));
}

TEST_F(GLContextHooksTest, CreatingADeviceWithoutAMainContextAnswersFalse)
{
    Shell().mainContext = nullptr;
    EXPECT_FALSE(InitGLContext(2));
}

TEST_F(GLContextHooksTest, ReleasingAndAcquiringLeavesTheSurfacesContextCurrentAgain)
{
    ASSERT_TRUE(InitGLContext(2));
    ReleaseGLContext();
    EXPECT_EQ(GlesContext::GetCurrent(), nullptr);
    AcquireGLContext();
    EXPECT_EQ(GlesContext::GetCurrent(), m_Display.get());
    ShutdownGLContext();
    EXPECT_EQ(GlesContext::GetCurrent(), m_Display.get());
}

// While the display has no context yet, acquiring asks again (twice at most).
TEST_F(GLContextHooksTest, AcquiringFetchesTheSurfacesContextThatWasMissingAtCreation)
{
    // Two nulls use up both attempts InitGLContext makes, so the main context bound by
    // KeltoInitMainDisplayRendering stays current. The third request, made by AcquireGLContext, is
    // the first to get the display's context.
    Shell().displayContextNullAnswers = 2;
    ASSERT_TRUE(InitGLContext(2));
    EXPECT_EQ(GlesContext::GetCurrent(), m_Main.get()) << "the device is made on the main context meanwhile";
    Shell().log.clear();
    AcquireGLContext();
    EXPECT_EQ(GlesContext::GetCurrent(), m_Display.get());
    EXPECT_EQ(Shell().log, (std::vector<std::string>{"KeltoMainDisplayEAGLContext"}));
}
} // namespace
