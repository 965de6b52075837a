// KeltoEngine.TouchScreenKeyboard over the shell's one keyboard: opening
// shows it with the script's settings, the object reads and writes its text
// and flags, shows it again from its record, and answers "" and false once
// the record is gone or without a shell keyboard.
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"

#include "ScriptingApi/IMGUI/Tests/FakeScreenKeyboard.h"

#include "ScriptingApi/Tests/ApiServicesScope.h"

#include <gtest/gtest.h>

#include <string>

using namespace Aotrun;
using ApiTest::RaisedBy;
using KeltoEngine::TouchScreenKeyboard;
using KeltoEngine::TouchScreenKeyboardType;

namespace
{
// Installs the fake shell keyboard around each test. m_Keyboard is bound when the fixture is
// constructed, before SetUp runs, and refers to the one fake instance, so a test can both inspect
// what the object sent and change what it will read.
class TouchScreenKeyboardApiTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeScreenKeyboard::Install(); }
    void TearDown() override { FakeScreenKeyboard::Remove(); }
    FakeScreenKeyboard& m_Keyboard = FakeScreenKeyboard::Instance();
};
} // namespace

// Follows one object through its whole life: open, read and write, hide, show again, destroy. The
// four flags are passed as false, true, true, false in the order autocorrection, multiline,
// secure, alert.
TEST_F(TouchScreenKeyboardApiTest, OpeningShowsTheKeyboardWithTheScriptsSettingsAndReadsIt)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open("Ann"_s, TouchScreenKeyboardType::EmailAddress,
                                                                  false, true, true, false, "Your name"_s);
    // An assertion that stops the test, because the next line indexes the first request.
    ASSERT_EQ(m_Keyboard.shown.size(), 1u);
    const ScreenKeyboardRequest& request = m_Keyboard.shown[0];
    // EmailAddress has the enum value 7, which reaches the shell as a plain number.
    EXPECT_EQ(request.keyboardType, 7);
    EXPECT_FALSE(request.autocorrection);
    EXPECT_TRUE(request.multiline);
    EXPECT_TRUE(request.secure);
    EXPECT_FALSE(request.alert);
    EXPECT_EQ(request.text, "Ann");
    EXPECT_EQ(request.placeholder, "Your name");

    EXPECT_EQ(keyboard->get_text(), "Ann"_s);
    keyboard->set_text("Bob"_s);
    EXPECT_EQ(m_Keyboard.text, "Bob");
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    // Set on the fake directly, as the shell would do it; the object has to read the new flags
    // through, not answer from its own copy.
    m_Keyboard.done = true;
    m_Keyboard.canceled = true;
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_TRUE(keyboard->get_wasCanceled());
    // A static setter: it acts on the shell's keyboard without going through the object.
    TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(m_Keyboard.hideInput);

    keyboard->set_active(false);
    EXPECT_EQ(m_Keyboard.hides, 1);
    EXPECT_FALSE(keyboard->get_active());
    keyboard->set_active(true);
    // Showing again adds a second request. It carries the placeholder and type given at opening,
    // but neither "Ann" nor the later "Bob".
    ASSERT_EQ(m_Keyboard.shown.size(), 2u);
    EXPECT_EQ(m_Keyboard.shown[1].text, "") << "shown again without text";
    EXPECT_EQ(m_Keyboard.shown[1].placeholder, "Your name");
    EXPECT_EQ(m_Keyboard.shown[1].keyboardType, 7);
    keyboard->Destroy(); // what the finalizer does
}

