// The engine side of the on-screen keyboard: what a script keyboard asks of
// the shell's one keyboard, and the answers without a shell keyboard. Also
// which URLs a script may have opened.
#include "Runtime/PlatformServices/NativeKeyboard.h"
#include "Runtime/PlatformServices/OpenURL.h"

#include "Platform/ShellKit/Application.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The shell's table holds plain function pointers, so its lambdas cannot capture; what they record
// has to live outside the fixture.
std::vector<ScreenKeyboardRequest> s_Shows;
int s_Hides = 0;

// Installs a shell with only show and hide, so the other entries stay null. TearDown puts an empty
// table back, so later tests do not find this one.
class NativeKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These outlive the fixture object, so each test has to start them afresh.
        s_Shows.clear();
        s_Hides = 0;
        ScreenKeyboardShell shell;
        shell.show = [](const ScreenKeyboardRequest& request) { s_Shows.push_back(request); };
        shell.hide = [] { ++s_Hides; };
        SetScreenKeyboardShell(shell);
    }
    void TearDown() override { SetScreenKeyboardShell(ScreenKeyboardShell()); }
};
} // namespace

TEST_F(NativeKeyboardTest, ShowingAgainUsesTheSettingsOfCreationWithoutTheInitialText)
{
    // In field order: type 4, autocorrection off, multiline on, secure on, alert off.
    const ScreenKeyboardArguments arguments{4, 0, 1, 1, 0};
    NativeKeyboard keyboard(arguments, "draft", "Your name");
    // The constructor already made the first show; this call makes the one hide, and the next the
    // second show.
    keyboard.SetActive(false);
    keyboard.SetActive(true);

    EXPECT_EQ(s_Hides, 1);
    ASSERT_EQ(s_Shows.size(), 2u);
    EXPECT_EQ(s_Shows[0].text, "draft");
    EXPECT_EQ(s_Shows[1].text, "");
    for (const ScreenKeyboardRequest& request : s_Shows)
    {
        EXPECT_EQ(request.keyboardType, 4);
        EXPECT_FALSE(request.autocorrection);
        EXPECT_TRUE(request.multiline);
        EXPECT_TRUE(request.secure);
        EXPECT_FALSE(request.alert);
        EXPECT_EQ(request.placeholder, "Your name");
    }
}

TEST_F(NativeKeyboardTest, WithoutAShellKeyboardQueriesAnswerEmptyAndFalse)
{
    // Replaces the table from SetUp, so s_Shows staying empty proves that its show is no longer
    // called.
    SetScreenKeyboardShell(ScreenKeyboardShell());
    NativeKeyboard keyboard(ScreenKeyboardArguments{0, 1, 0, 0, 0}, "x", "");
    keyboard.SetActive(true);
    SetScreenKeyboardText("typed");
    SetScreenKeyboardHideInput(true);
    HideScreenKeyboard();
    EXPECT_EQ(GetScreenKeyboardText(), "");
    EXPECT_FALSE(IsScreenKeyboardActive());
    EXPECT_FALSE(IsScreenKeyboardDone());
    EXPECT_FALSE(WasScreenKeyboardCanceled());
    EXPECT_TRUE(s_Shows.empty());
}

TEST(OpenURLTest, OnlyWebAddressesReachThePlatform)
{
    ShellKit::ApplicationDelegate delegate;
    ShellKit::Application application(delegate);
    struct Case
    {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b=c", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"myapp://open", false},
        {"https://example.com/\nrm -rf /", false},
        {"", false},
    };
    for (const Case& test : cases)
    {
        // A new capture for each case keeps the count to that case: one message when refused, none
        // when opened.
        ConsoleCapture console;
        EXPECT_EQ(OpenURL(test.url), test.opened) << test.url;
        EXPECT_EQ(console.Count("OpenURL: not opened: "), test.opened ? 0 : 1) << test.url;
    }
    // The application lists what reached it: the two accepted addresses, in order and with their
    // capitals kept.
    EXPECT_EQ(application.GetOpenedURLs(),
              (std::vector<std::string>{"http://example.com/", "HTTPS://example.com/a?b=c"}));
}
