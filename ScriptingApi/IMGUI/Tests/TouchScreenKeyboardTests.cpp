// KeltoEngine.TouchScreenKeyboard over the shell's one keyboard: opening
// shows it with the script's settings, the object reads and writes its text
// and flags, shows it again from its record, and answers "" and false once
// the record is gone or without a shell keyboard.
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"

#include "ScriptingApi/Tests/ApiServicesScope.h"

#include "Runtime/PlatformServices/ScreenKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using ApiTest::RaisedBy;
using KeltoEngine::TouchScreenKeyboard;
using KeltoEngine::TouchScreenKeyboardType;

namespace
{
// The shell's keyboard, recorded.
struct FakeKeyboard
{
    std::vector<ScreenKeyboardRequest> shown;
    int hides = 0;
    std::string text;
    bool active = false;
    bool done = false;
    bool canceled = false;
    bool hideInput = false;
};
FakeKeyboard s_Keyboard;

ScreenKeyboardShell FakeKeyboardShell()
{
    ScreenKeyboardShell shell;
    shell.show = [](const ScreenKeyboardRequest& request) {
        s_Keyboard.shown.push_back(request);
        s_Keyboard.text = request.text;
        s_Keyboard.active = true;
    };
    shell.hide = [] {
        ++s_Keyboard.hides;
        s_Keyboard.active = false;
    };
    shell.getText = [] { return s_Keyboard.text; };
    shell.setText = [](const std::string& text) { s_Keyboard.text = text; };
    shell.isActive = [] { return s_Keyboard.active; };
    shell.isDone = [] { return s_Keyboard.done; };
    shell.wasCanceled = [] { return s_Keyboard.canceled; };
    shell.setHideInput = [](bool hide) { s_Keyboard.hideInput = hide; };
    return shell;
}

class TouchScreenKeyboardApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Keyboard = FakeKeyboard();
        SetScreenKeyboardShell(FakeKeyboardShell());
    }
    void TearDown() override { SetScreenKeyboardShell(ScreenKeyboardShell()); }
};
} // namespace

TEST_F(TouchScreenKeyboardApiTest, OpeningShowsTheKeyboardWithTheScriptsSettingsAndReadsIt)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open("Ann"_s, TouchScreenKeyboardType::EmailAddress,
                                                                  false, true, true, false, "Your name"_s);
    ASSERT_EQ(s_Keyboard.shown.size(), 1u);
    const ScreenKeyboardRequest& request = s_Keyboard.shown[0];
    EXPECT_EQ(request.keyboardType, 7);
    EXPECT_FALSE(request.autocorrection);
    EXPECT_TRUE(request.multiline);
    EXPECT_TRUE(request.secure);
    EXPECT_FALSE(request.alert);
    EXPECT_EQ(request.text, "Ann");
    EXPECT_EQ(request.placeholder, "Your name");

    EXPECT_EQ(keyboard->get_text(), "Ann"_s);
    keyboard->set_text("Bob"_s);
    EXPECT_EQ(s_Keyboard.text, "Bob");
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    s_Keyboard.done = true;
    s_Keyboard.canceled = true;
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_TRUE(keyboard->get_wasCanceled());
    TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(s_Keyboard.hideInput);

    keyboard->set_active(false);
    EXPECT_EQ(s_Keyboard.hides, 1);
    EXPECT_FALSE(keyboard->get_active());
    keyboard->set_active(true);
    ASSERT_EQ(s_Keyboard.shown.size(), 2u);
    EXPECT_EQ(s_Keyboard.shown[1].text, "") << "shown again without text";
    EXPECT_EQ(s_Keyboard.shown[1].placeholder, "Your name");
    EXPECT_EQ(s_Keyboard.shown[1].keyboardType, 7);
    keyboard->Destroy(); // what the finalizer does
}

TEST_F(TouchScreenKeyboardApiTest, AKeyboardWithoutItsRecordAnswersNothingAndNeverRaises)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open("x"_s);
    EXPECT_TRUE(s_Keyboard.shown.at(0).autocorrection) << "the short form's default";
    keyboard->Destroy();
    keyboard->Destroy();
    EXPECT_EQ(RaisedBy([&] {
                  EXPECT_EQ(keyboard->get_text(), ""_s);
                  EXPECT_FALSE(keyboard->get_active());
                  EXPECT_FALSE(keyboard->get_done());
                  EXPECT_FALSE(keyboard->get_wasCanceled());
                  keyboard->set_text("y"_s);
                  keyboard->set_active(true);
              }),
              "");
    EXPECT_EQ(s_Keyboard.text, "x");
    EXPECT_EQ(s_Keyboard.shown.size(), 1u);

    SetScreenKeyboardShell(ScreenKeyboardShell()); // no shell keyboard
    Ref<TouchScreenKeyboard> orphan = TouchScreenKeyboard::Open("z"_s);
    EXPECT_FALSE(orphan->get_active());
    EXPECT_EQ(orphan->get_text(), ""_s);
    orphan->Destroy();
}