TEST_F(TouchScreenKeyboardApiTest, AKeyboardWithoutItsRecordAnswersNothingAndNeverRaises)
{
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open("x"_s);
    EXPECT_TRUE(m_Keyboard.shown.at(0).autocorrection) << "the short form's default";
    keyboard->Destroy();
    // The second call must be harmless, since the finalizer calls Destroy again on an object that
    // a script has already destroyed.
    keyboard->Destroy();
    // The reads and writes share one guarded block, so an exception from any of them fails the
    // check.
    EXPECT_EQ(RaisedBy([&] {
                  EXPECT_EQ(keyboard->get_text(), ""_s);
                  EXPECT_FALSE(keyboard->get_active());
                  EXPECT_FALSE(keyboard->get_done());
                  EXPECT_FALSE(keyboard->get_wasCanceled());
                  keyboard->set_text("y"_s);
                  keyboard->set_active(true);
              }),
              "");
    // The two setters had no effect: the text is still the "x" from opening, not "y", and
    // set_active(true) added no second request.
    EXPECT_EQ(m_Keyboard.text, "x");
    EXPECT_EQ(m_Keyboard.shown.size(), 1u);

    SetScreenKeyboardShell(ScreenKeyboardShell()); // no shell keyboard
    // Opening still returns an object when there is no shell to show it; the object just reports
    // itself inactive.
    Ref<TouchScreenKeyboard> orphan = TouchScreenKeyboard::Open("z"_s);
    EXPECT_FALSE(orphan->get_active());
    EXPECT_EQ(orphan->get_text(), ""_s);
    orphan->Destroy();
}

// The short forms fill in what they leave out: the record the constructor
// writes is what the shell is shown.
TEST_F(TouchScreenKeyboardApiTest, ShortFormsPassTheirDefaults)
{
    // One way of calling Open and the request it must produce. The form text names the failing
    // case in the messages.
    struct Case
    {
        const char* form;
        // A plain function pointer, which works because the lambdas in the table capture nothing.
        Ref<TouchScreenKeyboard> (*open)();
        int32_t type;
        bool autocorrection, multiline, secure, alert;
    };
    using Type = TouchScreenKeyboardType;
    // The cases turn on different flags, so two swapped arguments would show up: four arguments
    // sets multiline alone, six arguments sets alert alone, and five sets autocorrection and
    // secure. URL is expected as 3 and NumberPad as 4.
    const Case cases[] = {
        {"text only", [] { return TouchScreenKeyboard::Open("t"_s); }, 0, true, false, false, false},
        {"four arguments", [] { return TouchScreenKeyboard::Open("t"_s, Type::URL, false, true); }, 3, false, true,
         false, false},
        {"five arguments", [] { return TouchScreenKeyboard::Open("t"_s, Type::NumberPad, true, false, true); }, 4,
         true, false, true, false},
        {"six arguments", [] { return TouchScreenKeyboard::Open("t"_s, Type::Default, false, false, false, true); }, 0,
         false, false, false, true},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that the size check of 1 and shown[0] concern the keyboard
        // opened just below.
        m_Keyboard.shown.clear();
        Ref<TouchScreenKeyboard> keyboard = c.open();
        ASSERT_EQ(m_Keyboard.shown.size(), 1u) << c.form;
        const ScreenKeyboardRequest& r = m_Keyboard.shown[0];
        EXPECT_EQ(r.keyboardType, c.type) << c.form;
        EXPECT_EQ(r.autocorrection, c.autocorrection) << c.form;
        EXPECT_EQ(r.multiline, c.multiline) << c.form;
        EXPECT_EQ(r.secure, c.secure) << c.form;
        EXPECT_EQ(r.alert, c.alert) << c.form;
        EXPECT_EQ(r.text, "t") << c.form;
        EXPECT_EQ(r.placeholder, "") << c.form;
        keyboard->Destroy();
    }
}

// There is one shell keyboard: an older object reads what a newer one
// opened, and destroying an object leaves the keyboard shown.
TEST_F(TouchScreenKeyboardApiTest, TwoObjectsReportTheOneKeyboard)
{
    Ref<TouchScreenKeyboard> first = TouchScreenKeyboard::Open("one"_s);
    Ref<TouchScreenKeyboard> second = TouchScreenKeyboard::Open("two"_s);
    // Stands for the user typing. Both objects must report it, although they were opened with
    // "one" and "two".
    m_Keyboard.text = "typed";
    EXPECT_EQ(first->get_text(), "typed"_s);
    EXPECT_EQ(second->get_text(), "typed"_s);
    m_Keyboard.done = true;
    EXPECT_TRUE(first->get_done());
    EXPECT_TRUE(second->get_done());
    // Destroy lets go of the record without hiding: the hide count stays 0 and the older object
    // still reports an active keyboard.
    second->Destroy();
    EXPECT_EQ(m_Keyboard.hides, 0);
    EXPECT_TRUE(first->get_active());
    first->Destroy();
}
